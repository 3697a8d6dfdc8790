/*
 * Turns a loaded movie into a document and writes it out. ConvertAndSave checks the file name,
 * derives the class path and calls Convert. Convert loads the movie model, lets the distiller
 * build the document and any class files, then settles the save version through the enquirer and
 * sets the player and script settings. The document is saved first and the class files after it,
 * and a failed save can stop the run.
 */
#include "convert/Convert.h"

#include "AS2Definition.h"
#include "base/Interface.h"
#include "movie/SWF.h"
#include "convert/Flp.h"
#include "convert/LogStrings.h"
#include "convert/VersionEnquirer.h"
#include "distiller/Distiller.h"
#include "document/Fla.h"
#include "model/RavuRizaSwf.h"

#include <algorithm>

namespace Tavro {

namespace {

// The last four characters of the name are removed as the extension without checking what they
// are.
constexpr std::size_t kExtensionLength = 4;   // ".fla"

// With 0 the movie version is capped by the document version: Version1 with a version-8 movie
// gives 6, and Version2 gives at most 7. With 1 it is the enum value plus five; any other value is
// used as given, truncated to a byte.
std::uint8_t PlayerVersion(std::int32_t destSwfVersion, Fla::CStream::Version version, std::uint8_t movieVersion)
{
    switch (destSwfVersion) {
    case 0:
        if (version == Fla::CStream::Version1)
            return std::min<std::uint8_t>(movieVersion, 6);
        if (version == Fla::CStream::Version2)
            return std::min<std::uint8_t>(movieVersion, 7);
        return movieVersion;
    case 1:
        return static_cast<std::uint8_t>(version + 5);
    default:
        return static_cast<std::uint8_t>(destSwfVersion);
    }
}

// Writes the document under a temporary name that takes the real one when complete.
bool SaveDocument(Fla::CFla& fla, const std::string& path, Fla::CStream::Version version, CInterface* iface)
{
    CFileStream file;
    if (!file.Open(path, CFileStream::modeWrite))
        return false;
    // On failure the partly written file is discarded, and the save error is passed on as a
    // warning only when it has text.
    if (!fla.Save(&file, version)) {
        file.Discard();
        if (!fla.GetSaveError().empty())
            iface->SendWarning("%s", fla.GetSaveError().c_str());
        return false;
    }
    // Success rests on the close as well as the save.
    return file.Close();
}

} // namespace

bool ConvertAndSave(CSWF* swf, const std::string& dir, const std::string& name, const Tuning& tuning, CInterface* iface)
{
    // Names shorter than the extension length are rejected before any work starts.
    if (name.size() < kExtensionLength) {
        iface->SendError(LogStrings::strCantSaveFile, name.c_str());
        return false;
    }
    // For "movie.fla" this gives "movie_as".
    const std::string classPath = name.substr(0, name.size() - kExtensionLength) + "_as";
    std::unique_ptr<Fla::CFla> fla;
    std::unique_ptr<AS2::OopInfo> classes;
    // This is only a starting value; Convert overwrites it on success.
    Fla::CStream::Version version = Fla::CStream::Version1;
    if (!Convert(swf, tuning, iface, classPath, fla, classes, version))
        return false;

    iface->SendMessage(LogStrings::strSaveFla, name.c_str());
    // A document that was not saved fails the conversion even when the user chooses
    // to go on with the project and class files.
    bool complete = SaveDocument(*fla, dir + "/" + name, version, iface);
    // The document is freed before the class files are written.
    fla.reset();
    // A zero answer to the error stops here. Any other answer goes on to the class files, with the
    // result already false.
    if (!complete && iface->SendError(LogStrings::strCantSaveFile, name.c_str()) == 0)
        return false;
    // Class files are written only when the distiller produced them. Their failure marks the run
    // incomplete but does not stop it.
    if (classes && !Flp(tuning.script.scriptTuning, iface).Save(*classes, dir, name)) {
        complete = false;
        iface->SendError(LogStrings::strCantSaveFlp);
    }
    // Full progress and the end message are reported only when both the document and the class
    // files were saved.
    if (complete) {
        iface->SetPercentDone(100);
        iface->SendMessage(LogStrings::strEndProcessing);
    }
    return complete;
}

bool Convert(CSWF* swf, const Tuning& tuning, CInterface* iface, const std::string& classPath,
             std::unique_ptr<Fla::CFla>& fla, std::unique_ptr<AS2::OopInfo>& classes, Fla::CStream::Version& version)
{
    RavuRiza::CRavuRizaSwf model(iface);
    if (!model.Load(swf))
        return false;

    CDistiller distiller(tuning, iface);
    // Versions outside the four a document can be saved in are taken as the nearest.
    const std::int32_t fileType = std::clamp<std::int32_t>(tuning.fla.fileType, 0, 4);
    // A nonzero choice replaces the distiller's enquirer with one that asks about raising to that
    // version; 0 keeps the distiller's own.
    if (fileType != 0)
        distiller.SetEnquirer(std::make_unique<UpdateVersionEnquirer>(iface, static_cast<Fla::CStream::Version>(fileType)));
    VersionEnquirer& enquirer = distiller.GetEnquirer();
    // This is confirmed before distilling, so the distiller already works under Version3 when the
    // movie needs it.
    if (VersionDetector::NeedV8(swf))
        enquirer.ConfirmImpl(Fla::CStream::Version3);
    if (!distiller.Distill(&model, fla, classes))
        return false;
    // Class files need a document of version 2 or later to be used by it.
    if (classes)
        enquirer.ConfirmImpl(Fla::CStream::Version2);
    // Reads the version only after every confirmation has been made.
    version = enquirer.GetCurrent();

    fla->m_PlayerVersion = PlayerVersion(tuning.fla.destSwfVersion, version, model.m_Version);
    // Script version 2 and the class path are set only when class files exist and the document is
    // newer than Version1.
    if (version > Fla::CStream::Version1 && classes) {
        fla->m_ActionScriptVersion = 2;
        fla->m_ClassPath = classPath;
    }
    return true;
}

} // namespace Tavro

// Plain character pointers are turned into strings for ConvertAndSave.
bool ConvertSwfToFla(CSWF* swf, const char* dir, const char* name, const Tavro::Tuning& tuning, CInterface* iface)
{
    return Tavro::ConvertAndSave(swf, dir, name, tuning, iface);
}
