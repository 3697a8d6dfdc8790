#include "scripts/ScriptMigration.h"

#include "AS2Distiller.h"
#include "ASDistiller.h"
#include "distiller/Distiller.h"

namespace Tavro {

std::string DistillDoInitActions(AS2::OopInfo& classes, const AS::Tuning& tuning, CDoInitActionsTag* tag,
                                 CInterface* iface, int swfVersion, int n)
{
    if (!tuning.decompileScripts)
        return {};
    // A true answer means the tag's class went into `classes`, so no text is returned.
    if (AS2::Distiller{tuning, iface, swfVersion}.Distill(classes, tag, n))
        return {};
    return AS::Distiller{tuning, iface, swfVersion}.DistillDoInitActions(tag, n);
}

std::string DistillDoInitActions(CDistiller* distiller, CDoInitActionsTag* tag, int n)
{
    return DistillDoInitActions(*distiller->GetClasses(), distiller->GetTuning().script.scriptTuning, tag,
                                distiller->GetInterface(), distiller->GetSwfVersion(), n);
}

} // namespace Tavro
