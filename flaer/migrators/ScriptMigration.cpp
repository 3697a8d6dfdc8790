/*
 * Turns each kind of movie script into document script text through the script distillers. Every
 * entry first checks the script switch of the options and returns empty text when it is off.
 * Otherwise it builds a fresh AS::Distiller from the options, the message interface and the movie
 * version, and hands it the tag. Init-clip scripts go to AS2::Distiller first: when that takes the
 * script into the class table, the text stays empty, and only otherwise does the plain distiller
 * write it.
 */
#include "flaer/migrators/ScriptMigration.h"

#include "LowCore/actions/Actions.h"
#include "LowCore/display/Buttons.h"
#include "as/entry/ASDistiller.h"
#include "as2/classes/AS2Distiller.h"
#include "flaer/context/Conversion.h"

namespace Tavro {

std::string DistillDoAction(const AS::Tuning& tuning, const CDoActionTag* tag, CInterface* iface, int swfVersion)
{
    if (!tuning.decompileScripts)
        return {};
    return AS::Distiller{tuning, iface, swfVersion}.DistillDoAction(tag);
}

std::string DistillButtonAction(const AS::Tuning& tuning, const CDefineButtonTag* tag, CInterface* iface, int swfVersion)
{
    // A handler around nothing would add an event the movie never answers.
    if (!tuning.decompileScripts || !tag->m_Actions || tag->m_Actions->GetSize() == 0)
        return {};
    return AS::Distiller{tuning, iface, swfVersion}.DistillButtonAction(tag);
}

std::string DistillButton2Action(const AS::Tuning& tuning, const CDefineButton2Tag* tag, CInterface* iface,
                                 int swfVersion)
{
    if (!tuning.decompileScripts)
        return {};
    return AS::Distiller{tuning, iface, swfVersion}.DistillButton2Action(tag);
}

std::string DistillClipAction(const AS::Tuning& tuning, const CClipActionsItem* actions, CInterface* iface,
                              int swfVersion)
{
    if (!tuning.decompileScripts)
        return {};
    return AS::Distiller{tuning, iface, swfVersion}.DistillClipEventAction(actions);
}

std::string DistillDoInitActions(AS2::OopInfo& classes, const AS::Tuning& tuning, const CDoInitActionsTag* tag,
                                 CInterface* iface, int swfVersion, int n)
{
    if (!tuning.decompileScripts)
        return {};
    // A true result means the script went into `classes` as a class, so its text is left empty
    // rather than also written as an init-clip script.
    if (AS2::Distiller{tuning, iface, swfVersion}.Distill(classes, tag, n))
        return {};
    return AS::Distiller{tuning, iface, swfVersion}.DistillDoInitActions(tag, n);
}

std::string DistillDoInitActions(CConversion* conversion, const CDoInitActionsTag* tag, int n)
{
    const AS::Tuning& tuning = conversion->GetTuning().script.scriptTuning;
    // The Main profile goes straight to the general overload, which tries the class distiller
    // whenever scripts are on.
    if (tuning.profile == EngineProfile::Main)
        return DistillDoInitActions(*conversion->GetClasses(), tuning, tag, conversion->GetInterface(),
                                    conversion->GetSwfVersion(), n);
    // The converter's build takes a class only with classes on and once the document
    // may be of a version that holds them; a class it does not take stays a script.
    if (!tuning.decompileScripts)
        return {};
    if (tuning.decoding.as2Enabled) {
        // The check is handed over as a callable, so the enquirer is asked about class scripts
        // only when the callable runs, not for every init-clip script.
        const auto confirm = [conversion] { return conversion->GetEnquirer().Confirm(Fla::CStream::Version2, VersionFeature::ClassScripts); };
        if (AS2::Distiller{tuning, conversion->GetInterface(), conversion->GetSwfVersion()}.Distill(
                *conversion->GetClasses(), tag, n, confirm))
            return {};
    }
    // Reached when classes are off or the class distiller declined, so the script is kept as plain
    // init-clip text.
    return AS::Distiller{tuning, conversion->GetInterface(), conversion->GetSwfVersion()}.DistillDoInitActions(tag, n);
}

} // namespace Tavro
