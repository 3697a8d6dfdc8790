/*
 * Copies one movie item at a time into a document record the caller passes in, converting the
 * number formats where they differ. The placement converters build on each other: the symbol form
 * first runs the object form, then adds colour transform, filters and blend mode. A null placement
 * leaves either record as it was.
 */
#include "flaer/migrators/Records.h"

#include "LowCore/display/Filters.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/movie/ValueItems.h"
#include "fla/common/LibEntry.h"
#include "fla/drawing/Basics.h"
#include "fla/instance/PlaceSymbol.h"
#include "fla/timeline/FrameParts.h"
#include "flaer/model/Library.h"
#include "flaer/model/Scene.h"

namespace Tavro {

void DistillMatrix(Fla::CMatrix* matrix, const MatrixFields* item)
{
    matrix->m_ScaleX = item->m_ScaleX.ToDouble();
    matrix->m_ScaleY = item->m_ScaleY.ToDouble();
    matrix->m_RotateSkew0 = item->m_RotateSkew0.ToDouble();
    matrix->m_RotateSkew1 = item->m_RotateSkew1.ToDouble();
    matrix->m_TranslateX = item->m_TranslateX;
    matrix->m_TranslateY = item->m_TranslateY;
}

void DistillColor(Fla::CColor* color, const CColorItem* item)
{
    *color = Fla::CColor(item->m_Red, item->m_Green, item->m_Blue, item->m_Alpha);
}

void DistillRectangle(Fla::CRectangle* rectangle, const CRectItem* item)
{
    *rectangle = Fla::CRectangle(item->m_Xmin, item->m_Xmax, item->m_Ymin, item->m_Ymax);
}

namespace {

// Narrows each term to 16 bits by a plain cast.
std::int16_t Term(std::int32_t value)
{
    return static_cast<std::int16_t>(value);
}

} // namespace

// The reset means a reused transform keeps nothing of its earlier values.
void DistillCxForm(Fla::CColorTransform* transform, const CCXFormItem* item)
{
    *transform = Fla::CColorTransform();
    // A transform of the first placement form has no alpha terms: alpha stays as it is.
    if (item->GetHasAddTerms()) {
        transform->m_RedAddition = Term(item->m_RedAddTerm);
        transform->m_GreenAddition = Term(item->m_GreenAddTerm);
        transform->m_BlueAddition = Term(item->m_BlueAddTerm);
        if (item->m_HasAlpha)
            transform->m_AlphaAddition = Term(item->m_AlphaAddTerm);
    }
    if (item->GetHasMultTerms()) {
        transform->m_RedMultiplier = Term(item->m_RedMultTerm);
        transform->m_GreenMultiplier = Term(item->m_GreenMultTerm);
        transform->m_BlueMultiplier = Term(item->m_BlueMultTerm);
        if (item->m_HasAlpha)
            transform->m_AlphaMultiplier = Term(item->m_AlphaMultTerm);
    }
}

void DistillPlaceObjectForObject(Fla::CPlaceObject* record, const RavuRiza::CPlaceObject* placement)
{
    if (!placement)
        return;
    if (placement->m_Matrix)
        DistillMatrix(&record->m_Matrix, placement->m_Matrix);
    // The registration point follows the translation; a placement without a matrix leaves the
    // record's own matrix to supply it.
    record->MoveTo(record->m_Matrix.m_TranslateX, record->m_Matrix.m_TranslateY);
    record->m_InstanceName = placement->GetName();
}

void DistillPlaceObjectForSymbol(Fla::CPlaceSymbol* record, const RavuRiza::CPlaceObject* placement)
{
    if (!placement)
        return;
    DistillPlaceObjectForObject(record, placement);
    if (const CCXFormItem* transform = placement->GetColorTransform()) {
        DistillCxForm(&record->m_ColorTransform, transform);
        // An identity transform (every button record carries one) is no colour effect.
        if (!transform->IsIdentity())
            record->m_ColorEffect = Fla::CPlaceSymbol::kAdvancedColorEffect;
    }
    if (const CFilterListItem* filters = placement->GetFilters())
        DistillFilters(record->m_Filters, filters);
    record->m_BlendMode = placement->GetBlendMode();
}

bool HasInstanceEffects(const RavuRiza::CPlaceObject& placement)
{
    // Blend modes 0 and 1 are both normal.
    return (placement.GetFilters() && placement.GetFilters()->GetSize() > 0) || placement.GetBlendMode() > 1;
}

void DistillSoundInfo(Fla::CSoundInfo* info, const CSoundInfoItem* item)
{
    // Stop wins over no-multiple: a record with both flags gets code 2.
    const std::uint8_t sync = item->m_SyncStop ? 2 : item->m_SyncNoMultiple ? 1 : 0;
    info->m_Flags = static_cast<std::uint8_t>((item->m_HasLoops ? Fla::CSoundInfo::kLoops : 0) | sync);
    // Example: loops on with count 3 gives kLoops joined with the sync code and a count of 3; with
    // loops off the count is 1.
    info->m_LoopCount = item->m_HasLoops ? item->m_LoopCount : 1;
}

void DistillAsset(Fla::CLibEntry& entry, const RavuRiza::CLibItem* item)
{
    // An item with no export name gets no flags and no linkage.
    if (!item || item->m_ExportName.empty())
        return;
    // An exported item is exported for ActionScript, as the authoring tool's documents
    // export every linked symbol; bit 2 would also share it at run time.
    entry.m_Flags |= item->m_Imported ? Fla::CLibEntry::Imported : Fla::CLibEntry::ExportBit1;
    entry.m_Linkage = item->m_ExportName;
    // Every item with a non-empty export name, imported or not, also gets FirstFrame.
    entry.m_Flags |= Fla::CLibEntry::FirstFrame;
}

} // namespace Tavro
