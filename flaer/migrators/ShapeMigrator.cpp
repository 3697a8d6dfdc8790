/*
 * Converts a movie shape's style arrays and edge records into document shapes. A CShapeMigrator is
 * built for one shape by one of the static entries, which choose the destination: the frame's own
 * shape plus object placements, or new layers of a symbol. DecodeShape walks the records in order,
 * keeping the pen in 64-bit absolute coordinates and a pending move offset. Each edge record
 * becomes one CEdge that carries the move made since the last edge. A style-change record with new
 * styles finishes the current shape and starts the next through the m_NewShape member pointer.
 * Before the walk, CheckRoundDirection scans the same records once to choose which document side
 * each of the movie's two fills goes on.
 */
#include "flaer/migrators/ShapeMigrator.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/movie/ValueItems.h"
#include "LowCore/shapes/LineStyles.h"
#include "LowCore/shapes/MorphStyles.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCoreBase/base/Interface.h"
#include "fla/document/Page.h"
#include "fla/placement/PicShape.h"
#include "fla/timeline/PicFrame.h"
#include "flaer/context/Conversion.h"
#include "flaer/log/LogStrings.h"
#include "flaer/migrators/ImageMigrator.h"
#include "flaer/migrators/Records.h"
#include "flaer/model/Scene.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Tavro {

namespace {

constexpr char kStyleIndexOutOfRange[] =
    "A shape uses a fill or line style it does not define; the edges that use it are drawn without it.";

// Saturates instead of wrapping, for example 3,000,000,000 becomes 2,147,483,647, so a far move
// never flips its sign.
std::int32_t Clamp32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

void DistillGradient(Fla::CFillStyle& fill, const CFillGradientItem* payload)
{
    // The matrix is read even when the gradient itself is missing, so the fill keeps its
    // placement.
    if (payload->m_GradientMatrix)
        DistillMatrix(&fill.m_Matrix, payload->m_GradientMatrix.get());
    const CGradientItem* gradient = payload->m_Gradient.get();
    if (!gradient)
        return;
    fill.m_SpreadMode = gradient->m_SpreadMode;
    fill.m_InterpolationMode = gradient->m_InterpolationMode;
    for (int i = 0; i < gradient->GetSize(); ++i) {
        // Items that are not gradient records are skipped, so the stop count can be smaller than
        // GetSize().
        const auto* record = dyn_cast<const CGradRecordItem>(gradient->GetItem(i));
        if (!record)
            continue;
        Fla::CGradientItem entry;
        entry.m_Ratio = record->m_Ratio;
        if (record->m_Color)
            DistillColor(&entry.m_Color, record->m_Color.get());
        fill.m_Gradient.push_back(entry);
    }
}

} // namespace

namespace {

// The join and cap codes of the document from those of the movie.
std::uint32_t JoinCode(std::uint8_t join)
{
    switch (join) {
    case 1: return 2;   // bevel
    case 2: return 0;   // miter
    default: return 1;  // round
    }
}

std::uint32_t CapCode(std::uint8_t cap)
{
    switch (cap) {
    case 1: return 0;   // none
    case 2: return 2;   // square
    default: return 1;  // round
    }
}

} // namespace

template <class LineStyle2>
void DistillStroke(Fla::CLineStyle& line, const LineStyle2& style, CInterface* messages)
{
    // Each set movie flag maps to one document bit; a style with none of them set gives flags of
    // 0.
    line.m_Flags = static_cast<std::uint8_t>((style.m_NoHScaleFlag ? Fla::CLineStyle::NoHorizontalScale : 0) |
                                             (style.m_NoVScaleFlag ? Fla::CLineStyle::NoVerticalScale : 0) |
                                             (style.m_PixelHintingFlag ? Fla::CLineStyle::PixelHinting : 0));
    line.m_MiterLimit = style.m_MiterLimitFactor.ToDouble();
    line.m_Join = JoinCode(style.m_JoinStyle);
    if (style.m_StartCapStyle != style.m_EndCapStyle)
        messages->SendWarning(LogStrings::strLineStyleHasDiffCaps);
    line.m_Cap = CapCode(style.m_StartCapStyle);
}

