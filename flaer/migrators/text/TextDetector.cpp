/*
 * Routes each frame migrator's library item to a text converter: DefineEditText goes to
 * CDynamicTextMigrator, and DefineText or DefineText2 goes to CStaticTextMigrator. m_Drawn records
 * ids placed straight into a frame. A later call without a frame skips those ids, which works only
 * for ids recorded by earlier calls.
 */
#include "flaer/migrators/text/TextDetector.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/text/Texts.h"
#include "flaer/context/Conversion.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/migrators/text/DynamicTextMigrator.h"
#include "flaer/migrators/text/StaticTextMigrator.h"
#include "flaer/model/Library.h"

namespace Tavro {

void CTextDetector::operator()(CFrameMigrator& migrator)
{
    const CTag* tag = migrator.m_Item ? migrator.m_Item->GetTag() : nullptr;
    if (!tag || !migrator.m_Conversion->GetTuning().text.textEnabled)
        return;
    const auto id = static_cast<std::uint16_t>(migrator.m_Item->GetID());
    // Only frameless calls consult m_Drawn; a call with a frame always converts.
    if (!migrator.m_Frame && m_Drawn.count(id))
        return;
    if (tag->m_TagCode == SwfTag::DefineEditText) {
        CDynamicTextMigrator(migrator, m_MissingFonts).Migrate();
        // An edit text migrated with a frame always counts as drawn.
        if (migrator.m_Frame)
            m_Drawn.insert(id);
        return;
    }
    const auto* text = dyn_cast<const CTextTag>(tag);
    if (!text || (tag->m_TagCode != SwfTag::DefineText && tag->m_TagCode != SwfTag::DefineText2))
        return;
    if (CStaticTextMigrator::Migrate(migrator, *text))
        m_Drawn.insert(id);
}

std::unique_ptr<CDetector<CFrameMigrator>> CTextDetector::Create()
{
    return std::make_unique<CTextDetector>();
}

bool CTextDetector::m_bRegistered = false;

} // namespace Tavro
