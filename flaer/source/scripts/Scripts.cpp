#include "scripts/Scripts.h"

#include "ASDistiller.h"
#include "distiller/Distiller.h"

namespace Tavro {

namespace {

AS::Distiller MakeDistiller(const AS::Tuning& tuning, CInterface* messages, int swfVersion)
{
    AS::Distiller distiller;
    distiller.m_Tuning = tuning;
    distiller.m_Interface = messages;
    distiller.m_SwfVersion = swfVersion;
    return distiller;
}

} // namespace

std::string DistillDoAction(const AS::Tuning& tuning, const CDoActionTag* tag, CInterface* messages, int swfVersion)
{
    if (!tuning.decompileScripts)
        return {};
    return MakeDistiller(tuning, messages, swfVersion).DistillDoAction(tag);
}

std::string DistillButtonAction(const AS::Tuning& tuning, const CDefineButtonTag* tag, CInterface* messages, int swfVersion)
{
    if (!tuning.decompileScripts)
        return {};
    return MakeDistiller(tuning, messages, swfVersion).DistillButtonAction(tag);
}

std::string DistillButton2Action(const AS::Tuning& tuning, const CDefineButton2Tag* tag, CInterface* messages,
                                 int swfVersion)
{
    if (!tuning.decompileScripts)
        return {};
    return MakeDistiller(tuning, messages, swfVersion).DistillButton2Action(tag);
}

std::string DistillClipAction(const AS::Tuning& tuning, const CClipActionsItem* actions, CInterface* messages,
                              int swfVersion)
{
    if (!tuning.decompileScripts)
        return {};
    return MakeDistiller(tuning, messages, swfVersion).DistillClipEventAction(actions);
}

} // namespace Tavro