// The template is defined only in this file, so these explicit instantiations are the only
// LineStyle2 types that callers elsewhere can link against.
template void DistillStroke(Fla::CLineStyle&, const CLineStyle2Item&, CInterface*);
template void DistillStroke(Fla::CLineStyle&, const CMorphLineStyle2Item&, CInterface*);

CShapeMigrator::CShapeMigrator(CConversion* conversion, Fla::CPicFrame* frame, Fla::CPicLayerList* layers,
                               NewShape newShape, const std::string& layerName)
    : m_Conversion(conversion), m_Frame(frame), m_Layers(layers), m_LayerName(layerName), m_NewShape(newShape)
{
    // Without a frame, m_Shape stays null until NewLayerShape runs, so each symbol entry calls it
    // before decoding. m_LayerName keeps a reference, so the string must outlive the migrator,
    // which each static entry ensures by using the migrator only within its own call.
    if (m_Frame)
        m_Shape = &m_Frame->m_Shape;
}

void CShapeMigrator::MigrateToFrame(CConversion* conversion, Fla::CPicFrame* frame, const CShapeTag* tag,
                                    const RavuRiza::CPlaceObject* placement)
{
    if (placement && placement->m_Matrix)
        DistillMatrix(&frame->m_Matrix, placement->m_Matrix);
    // Records start in the frame's own shape; only records that bring new styles add object
    // placements, through NewObjectShape.
    CShapeMigrator migrator(conversion, frame, nullptr, &CShapeMigrator::NewObjectShape,
                            conversion->GetTuning().shape.compoundShapeLayerName);
    migrator.MigrateTag(tag);
}

void CShapeMigrator::MigrateToSymbol(CConversion* conversion, Fla::CSymbol* symbol, const CShapeTag* tag)
{
    CShapeMigrator migrator(conversion, nullptr, &symbol->m_Timeline.GetLayers(), &CShapeMigrator::NewLayerShape,
                            conversion->GetTuning().shape.compoundShapeLayerName);
    migrator.NewLayerShape();
    migrator.MigrateTag(tag);
}

void CShapeMigrator::MigrateToSymbol(CConversion* conversion, Fla::CSymbol* symbol, const CShapeItem* shape)
{
    MigrateGlyph(conversion, symbol->m_Timeline.GetLayers(), shape,
                 conversion->GetTuning().shape.compoundShapeLayerName);
}

bool CShapeMigrator::DrawsAlone(const CShapeItem* shape)
{
    // The glyph's own styles: one line and one fill.
    constexpr std::uint32_t kOwnStyle = 1;
    // A null shape yields true, since the loop never runs.
    for (int i = 0; shape && i < shape->GetSize(); ++i) {
        const auto* change = dyn_cast<const CStyleChangeRecordItem>(shape->GetItem(i));
        if (!change)
            continue;
        // Index 0 means no style, and 1 is the glyph's own line or fill, so any higher index or
        // any new style array would need styles that only the conversion can decode.
        if (change->GetStateNewStyles() || (change->m_StateLineStyle && change->m_LineStyle > kOwnStyle) ||
            (change->m_StateFillStyle0 && change->m_FillStyle0 > kOwnStyle) ||
            (change->m_StateFillStyle1 && change->m_FillStyle1 > kOwnStyle))
            return false;
    }
    return true;
}

void CShapeMigrator::DrawGlyph(Fla::CPicLayerList& layers, const CShapeItem* shape, const std::string& layerName)
{
    MigrateGlyph(nullptr, layers, shape, layerName);
}

void CShapeMigrator::MigrateGlyph(CConversion* conversion, Fla::CPicLayerList& layers, const CShapeItem* shape,
                                  const std::string& layerName)
{
    CShapeMigrator migrator(conversion, nullptr, &layers, &CShapeMigrator::NewLayerShape, layerName);
    migrator.NewLayerShape();
    // These become style 1 of each kind, which is the index a self-contained glyph's edges refer
    // to, so CheckedIndex never needs the null conversion for such a glyph.
    migrator.m_Shape->m_LineStyles.emplace_back();
    migrator.m_Shape->m_FillStyles.emplace_back();
    migrator.DecodeShape(shape);
}

