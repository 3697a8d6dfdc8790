/*
 * Turns shapes, frame scripts and frame labels of the movie into document content, each as a
 * detector run on a CFrameMigrator that holds the item, its placement and the frame. The shape
 * detector either draws a shape straight into the frame or goes through a symbol from the
 * conversion's symbol pool. It records each drawn id in m_DrawnIntoFrames so that the library
 * pass, run with no frame, makes no symbol for that shape. Script and label detectors only write
 * to the frame and do nothing without one.
 */
#include "flaer/migrators/LibItemDetectors.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCoreBase/base/Str.h"
#include "fla/document/Page.h"
#include "fla/instance/PlaceSymbol.h"
#include "flaer/context/Conversion.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/migrators/Records.h"
#include "flaer/migrators/ScriptMigration.h"
#include "flaer/migrators/ShapeMigrator.h"
#include "flaer/migrators/Symbols.h"
#include "flaer/model/Scene.h"

namespace Tavro {

namespace {

// A placement that leaves the drawing as it is apart from where it sits. Filters and
// blend modes need an instance to keep them.
bool IsTranslationOnly(const RavuRiza::CPlaceObject* placement)
{
    // No placement means nothing transforms the shape, so it counts as translation only.
    if (!placement)
        return true;
    // A colour transform that changes colours, or any instance effect, would be lost once the
    // shape is drawn into the frame.
    if ((placement->GetColorTransform() && !placement->GetColorTransform()->IsIdentity()) || HasInstanceEffects(*placement))
        return false;
    // Only translation may remain; a matrix with scale or rotate/skew terms needs an instance to
    // carry it, and a null matrix counts as none.
    const MatrixFields* matrix = placement->m_Matrix;
    return !matrix || (!matrix->GetHasScale() && !matrix->GetHasRotate());
}

// Records that bring new styles start shapes of their own.
bool HasNewStyles(const CShapeTag& tag)
{
    // A tag without a styled drawing has no records, so the loop does not run and the shape counts
    // as bringing no new styles.
    const CShapeItem* records = tag.m_ShapeWithStyle ? tag.m_ShapeWithStyle->m_ShapeRecords.get() : nullptr;
    for (int i = 0; records && i < records->GetSize(); ++i) {
        const auto* change = dyn_cast<CStyleChangeRecordItem>(records->GetItem(i));
        if (change && change->GetStateNewStyles())
            return true;
    }
    return false;
}

// All four must hold to draw into the frame: the migrator allows insertion, the tuning does not
// send shapes to the library, the placement only translates, and no record brings new styles; any
// failure makes the shape a symbol instead.
bool CanMigrateToFrame(const CFrameMigrator& migrator, const CShapeTag& tag)
{
    return migrator.CanInsertToFrame() && !migrator.m_Conversion->GetTuning().shape.shapeToLibrary &&
           IsTranslationOnly(migrator.m_PlaceObject) && !HasNewStyles(tag);
}

} // namespace

void CShapeDetector::operator()(CFrameMigrator& migrator)
{
    CConversion& conversion = *migrator.m_Conversion;
    const CShapeTuning& options = conversion.GetTuning().shape;
    const auto* tag = migrator.m_Item ? dyn_cast<const CShapeTag>(migrator.m_Item->GetTag()) : nullptr;
    if (!options.shapesEnabled || !tag)
        return;
    // The id is narrowed to 16 bits and used as the key of both the symbol pool and the drawn set.
    const auto id = static_cast<std::uint16_t>(migrator.m_Item->GetID());
    // A symbol found here is reused, so once one exists every later placement of that shape
    // becomes an instance, even one that could have been drawn into its frame.
    Fla::CSymbol* symbol = conversion.m_SymbolPool.Find(id);
    if (!symbol) {
        if (CanMigrateToFrame(migrator, *tag)) {
            CShapeMigrator::MigrateToFrame(&conversion, migrator.m_Frame, tag, migrator.m_PlaceObject);
            // Recording the id is what lets the library pass skip this shape.
            conversion.m_DrawnIntoFrames.insert(id);
            return;
        }
        // The library pass (no frame) is for what the timelines left out: a shape a
        // frame drew already is in the document.
        if (!migrator.m_Frame && conversion.m_DrawnIntoFrames.count(id))
            return;
        // Otherwise a graphic symbol is made and filled with the shape's drawing.
        symbol = MakeSymbol(conversion, *migrator.m_Item, "Shape ", Fla::CDocumentPage::Graphic,
                            options.createFolderForShapeInLib, options.GetLibFolder());
        CShapeMigrator::MigrateToSymbol(&conversion, symbol, tag);
    }
    // In the library pass there is no frame, so making the symbol is the whole result.
    if (!migrator.m_Frame)
        return;
    auto instance = std::make_unique<Fla::CPicSymbol>();
    instance->m_Symbol = &symbol->m_Resource;
    DistillPlaceObjectForSymbol(instance.get(), migrator.m_PlaceObject);
    migrator.m_Frame->m_Placements.Add(std::move(instance));
}

std::unique_ptr<CDetector<CFrameMigrator>> CShapeDetector::Create()
{
    return std::make_unique<CShapeDetector>();
}

bool CShapeDetector::m_bRegistered = false;

void CActionDetector::operator()(CFrameMigrator& migrator)
{
    CConversion& conversion = *migrator.m_Conversion;
    const AS::Tuning& scripts = conversion.GetTuning().script.scriptTuning;
    CTag* tag = migrator.m_Item ? migrator.m_Item->GetTag() : nullptr;
    if (!scripts.decompileScripts || !migrator.m_Frame || !tag || tag->m_TagCode != SwfTag::DoAction)
        return;
    if (const auto* action = dyn_cast<const CDoActionTag>(tag))
        migrator.m_Frame->m_Script.m_Source =
            DistillDoAction(scripts, action, conversion.GetInterface(), conversion.GetSwfVersion());
}

std::unique_ptr<CDetector<CFrameMigrator>> CActionDetector::Create()
{
    return std::make_unique<CActionDetector>();
}

bool CActionDetector::m_bRegistered = false;

void CFrameLabelDetector::operator()(CFrameMigrator& migrator)
{
    CTag* tag = migrator.m_Item ? migrator.m_Item->GetTag() : nullptr;
    if (!migrator.m_Frame || !tag || tag->m_TagCode != SwfTag::FrameLabel)
        return;
    const auto* label = dyn_cast<const CFrameLabelTag>(tag);
    if (!label)
        return;
    Fla::CPicFrame& frame = *migrator.m_Frame;
    // A label tag with no name clears the frame's label; a name is decoded as text of the SWF
    // version of the label's movie.
    frame.m_Label = label->m_Name ? Str::DecodeMovieText(label->m_Name->GetStr(), Model::SWFVersionOf(label)) : std::string();
    // The anchor flag is set only when the tag both flags and holds a named anchor; otherwise it
    // is cleared, and the 8-bit mask keeps the frame's other flag bits.
    if (label->m_HasNamedAnchorFlag && label->m_NamedAnchor)
        frame.m_Flags |= Fla::CPicFrame::Anchor;
    else
        frame.m_Flags &= static_cast<std::uint8_t>(~Fla::CPicFrame::Anchor);
}

std::unique_ptr<CDetector<CFrameMigrator>> CFrameLabelDetector::Create()
{
    return std::make_unique<CFrameLabelDetector>();
}

bool CFrameLabelDetector::m_bRegistered = false;

} // namespace Tavro
