#include "flaer/convert/Convert.h"

#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/AtomicFile.h"
#include "LowCoreBase/base/Counted.h"
#include "LowCoreBase/base/Interface.h"
#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "flaer/context/VersionEnquirer.h"
#include "flaer/convert/Flp.h"
#include "flaer/convert/LeftOut.h"
#include "flaer/distiller/Distiller.h"
#include "flaer/log/LogStrings.h"
#include "flaer/model/RavuRizaSwf.h"
#include "flaer/repair/Librarizer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace Tavro {

namespace {

constexpr std::size_t kExtensionLength = 4;   // ".fla"

// Authoring version N + 5 publishes for players up to N + 5.
constexpr int kPlayerOfVersion = 5;

// The oldest document version that can publish the movie for its own player.
Fla::CStream::Version VersionForPlayer(std::uint8_t movieVersion, std::int32_t newest)
{
    const int needed = std::clamp<int>(movieVersion - kPlayerOfVersion, Fla::CStream::Version1, newest);
    return static_cast<Fla::CStream::Version>(needed);
}

std::uint8_t PlayerVersion(std::int32_t destSwfVersion, Fla::CStream::Version version, std::uint8_t movieVersion)
{
    switch (destSwfVersion) {
    case 0:
        // A document cannot publish for a player newer than its own version knows.
        return static_cast<std::uint8_t>(std::min<int>(movieVersion, version + kPlayerOfVersion));
    case 1:
        return static_cast<std::uint8_t>(version + kPlayerOfVersion);
    default:
        return static_cast<std::uint8_t>(destSwfVersion);
    }
}

// Writes the document under a temporary name that takes the real one when complete;
// false with the reason, and the system's error number where it gave one, in `failure`
// when it could not be written.
bool SaveDocument(Fla::CFla& fla, const std::string& path, Fla::CStream::Version version, FileFailure& failure)
{
    CFileStream file;
    std::string& why = failure.reason;
    if (!file.Open(path, CFileStream::modeWrite)) {
        failure.code = file.GetErrorCode();
        why = "The file \"" + path + "\" could not be created: " + file.GetErrorText() + ".";
        return false;
    }
    if (!fla.Save(&file, version, Fla::CFla::Timelines::Release)) {
        why = fla.GetSaveError().empty() ? "The document could not be written." : fla.GetSaveError();
        if (file.HasFailed()) {
            failure.code = file.GetErrorCode();
            why += " (" + file.GetErrorText() + ")";
        }
        file.Discard();
        return false;
    }
    if (!file.Close()) {
        failure.code = file.GetErrorCode();
        why = "The file \"" + path + "\" could not be written: " + file.GetErrorText() + ".";
        return false;
    }
    return true;
}

} // namespace

bool ConvertAndSave(CSWF* swf, const std::string& dir, const std::string& name, const Tuning& tuning, CInterface* iface)
{
    if (name.size() < kExtensionLength) {
        iface->SendError(LogStrings::strCantSaveFile, name.c_str());
        return false;
    }
    const std::string classPath = name.substr(0, name.size() - kExtensionLength) + "_as";
    std::unique_ptr<Fla::CFla> fla;
    std::unique_ptr<AS2::OopInfo> classes;
    Fla::CStream::Version version = Fla::CStream::Version1;
    // The movie outlives the document, which is saved and freed here.
    if (!Convert(swf, tuning, iface, classPath, fla, classes, version, GlyphDrawing::WhenWritten))
        return false;

    iface->SendMessage(LogStrings::strSaveFla, name.c_str());
    // What the project of the document being replaced listed, before it is rewritten.
    const std::vector<std::string> listed = Flp::ListedClassFiles(dir, name);
    FileFailure failure;
    const std::string path = dir + "/" + name;
    const bool saved = SaveDocument(*fla, path, version, failure);
    fla.reset();
    if (!saved) {
        // Without its document the job has failed whatever the user answers, and a
        // failed job leaves nothing: the project and class files are not written, so
        // there is nothing to ask. A full disk is the headline, as every writer says it.
        if (failure.code == ENOSPC || failure.code == EDQUOT)
            iface->SendCriticalError(QUENBY_DISK_FULL_OPENING "\"%s\": %s.", path.c_str(), std::strerror(failure.code));
        else if (failure.code != 0)
            iface->SendCriticalError(LogStrings::strCantSaveFileWhy, name.c_str(), std::strerror(failure.code));
        else
            iface->SendCriticalError(LogStrings::strCantSaveFile, name.c_str());
        iface->SendWarning("%s", failure.reason.c_str());
        return false;
    }
    Flp project(tuning.script.scriptTuning, iface);
    if (classes && !project.Save(*classes, dir, name)) {
        // The document is written: going on keeps it without the files named, stopping
        // removes all that this conversion wrote.
        if (iface->SendError(LogStrings::strCantSaveFlp) == 0) {
            project.RemoveWritten();
            RemoveRegularFile(OutputPath{dir, name});
            return false;
        }
        std::string files;
        for (const std::string& path : project.NotWritten())
            files += (files.empty() ? "" : ", ") + ("\"" + path + "\"");
        if (project.NotTried() > 0)
            files += (files.empty() ? "" : ", and ") +
                     Str::Counted(project.NotTried(), "more class file", "more class files");
        iface->SendWarning("The document was saved without %s.", files.c_str());
    }
    // Class files of the replaced document that this one no longer has would stay in
    // its class path, and its project would describe classes that are gone.
    project.RemoveLeftovers(dir, name, listed);
    iface->SetPercentDone(100);
    iface->SendMessage(LogStrings::strEndProcessing);
    return true;
}