void CShapeMigrator::MigrateTag(const CShapeTag* tag)
{
    // Only DefineShape4 carries LineStyle2 records, and DecodeLineStyles casts to that type only
    // under this flag.
    m_LineStyles2 = tag->GetClassID() == ID_CDefineShape4Tag;
    const CShapeWithStyleItem* shape = tag->m_ShapeWithStyle.get();
    if (!shape)
        return;
    // Styles go in before the records so that CheckedIndex compares each style index against the
    // full counts.
    DecodeLineStyles(shape->m_LineStyles.get());
    DecodeFillStyles(shape->m_FillStyles.get());
    DecodeShape(shape->m_ShapeRecords.get());
    // Drawn: a movie of many shapes holds the records of the one being drawn, not of
    // every shape drawn so far. Another frame that draws it reads them again.
    tag->LetReadBodyGo();
}

Fla::CFillStyle CShapeMigrator::DecodeFillStyle(const CFillStyleItem* item)
{
    Fla::CFillStyle fill(item->m_FillStyleType);
    const CSWFItem* payload = item->m_FillStyleObject.get();
    switch (item->m_FillStyleType) {
    case Fla::kSolidFill:
        if (const auto* color = dyn_cast<const CColorItem>(payload))
            DistillColor(&fill.m_Color, color);
        return fill;
    case Fla::kLinearGradientFill:
    case Fla::kRadialGradientFill:
    case Fla::kFocalRadialGradientFill:
    {
        const auto* gradient = dyn_cast<const CFillGradientItem>(payload);
        if (gradient)
            DistillGradient(fill, gradient);
        // Focal data only counts when the gradient payload is the focal type and the document
        // version supports focal gradients; otherwise the fill is written as radial with the same
        // stops and matrix.
        if (fill.m_Kind == Fla::kFocalRadialGradientFill) {
            const auto* focal = dyn_cast<const CFocalGradientItem>(gradient ? gradient->m_Gradient.get() : nullptr);
            if (focal && m_Conversion->GetEnquirer().Confirm(Fla::CStream::Version3, VersionFeature::FocalGradients))
                fill.m_FocalPoint = focal->m_FocalPoint.ToDouble();
            else
                fill.m_Kind = Fla::kRadialGradientFill;
        }
        return fill;
    }
    case Fla::kRepeatingHardBitmapFill:
    case Fla::kClippedHardBitmapFill:
        // When the document version lacks hard bitmap fills, the bit worth 2 is cleared from the
        // kind, and the fill is then handled like the plain bitmap kinds below.
        if (!m_Conversion->GetEnquirer().Confirm(Fla::CStream::Version2, VersionFeature::HardBitmapFills))
            fill.m_Kind &= ~Fla::FillStyleKind{2};
        [[fallthrough]];
    case Fla::kRepeatingBitmapFill:
    case Fla::kClippedBitmapFill:
        if (const auto* bitmap = dyn_cast<const CFillBitMapItem>(payload)) {
            if (bitmap->m_BitmapMatrix)
                DistillMatrix(&fill.m_Matrix, bitmap->m_BitmapMatrix.get());
            fill.m_Bitmap = CImageMigrator(m_Conversion).Migrate(bitmap->m_BitmapId);
        }
        return fill;
    default:
        m_Conversion->GetInterface()->SendWarning(LogStrings::strFillStyleNotSupported);
        // An unsupported type still yields a default fill that is pushed into the array, so the
        // styles after it keep their positions.
        return Fla::CFillStyle();
    }
}

