#include "detectors/SpriteDetector.h"

#include "detectors/FrameMigrator.h"
#include "distiller/Distiller.h"
#include "model/Library.h"
#include "scripts/ScriptMigration.h"

namespace Tavro {

namespace {

constexpr char kPackagesPrefix[] = "__Packages.";
// The standard classes of the authoring tool live in this package.
constexpr char kStandardPackage[] = "mx.";

} // namespace

void CSpriteProcessor::Process()
{
    if (!m_Sprite->m_ExportName.empty() && m_Sprite->m_InitActions)
        MigrateActionScript2();
}

bool CSpriteProcessor::MigrateActionScript2()
{
    const Tuning& tuning = m_Distiller->GetTuning();
    const std::string& name = m_Sprite->m_ExportName;
    if (!tuning.script.scriptTuning.decompileScripts || name.rfind(kPackagesPrefix, 0) != 0)
        return false;
    if (!tuning.script.convertStandardClasses && name.compare(sizeof kPackagesPrefix - 1, sizeof kStandardPackage - 1, kStandardPackage) == 0)
        return true;
    DistillDoInitActions(m_Distiller, m_Sprite->m_InitActions, m_Sprite->m_InitOrder);
    return true;
}

void CSpriteDetector::operator()(CFrameMigrator& migrator)
{
    if (auto* sprite = dynamic_cast<RavuRiza::CSpriteLibItem*>(migrator.m_Item))
        CSpriteProcessor(migrator.m_Distiller, sprite).Process();
}

std::unique_ptr<CDetector<CFrameMigrator>> CSpriteDetector::Create()
{
    return std::make_unique<CSpriteDetector>();
}

bool CSpriteDetector::m_bRegistered = false;

} // namespace Tavro