bool Convert(CSWF* swf, const Tuning& tuning, CInterface* iface, const std::string& classPath,
             std::unique_ptr<Fla::CFla>& fla, std::unique_ptr<AS2::OopInfo>& classes, Fla::CStream::Version& version,
             GlyphDrawing glyphs)
{
    // A failed repair leaves the movie as it was read; the user chooses whether to go on with it.
    if (tuning.visibleLayer.normalizeTags && !Librarizer::Librarizer::CorrectSwf(swf)
        && iface->SendError(LogStrings::strCantLibrarize) == 0)
        return false;
    RavuRiza::CRavuRizaSwf model(iface);
    if (!model.Load(swf))
        return false;

    CDistiller distiller(tuning, iface);
    distiller.DrawGlyphsWhenWritten(glyphs == GlyphDrawing::WhenWritten);
    // Versions outside the ones a document can be saved in are taken as the nearest;
    // the converter's build saves up to authoring version 8.
    const std::int32_t newest =
        tuning.profile == EngineProfile::Converter ? Fla::CStream::Version3 : Fla::CStream::Version4;
    const std::int32_t fileType = std::clamp<std::int32_t>(tuning.fla.fileType, 0, newest);
    if (fileType != 0)
        distiller.SetEnquirer(std::make_unique<UpdateVersionEnquirer>(iface, static_cast<Fla::CStream::Version>(fileType)));
    VersionEnquirer& enquirer = distiller.GetEnquirer();
    if (VersionDetector::NeedV8(swf))
        enquirer.Confirm(Fla::CStream::Version3, VersionFeature::Flash8);
    // Republished for an older player the scripts would run differently (names that
    // ignore case, undefined read as ""): unless the user chose a player, the document
    // asks for the version that can publish for the movie's own player.
    const bool playerChosen = tuning.fla.destSwfVersion != 0 && tuning.fla.destSwfVersion != 1;
    if (!playerChosen)
        enquirer.Confirm(VersionForPlayer(model.m_Version, newest), VersionFeature::PlayerScripts);
    if (!distiller.Distill(&model, fla, classes))
        return false;
    // Class files need a document of version 2 or later to be used by it: the scripts
    // that defined the classes are in them now, no longer in the frames, so a document
    // of version 1 would lose its classes. A chosen version asks first.
    if (classes)
        enquirer.Confirm(Fla::CStream::Version2, VersionFeature::ClassFiles);
    version = enquirer.GetCurrent();
    ReportLeftOut(*swf, *fla, version, iface);

    fla->m_PlayerVersion = PlayerVersion(tuning.fla.destSwfVersion, version, model.m_Version);
    if (version > Fla::CStream::Version1 && classes) {
        fla->m_ActionScriptVersion = 2;
        fla->m_ClassPath = classPath;
    }
    // Compiled components are ActionScript 2 classes: their document must say so.
    if (version > Fla::CStream::Version1 && fla->m_SwfPages.GetSize() != 0)
        fla->m_ActionScriptVersion = 2;
    return true;
}

bool ConvertWithDefaults(CSWF& swf, const std::string& dir, const std::string& name, CInterface& iface)
{
    static const Tuning defaults;
    return ConvertAndSave(&swf, dir, name, defaults, &iface);
}

} // namespace Tavro

bool ConvertSwfToFla(CSWF* swf, const char* dir, const char* name, const Tavro::Tuning& tuning, CInterface* iface)
{
    return Tavro::ConvertAndSave(swf, dir, name, tuning, iface);
}