void CShapeMigrator::DecodeLineStyles(const CLineStyleArrayItem* lines)
{
    if (!lines)
        return;
    for (int i = 0; i < lines->GetSize(); ++i) {
        const auto* item = dyn_cast<const CLineStyleItem>(lines->GetItem(i));
        if (!item)
            continue;
        Fla::CLineStyle line;
        line.m_Width = item->m_Width;
        if (item->m_Color)
            DistillColor(&line.m_Color, item->m_Color.get());
        const auto* second = m_LineStyles2 ? dyn_cast<const CLineStyle2Item>(item) : nullptr;
        if (second) {
            DistillStroke(line, *second, m_Conversion->GetInterface());
            // Only a LineStyle2 with its fill flag set and a fill record gets a fill; the width
            // and colour above are set in every case.
            if (second->m_HasFillFlag && second->m_FillType)
                line.m_Fill = DecodeFillStyle(second->m_FillType.get());
        }
        m_Shape->m_LineStyles.push_back(line);
    }
}

void CShapeMigrator::DecodeFillStyles(const CFillStyleArrayItem* fills)
{
    if (!fills)
        return;
    for (int i = 0; i < fills->GetSize(); ++i)
        if (const auto* item = dyn_cast<const CFillStyleItem>(fills->GetItem(i)))
            m_Shape->m_FillStyles.push_back(DecodeFillStyle(item));
}

std::uint16_t CheckedStyleIndex(CConversion& conversion, std::uint32_t index, std::size_t count, bool& warned,
                                const char* warning)
{
    // Style indexes start at 1, with 0 meaning none, so `count` itself is still valid. For
    // example, with 3 styles, index 3 passes and index 4 becomes 0.
    if (index <= count)
        return static_cast<std::uint16_t>(index);
    // `warned` belongs to the caller, so each drawing reports at most one bad index, however many
    // edges use one.
    if (!warned) {
        warned = true;
        conversion.GetInterface()->SendWarning("%s", warning);
    }
    return 0;
}

std::uint16_t CShapeMigrator::CheckedIndex(std::uint32_t index, std::size_t count)
{
    // Only an index out of range needs the conversion, which a glyph drawn alone lacks
    // and never needs.
    if (index <= count)
        return static_cast<std::uint16_t>(index);
    return CheckedStyleIndex(*m_Conversion, index, count, m_WarnedIndex, kStyleIndexOutOfRange);
}

