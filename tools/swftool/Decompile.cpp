#include "Decompile.h"
#include "Input.h"

#include "inspect/MovieScripts.h"
#include "ASDistiller.h"
#include "ASPipeline.h"
#include "ASStringStream.h"
#include "actions/ActionTags.h"
#include "actions/ButtonConditions.h"
#include "display/Buttons.h"
#include "actions/ClipActions.h"
#include "base/Interface.h"
#include "movie/SWF.h"
#include "core/SWFMessageSinks.h"
#include "core/SWFStream.h"
#include "base/Str.h"

#include <cstdarg>
#include <cstdio>
#include <string>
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
        return distiller.DistillDoAction(static_cast<const CDoActionTag*>(owner));
    default: {
        AS::StringStream out(distiller.m_Tuning.look);
        AS::MakeActionsAndParse(script.actions, out, distiller.m_Tuning, distiller.m_Interface, distiller.m_SwfVersion);
        return out.str();
    }
    }
}

int DecompileMovie(const char* path, const std::string& prefix)
{
    CCollectingSink sink;
    CSWF movie(nullptr, kAnyStyle, true);
    if (!LoadInputMovie(path, movie, sink, false))
        return 1;
    WarningPrinter warnings;
    AS::Distiller distiller;
    distiller.m_Interface = &warnings;
    distiller.m_SwfVersion = movie.m_Header->m_Version;
    bool first = true;
    for (const MovieScript& script : CollectMovieScripts(movie)) {
        warnings.m_Place = prefix + script.place;
        std::printf("%s// %s\n%s", first ? "" : "\n", script.place.c_str(), Distill(distiller, script).c_str());
        first = false;
    }
    return 0;
}

} // namespace

int DecompileMovies(const std::vector<const char*>& paths)
{
    int status = 0;
    const bool several = paths.size() > 1;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (several)
            std::printf("%s//// %s\n", i > 0 ? "\n" : "", paths[i]);
        if (DecompileMovie(paths[i], several ? std::string(paths[i]) + ": " : std::string()) != 0)
            status = 1;
    }
    return status;
}
