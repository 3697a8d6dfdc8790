#include "tools/swftool/Decompile.h"
#include "tools/swftool/Input.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/inspect/MovieScripts.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/AtomicFile.h"
#include "LowCoreBase/base/FileNames.h"
#include "LowCoreBase/base/Interface.h"
#include "LowCoreBase/base/Str.h"
#include "as/entry/ASDistiller.h"
#include "as/entry/ASPipeline.h"
#include "as/support/ASStringStream.h"
#include "as2/classes/AS2Definition.h"
#include "as2/classes/AS2Distiller.h"
#include "platform/threads/WorkerThread.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Passes the decompiler's warnings on to the error stream, after the script's place.
class WarningPrinter : public CNullInterface {
public:
    void SendWarning(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        const std::string text = Str::FormatV(format, args);
        va_end(args);
        std::fprintf(stderr, "swftool: %s: %s\n", m_Place.c_str(), text.c_str());
    }

    std::string m_Place;
};

// The script with the head its place gives it: frame scripts bare, init-clip scripts
// between #initclip and #endinitclip, button and clip-event scripts in their handlers.
std::string Distill(const AS::Distiller& distiller, const MovieScript& script)
{
    const CSWFObject* owner = script.owner;
    switch (owner ? owner->GetClassID() : 0) {
    case ID_CDoInitActionsTag:
        return distiller.DistillDoInitActions(static_cast<const CDoInitActionsTag*>(owner), 0) + "\n";
    case ID_CDefineButtonTag:
        return distiller.DistillButtonAction(static_cast<const CDefineButtonTag*>(owner));
    case ID_CButtonCondActionItem:
        return distiller.DistillButtonRecord(static_cast<const CButtonCondActionItem*>(owner));
    case ID_CClipActionsRecordItem:
        return distiller.DistillClipEventRecord(static_cast<const CClipActionsRecordItem*>(owner));
    case ID_CDoActionTag:
        return distiller.DistillDoAction(script.held);
    default: {
        AS::StringStream out(distiller.m_Tuning.look);
        AS::MakeActionsAndParse(script.List(), out, distiller.m_Tuning, distiller.m_Interface, distiller.m_SwfVersion);
        return out.str();
    }
    }
}

// Writes the definitions as .as files below `dir`: one folder per package component,
// every component through the file-name sanitiser; a second definition of one file
// name gets a number. Below `dir` no symbolic link is followed, as in every output of
// the programs: a file that would be reached through one is not written, and the
// reason names the link.
bool WriteClassFiles(const AS2::OopInfo& classes, const std::filesystem::path& dir, const AS::LookTuning& look,
                     std::set<std::filesystem::path>& written)
{
    bool ok = true;
    for (std::size_t i = 0; i < classes.GetSize(); ++i) {
        const AS2::Definition* definition = classes.Get(i);
        if (definition == nullptr)
            continue;
        // The folder itself is taken as the user named it; a failure shows below.
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
        std::filesystem::path folder;
        const std::string& name = definition->m_Name;
        std::size_t start = 0;
        for (std::size_t dot; (dot = name.find('.', start)) != std::string::npos; start = dot + 1)
            folder /= SanitizeFileName(name.substr(start, dot - start));
        const std::string stem = SanitizeFileName(name.substr(start), 240);
        OutputPath file{dir, folder / (stem + ".as")};
        for (int n = 2; written.count(file.Full()) != 0; ++n)
            file.relative = folder / (stem + "_" + std::to_string(n) + ".as");
        AS::StringStream text(look, 0);
        definition->WriteImpl(text);
        const std::string source = text.str() + "\n";
        FileFailure failure;
        if (!MakeFolders({dir, folder}, &failure) ||
            !WriteFileAtomically(file, source.data(), source.size(), &failure)) {
            std::fprintf(stderr, "swftool: cannot write %s: %s\n", file.Full().string().c_str(), failure.reason.c_str());
            ok = false;
            continue;
        }
        written.insert(file.Full());
        std::fprintf(stderr, "swftool: %s %s: %s\n", definition->m_Kind == AS2::Definition::kClass ? "class" : "interface",
                     name.c_str(), file.Full().string().c_str());
    }
    return ok;
}

struct ClassOutput {
    std::filesystem::path dir;
    std::set<std::filesystem::path> written;
};

// The last movie of a run is not taken apart object by object: the process ends once it
// is written, and the movie's memory goes back to the system with it, in one step. On
// a movie of tens of thousands of scripts, freeing each record took a sixth of the run.
void LeaveToTheEndOfTheRun(std::unique_ptr<CSWF> movie)
{
    platform::LeaveToTheProcessEnd(std::move(movie));
}

int DecompileMovie(const char* path, const std::string& prefix, ClassOutput* classes, bool lastOfRun)
{
    CCollectingSink sink;
    auto owned = std::make_unique<CSWF>(nullptr, kAnyStyle, true);
    CSWF& movie = *owned;
    // Only the scripts are looked at: the shapes are read if something asks for them.
    movie.m_ReadBulkLater = true;
    if (!LoadInputMovie(path, movie, sink, false))
        return 1;
    struct AtTheEnd {
        std::unique_ptr<CSWF>& movie;
        bool last;
        ~AtTheEnd()
        {
            if (last)
                LeaveToTheEndOfTheRun(std::move(movie));
        }
    } atTheEnd{owned, lastOfRun};
    WarningPrinter warnings;
    AS::Distiller distiller;
    distiller.m_Interface = &warnings;
    distiller.m_SwfVersion = movie.m_Header->m_Version;
    AS2::Distiller rebuilder{distiller.m_Tuning, &warnings, distiller.m_SwfVersion};
    AS2::OopInfo definitions;
    bool first = true;
    VisitMovieScripts(movie, [&](const MovieScript& script) {
        warnings.m_Place = prefix + script.place;
        std::printf("%s// %s\n%s", first ? "" : "\n", script.place.c_str(), Distill(distiller, script).c_str());
        first = false;
        if (const auto* tag = dyn_cast<CDoInitActionsTag>(script.owner); classes != nullptr && tag != nullptr)
            rebuilder.Distill(definitions, tag, tag->m_SpriteID);
    });
    if (classes != nullptr && !WriteClassFiles(definitions, classes->dir, distiller.m_Tuning.look, classes->written))
        return 1;
    return 0;
}

} // namespace

int DecompileMovies(const std::vector<const char*>& paths, const char* classesDir)
{
    int status = 0;
    const bool several = paths.size() > 1;
    ClassOutput classes;
    if (classesDir != nullptr)
        classes.dir = std::filesystem::absolute(classesDir);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (several)
            std::printf("%s//// %s\n", i > 0 ? "\n" : "", paths[i]);
        if (DecompileMovie(paths[i], several ? std::string(paths[i]) + ": " : std::string(),
                           classesDir != nullptr ? &classes : nullptr, i + 1 == paths.size()) != 0)
            status = 1;
    }
    return status;
}