void CShapeMigrator::DecodeShape(const CShapeItem* shape)
{
    if (!shape)
        return;
    // The side choice is made once for the whole record list, including the parts after new style
    // arrays.
    m_KeepSides = CheckRoundDirection(shape);
    for (int i = 0; i < shape->GetSize(); ++i) {
        const CSWFItem* record = shape->GetItem(i);
        if (const auto* line = dyn_cast<const CStraightedEdgeRecordItem>(record)) {
            // A zero-length line is dropped, but any pending move stays in m_MoveX and m_MoveY and
            // goes onto the next stored edge.
            if (line->m_DeltaX == 0 && line->m_DeltaY == 0)
                continue;
            m_Edge.m_AnchorDx = line->m_DeltaX;
            m_Edge.m_AnchorDy = line->m_DeltaY;
            m_Edge.m_ControlDx = 0;
            m_Edge.m_ControlDy = 0;
            m_PenX += line->m_DeltaX;
            m_PenY += line->m_DeltaY;
            StoreEdge();
        } else if (const auto* curve = dyn_cast<const CCurvedEdgeRecordItem>(record)) {
            m_Edge.m_ControlDx = curve->m_ControlDeltaX;
            m_Edge.m_ControlDy = curve->m_ControlDeltaY;
            m_Edge.m_AnchorDx = curve->m_AnchorDeltaX;
            m_Edge.m_AnchorDy = curve->m_AnchorDeltaY;
            // Widened before adding, so two 32-bit deltas cannot overflow; the pen ends at the
            // anchor, which is control plus anchor delta.
            m_PenX += std::int64_t{curve->m_ControlDeltaX} + curve->m_AnchorDeltaX;
            m_PenY += std::int64_t{curve->m_ControlDeltaY} + curve->m_AnchorDeltaY;
            StoreEdge();
        } else if (const auto* change = dyn_cast<const CStyleChangeRecordItem>(record)) {
            if (change->GetStateNewStyles()) {
                // The old shape is trimmed before the switch, and the new arrays are decoded into
                // the new shape, so the index checks below use its counts.
                FinishShape();
                (this->*m_NewShape)();
                DecodeLineStyles(change->m_LineStyles.get());
                DecodeFillStyles(change->m_FillStyles.get());
            }
            if (change->m_StateLineStyle) {
                m_Edge.m_LineStyle = CheckedIndex(change->m_LineStyle, m_Shape->m_LineStyles.size());
                m_Edge.m_Flags |= Fla::CEdge::StylesApply;
            }
            // With m_KeepSides false, the movie's fill 0 goes to the document's fill 1 and the
            // other way round.
            std::uint16_t& first = m_KeepSides ? m_Edge.m_FillStyle0 : m_Edge.m_FillStyle1;
            std::uint16_t& second = m_KeepSides ? m_Edge.m_FillStyle1 : m_Edge.m_FillStyle0;
            if (change->m_StateFillStyle0) {
                first = CheckedIndex(change->m_FillStyle0, m_Shape->m_FillStyles.size());
                m_Edge.m_Flags |= Fla::CEdge::StylesApply;
            }
            if (change->m_StateFillStyle1) {
                second = CheckedIndex(change->m_FillStyle1, m_Shape->m_FillStyles.size());
                m_Edge.m_Flags |= Fla::CEdge::StylesApply;
            }
            // Movie move targets are absolute. The difference from the current pen is added to the
            // pending offset, so two moves in a row add up. For example, a pen at (10,0) moving to
            // (30,5) adds (20,5).
            if (change->m_StateMoveTo) {
                m_MoveX += change->m_MoveDeltaX - m_PenX;
                m_MoveY += change->m_MoveDeltaY - m_PenY;
                m_PenX = change->m_MoveDeltaX;
                m_PenY = change->m_MoveDeltaY;
            }
        }
    }
    // Also trims the last shape, which no new-styles record closed.
    FinishShape();
}

void CShapeMigrator::FinishShape()
{
    // Glyphs and shapes come by the thousand in some movies: each keeps no more room
    // than its edges take.
    m_Shape->m_Edges.shrink_to_fit();
}

void CShapeMigrator::StoreEdge()
{
    // The edge carries the move since the previous edge, which is then cleared, so only the first
    // edge after a move holds a non-zero move.
    m_Edge.m_MoveX = Clamp32(m_MoveX);
    m_Edge.m_MoveY = Clamp32(m_MoveY);
    m_MoveX = 0;
    m_MoveY = 0;
    m_Shape->m_Edges.push_back(m_Edge);
}

void CShapeMigrator::NewObjectShape()
{
    auto object = std::make_unique<Fla::CPicShape>();
    m_Shape = &object->m_Shape;
    m_Frame->m_Placements.Add(std::move(object));
    // Each new shape's coordinates start at the origin, so its first absolute move target becomes
    // its first move offset.
    m_PenX = m_PenY = 0;
    m_MoveX = m_MoveY = 0;
}

void CShapeMigrator::NewLayerShape()
{
    m_Shape = &AddSublayer()->m_Shape;
    m_PenX = m_PenY = 0;
    m_MoveX = m_MoveY = 0;
}

Fla::CPicFrame* CShapeMigrator::AddSublayer()
{
    // The index is the count before adding. For example, two existing layers and the name "L" give
    // a new layer named "L 2".
    const std::size_t index = m_Layers->GetSize();
    Fla::CPicLayer* layer = m_Layers->Add();
    layer->m_Name = m_LayerName + " " + std::to_string(index);
    return layer->GetFirstFrame();
}

namespace {

// Follows the outline for the winding test.
class CPeak {
public:
    struct End {
        bool set = false;
        std::int64_t y = 0;        // at the leftmost point
        std::int64_t otherX = 0;   // the other end of the segment
        std::int64_t otherY = 0;
        bool fill1 = false;
    };

    void Segment(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
    {
        // Vertical segments cannot hold a strict leftmost point, and a segment with both fills or
        // with neither is not an edge of a filled area, so neither is tracked.
        if (x1 == x2 || (m_Fill0 != 0) == (m_Fill1 != 0))
            return;
        // The outgoing end is the segment that starts at the leftmost x seen so far. The incoming
        // end is the one that ends there, and ties at the same x go by its y and fill side. For
        // example, (0,0)→(10,5) then (10,5)→(0,10), with only fill 1 set, give an outgoing end at
        // y 0 and an incoming end at y 10, with the minimum at 0.
        if (!m_HasMin || x1 <= m_Min) {
            m_Outgoing = {true, y1, x2, y2, m_Fill1 != 0};
            m_Min = x1;
            m_HasMin = true;
        }
        bool take = x2 < m_Min;
        if (x2 == m_Min)
            take = !m_Incoming.set || (!m_Incoming.fill1 && y2 > m_Incoming.y) || (m_Incoming.fill1 && y2 < m_Incoming.y);
        if (take) {
            m_Incoming = {true, y2, x1, y1, m_Fill1 != 0};
            m_Min = x2;
        }
    }

    bool Result() const
    {
        // Without both ends, or with collinear ends (t of 0), the fills keep their sides.
        if (!m_Incoming.set || !m_Outgoing.set)
            return true;
        using Wide = __int128;
        const Wide t = Wide(m_Min - m_Incoming.otherX) * Wide(m_Outgoing.otherY - m_Incoming.y) -
                       Wide(m_Outgoing.otherX - m_Min) * Wide(m_Outgoing.y - m_Incoming.otherY);
        if (t == 0)
            return true;
        if (t > 0)
            return m_Incoming.fill1 || m_Outgoing.fill1;
        return !m_Incoming.fill1 || m_Outgoing.fill1;
    }

    std::int64_t m_X = 0;
    std::int64_t m_Y = 0;
    std::uint32_t m_Fill0 = 0;
    std::uint32_t m_Fill1 = 0;

private:
    bool m_HasMin = false;
    std::int64_t m_Min = 0;
    End m_Incoming;
    End m_Outgoing;
};

} // namespace

bool CheckRoundDirection(const CShapeItem* shape)
{
    CPeak peak;
    // The pen is followed with the same absolute moves as DecodeShape. Each curve counts as its
    // two control-polygon segments, and fill indexes are taken as written, unchecked.
    for (int i = 0; shape && i < shape->GetSize(); ++i) {
        const CSWFItem* record = shape->GetItem(i);
        if (const auto* line = dyn_cast<const CStraightedEdgeRecordItem>(record)) {
            const std::int64_t x = peak.m_X + line->m_DeltaX;
            const std::int64_t y = peak.m_Y + line->m_DeltaY;
            peak.Segment(peak.m_X, peak.m_Y, x, y);
            peak.m_X = x;
            peak.m_Y = y;
        } else if (const auto* curve = dyn_cast<const CCurvedEdgeRecordItem>(record)) {
            const std::int64_t cx = peak.m_X + curve->m_ControlDeltaX;
            const std::int64_t cy = peak.m_Y + curve->m_ControlDeltaY;
            const std::int64_t ax = cx + curve->m_AnchorDeltaX;
            const std::int64_t ay = cy + curve->m_AnchorDeltaY;
            peak.Segment(peak.m_X, peak.m_Y, cx, cy);
            peak.Segment(cx, cy, ax, ay);
            peak.m_X = ax;
            peak.m_Y = ay;
        } else if (const auto* change = dyn_cast<const CStyleChangeRecordItem>(record)) {
            if (change->m_StateMoveTo) {
                peak.m_X = change->m_MoveDeltaX;
                peak.m_Y = change->m_MoveDeltaY;
            }
            if (change->m_StateFillStyle0)
                peak.m_Fill0 = change->m_FillStyle0;
            if (change->m_StateFillStyle1)
                peak.m_Fill1 = change->m_FillStyle1;
        }
    }
    return peak.Result();
}

} // namespace Tavro
