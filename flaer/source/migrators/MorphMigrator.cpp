/*
 * Converts a morph shape definition into the start and end drawings of a shape tween. Migrate
 * builds a short-lived migrator whose constructor takes the outline origin from the first
 * placement. MigrateImpl then walks the start and end edge lists in lockstep, handing style-change
 * records to ApplyStyleChange and each pair of edges to Edge. Each change of styles opens a fresh
 * pair of shapes through CreateNewShapes, which copies the whole fill and line style tables into
 * both shapes. The pen positions, pending moves and current style indexes are state shared by
 * these calls, and shapes are always added to both frames together.
 */
#include "migrators/MorphMigrator.h"

#include "base/Interface.h"
#include "context/Conversion.h"
#include "log/LogStrings.h"
#include "migrators/Records.h"
#include "migrators/ShapeMigrator.h"
#include "model/Scene.h"
#include "movie/ValueItems.h"
#include "placement/PicShape.h"
#include "shapes/MorphShapes.h"
#include "shapes/Shapes.h"
#include "timeline/PicFrame.h"

#include <algorithm>
#include <limits>

namespace Tavro {

namespace {

// Warning text handed to Checked; m_WarnedIndex limits it to one warning per morph.
constexpr char kStyleIndexOutOfRange[] =
    "A morph shape uses a fill or line style it does not define; the edges that use it are drawn without it.";

// Casts only when the class id matches exactly, so a null object, or one of any other class
// including a derived one, gives null.
template <class T>
const T* As(const CSWFObject* object, int classId)
{
    return object && object->GetClassID() == classId ? static_cast<const T*>(object) : nullptr;
}

// Move offsets are summed in 64 bits and saturated here to fit the 32-bit edge fields, e.g.
// 3000000000 becomes 2147483647.
std::int32_t Clamp32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

// True only for a straight edge record with both deltas zero; a curve never counts, even when all
// its deltas are zero.
bool IsZeroStraightEdge(const CSWFItem* record)
{
    const auto* line = As<CStraightedEdgeRecordItem>(record, ID_CStraightedEdgeRecordItem);
    return line && line->m_DeltaX == 0 && line->m_DeltaY == 0;
}

// Fills the gradient matrices and colour stops of both ends from one morph gradient. Each record
// yields one stop per end, and records of any other class are skipped on both ends, so the two
// stop lists always have the same length. A missing matrix or colour leaves that end's default.
void DistillMorphGradient(Fla::CFillStyle& start, Fla::CFillStyle& end, const CMorphFillGradientItem& payload)
{
    if (payload.m_StartGradientMatrix)
        DistillMatrix(&start.m_Matrix, payload.m_StartGradientMatrix.get());
    if (payload.m_EndGradientMatrix)
        DistillMatrix(&end.m_Matrix, payload.m_EndGradientMatrix.get());
    const CMorphGradientItem* gradient = payload.m_Gradient.get();
    if (!gradient)
        return;
    // The spread and interpolation modes hold for both ends of the tween.
    start.m_SpreadMode = end.m_SpreadMode = gradient->m_SpreadMode;
    start.m_InterpolationMode = end.m_InterpolationMode = gradient->m_InterpolationMode;
    for (int i = 0; i < gradient->GetSize(); ++i) {
        const auto* record = As<CMorphGradRecordItem>(gradient->GetItem(i), ID_CMorphGradRecordItem);
        if (!record)
            continue;
        Fla::CGradientItem first;
        Fla::CGradientItem last;
        first.m_Ratio = record->m_StartRatio;
        last.m_Ratio = record->m_EndRatio;
        if (record->m_StartColor)
            DistillColor(&first.m_Color, record->m_StartColor.get());
        if (record->m_EndColor)
            DistillColor(&last.m_Color, record->m_EndColor.get());
        start.m_Gradient.push_back(first);
        end.m_Gradient.push_back(last);
    }
}

} // namespace

// Both pens start at the origin, so the first move of each outline is measured from the
// placement's translation; with no first placement or no matrix the origin stays at 0,0.
CMorphMigrator::CMorphMigrator(CConversion* conversion, Places places) : m_Conversion(conversion)
{
    if (places.first && places.first->m_Matrix) {
        m_OriginX = places.first->m_Matrix->m_TranslateX;
        m_OriginY = places.first->m_Matrix->m_TranslateY;
    }
    m_PenX.fill(m_OriginX);
    m_PenY.fill(m_OriginY);
}

void CMorphMigrator::Migrate(CConversion* conversion, const CDefineMorphShapeTag* tag, Frames frames, Places places)
{
    // Built on the stack and dropped after one morph, so no pen, style or shape state carries over
    // to the next morph.
    CMorphMigrator migrator(conversion, places);
    migrator.MigrateImpl(tag, frames);
}

void CMorphMigrator::MigrateImpl(const CDefineMorphShapeTag* tag, Frames frames)
{
    const CShapeItem* start = tag->m_StartEdges.get();
    const CShapeItem* end = tag->m_EndEdges.get();
    if (!start || !end)
        return;
    // The fills go on the sides the shape migration gives them: the authoring tool's
    // own shape tweens hold the fill of a clockwise outline on the same side as its
    // plain drawings, although the movie's morph names it from the other side.
    m_KeepSides = CheckRoundDirection(start);
    // Only the second morph tag form is taken to carry the extended line style items read in
    // DistillLineStyles.
    m_LineStyles2 = tag->GetClassID() == ID_CDefineMorphShape2Tag;
    // The counts bound the indexes that Checked accepts; a missing table gives 0, so any nonzero
    // index into it is out of range.
    m_FillCount = tag->m_MorphFillStyles ? static_cast<std::size_t>(tag->m_MorphFillStyles->GetSize()) : 0;
    m_LineCount = tag->m_MorphLineStyles ? static_cast<std::size_t>(tag->m_MorphLineStyles->GetSize()) : 0;

    const auto isStyleChange = [](const CSWFItem* record) { return record->GetClassID() == ID_CStyleChangeRecordItem; };
    // i and j walk the start and end records separately because each outline may hold a different
    // number of style-change records between its edges.
    int i = 0;
    int j = 0;
    for (;;) {
        for (; i < start->GetSize() && isStyleChange(start->GetItem(i)); ++i)
            ApplyStyleChange(start->GetItem(i), 0);
        for (; j < end->GetSize() && isStyleChange(end->GetItem(j)); ++j)
            ApplyStyleChange(end->GetItem(j), 1);
        // The walk ends as soon as either outline has no edge left; any surplus edges of the
        // longer one are dropped.
        if (i >= start->GetSize() || j >= end->GetSize())
            return;
        const CSWFItem* first = start->GetItem(i++);
        const CSWFItem* last = end->GetItem(j++);
        // A pair of edges of no length is left out together: dropping one side only
        // would pair every later edge with the wrong one.
        if (IsZeroStraightEdge(first) && IsZeroStraightEdge(last))
            continue;
        // A change of styles drops the current shapes, so the next pair is created fresh with the
        // styles applied on its first edge.
        if (m_StylesChanged)
            m_Shape = {};
        if (!m_Shape[0])
            CreateNewShapes(tag, frames);
        Edge(first, 0);
        Edge(last, 1);
        // Cleared after the pair, so only the first edges after a change carry the style indexes.
        m_StylesChanged = false;
    }
}

// Passes the warned flag by reference, so the first out-of-range index of the morph warns and
// later ones stay quiet.
std::uint16_t CMorphMigrator::Checked(std::uint32_t index, std::size_t count)
{
    return CheckedStyleIndex(*m_Conversion, index, count, m_WarnedIndex, kStyleIndexOutOfRange);
}

// Only the start outline's style changes set styles; the end outline's records are read for their
// moves alone, since both drawings of a pair share one set of indexes.
void CMorphMigrator::ApplyStyleChange(const CSWFItem* record, int side)
{
    const auto* change = static_cast<const CStyleChangeRecordItem*>(record);
    if (side == 0) {
        // Marks a change only when an index really differs, so a record that repeats the current
        // styles does not split the shape.
        const auto take = [this](std::uint16_t& current, std::uint16_t value) {
            if (value != current)
                m_StylesChanged = true;
            current = value;
        };
        if (change->m_StateLineStyle)
            take(m_LineStyle, Checked(change->m_LineStyle, m_LineCount));
        if (change->m_StateFillStyle0)
            take(m_FillStyle0, Checked(change->m_FillStyle0, m_FillCount));
        if (change->m_StateFillStyle1)
            take(m_FillStyle1, Checked(change->m_FillStyle1, m_FillCount));
    }
    if (change->m_StateMoveTo) {
        // Moves are from the outline's origin, which the placement's translation shifts.
        const std::int64_t x = m_OriginX + change->m_MoveDeltaX;
        const std::int64_t y = m_OriginY + change->m_MoveDeltaY;
        m_MovePending[side] = true;
        // The move is stored relative to the pen and added to whatever is pending, so several
        // moves before one edge sum up: with the pen at 100,0, the origin at 0,0 and a move to
        // 40,20, 60 is subtracted from the pending x and 20 is added to the pending y.
        m_MoveX[side] += x - m_PenX[side];
        m_MoveY[side] += y - m_PenY[side];
        m_PenX[side] = x;
        m_PenY[side] = y;
    }
}

// Builds one edge of the drawing for `side` from a straight or curved record and advances that
// side's pen; any other record adds nothing.
void CMorphMigrator::Edge(const CSWFItem* record, int side)
{
    Fla::CEdge edge;
    if (const auto* line = As<CStraightedEdgeRecordItem>(record, ID_CStraightedEdgeRecordItem)) {
        edge.m_AnchorDx = line->m_DeltaX;
        edge.m_AnchorDy = line->m_DeltaY;
        m_PenX[side] += line->m_DeltaX;
        m_PenY[side] += line->m_DeltaY;
    } else if (const auto* curve = As<CCurvedEdgeRecordItem>(record, ID_CCurvedEdgeRecordItem)) {
        edge.m_ControlDx = curve->m_ControlDeltaX;
        edge.m_ControlDy = curve->m_ControlDeltaY;
        edge.m_AnchorDx = curve->m_AnchorDeltaX;
        edge.m_AnchorDy = curve->m_AnchorDeltaY;
        // Both curve deltas are relative steps, the control from the pen and the anchor from the
        // control, so the pen ends at their sum; widening to 64 bits keeps large deltas from
        // overflowing.
        m_PenX[side] += std::int64_t{curve->m_ControlDeltaX} + curve->m_AnchorDeltaX;
        m_PenY[side] += std::int64_t{curve->m_ControlDeltaY} + curve->m_AnchorDeltaY;
    } else {
        return;
    }
    // The pending move goes onto this edge and the sum restarts at zero, so later moves are
    // measured from the pen's new place.
    if (m_MovePending[side]) {
        edge.m_MoveX = Clamp32(m_MoveX[side]);
        edge.m_MoveY = Clamp32(m_MoveY[side]);
        m_MoveX[side] = 0;
        m_MoveY[side] = 0;
    }
    if (m_StylesChanged) {
        edge.m_Flags |= Fla::CEdge::StylesApply;
        edge.m_LineStyle = m_LineStyle;
        // When m_KeepSides is false the two fill indexes trade places, putting each fill on the
        // side the shape migration uses.
        edge.m_FillStyle0 = m_KeepSides ? m_FillStyle0 : m_FillStyle1;
        edge.m_FillStyle1 = m_KeepSides ? m_FillStyle1 : m_FillStyle0;
    }
    // m_Shape[side] must already exist; MigrateImpl creates the pair before the first Edge call.
    m_Shape[side]->m_Edges.push_back(edge);
}

// Adds one new shape placement to each frame and keeps pointers to their shapes, while the frames'
// placement lists own the objects.
void CMorphMigrator::CreateNewShapes(const CDefineMorphShapeTag* tag, Frames frames)
{
    const std::array<Fla::CPicFrame*, 2> targets = {frames.first, frames.second};
    for (int side = 0; side < 2; ++side) {
        auto object = std::make_unique<Fla::CPicShape>();
        m_Shape[side] = &object->m_Shape;
        targets[side]->m_Placements.Add(std::move(object));
    }
    // Every new pair gets the full tables, so each style index of the morph stays valid in each
    // shape.
    DistillLineStyles(tag);
    DistillFillStyles(tag);
    // Forces the current style indexes onto the first edge of the new pair.
    m_StylesChanged = true;
    for (int side = 0; side < 2; ++side) {
        // The first edge of a new shape moves to the pen's absolute position, origin included,
        // because the new shape starts from zero; a move record applied just before has already
        // updated the pen.
        m_MovePending[side] = true;
        m_MoveX[side] = m_PenX[side];
        m_MoveY[side] = m_PenY[side];
    }
}

// Converts one morph fill into its start and end fill styles, both of the morph's kind, and asks
// the enquirer about the document version for the kinds that depend on it.
std::pair<Fla::CFillStyle, Fla::CFillStyle> CMorphMigrator::DistillFillStyle(const CMorphFillStyleItem* item)
{
    Fla::CFillStyle start(item->m_FillStyleType);
    Fla::CFillStyle end(item->m_FillStyleType);
    const CSWFItem* payload = item->m_FillStyleObject.get();
    VersionEnquirer& enquirer = m_Conversion->GetEnquirer();
    switch (item->m_FillStyleType) {
    case Fla::kSolidFill:
        if (const auto* colors = As<CMorphColorItem>(payload, ID_CMorphColorItem)) {
            if (colors->m_StartColor)
                DistillColor(&start.m_Color, colors->m_StartColor.get());
            if (colors->m_EndColor)
                DistillColor(&end.m_Color, colors->m_EndColor.get());
        }
        return {start, end};
    case Fla::kLinearGradientFill:
    case Fla::kRadialGradientFill:
    case Fla::kFocalRadialGradientFill:
    {
        // dynamic_cast accepts the focal gradient payload as well as the plain one.
        const auto* gradient = dynamic_cast<const CMorphFillGradientItem*>(payload);
        if (gradient)
            DistillMorphGradient(start, end, *gradient);
        // A focal gradient keeps its kind only with a focal payload and Version3 confirmed;
        // otherwise both ends fall back to radial and no focal point is set.
        if (start.m_Kind == Fla::kFocalRadialGradientFill) {
            const auto* focal = gradient ? As<CMorphFocalGradientItem>(gradient->m_Gradient.get(), ID_CMorphFocalGradientItem)
                                         : nullptr;
            if (focal && enquirer.ConfirmImpl(Fla::CStream::Version3)) {
                start.m_FocalPoint = focal->m_StartFocalPoint.ToDouble();
                end.m_FocalPoint = focal->m_EndFocalPoint.ToDouble();
            } else {
                start.m_Kind = end.m_Kind = Fla::kRadialGradientFill;
            }
        }
        return {start, end};
    }
    case Fla::kRepeatingHardBitmapFill:
    case Fla::kClippedHardBitmapFill:
        // Without Version2 confirmed, the bit of value 2 is cleared from both kinds before the
        // shared bitmap handling below.
        if (!enquirer.ConfirmImpl(Fla::CStream::Version2)) {
            start.m_Kind &= ~Fla::FillStyleKind{2};
            end.m_Kind &= ~Fla::FillStyleKind{2};
        }
        [[fallthrough]];
    case Fla::kRepeatingBitmapFill:
    case Fla::kClippedBitmapFill:
        if (const auto* bitmap = dynamic_cast<const CMorphFillBitMapItem*>(payload)) {
            // Both ends share one bitmap item; only their matrices differ.
            start.m_Bitmap = end.m_Bitmap = m_Conversion->MigrateImage(bitmap->m_BitmapId);
            if (bitmap->m_StartBitmapMatrix)
                DistillMatrix(&start.m_Matrix, bitmap->m_StartBitmapMatrix.get());
            if (bitmap->m_EndBitmapMatrix)
                DistillMatrix(&end.m_Matrix, bitmap->m_EndBitmapMatrix.get());
        }
        return {start, end};
    // An unknown kind still yields a pair of default styles, so the caller keeps the positions of
    // the styles after it.
    default:
        m_Conversion->GetInterface()->SendWarning(LogStrings::strFillStyleNotSupported);
        return {Fla::CFillStyle(), Fla::CFillStyle()};
    }
}

// Adds one start and one end line style per morph line item to both current shapes. The end style
// is a copy of the start with width, colour and fill replaced, so the stroke settings, and the
// colour when the end has none, carry over from the start.
void CMorphMigrator::DistillLineStyles(const CDefineMorphShapeTag* tag)
{
    const CMorphLineStylesItem* lines = tag->m_MorphLineStyles.get();
    for (int i = 0; lines && i < lines->GetSize(); ++i) {
        const auto* item = dynamic_cast<const CMorphLineStyleItem*>(lines->GetItem(i));
        if (!item) {
            // Keeps the indexes of the lines after it.
            m_Shape[0]->m_LineStyles.emplace_back();
            m_Shape[1]->m_LineStyles.emplace_back();
            continue;
        }
        // Extended stroke data and a line fill are read only from the second tag form's items.
        const auto* second = m_LineStyles2 ? As<CMorphLineStyle2Item>(item, ID_CMorphLineStyle2Item) : nullptr;
        std::pair<Fla::CFillStyle, Fla::CFillStyle> fill;
        const bool hasFill = second && second->m_HasFillFlag && second->m_FillType;
        Fla::CLineStyle line;
        line.m_Width = item->m_StartWidth;
        if (item->m_StartColor)
            DistillColor(&line.m_Color, item->m_StartColor.get());
        if (second) {
            DistillStroke(line, *second, m_Conversion->GetInterface());
            if (hasFill) {
                fill = DistillFillStyle(second->m_FillType.get());
                line.m_Fill = fill.first;
            }
        }
        m_Shape[0]->m_LineStyles.push_back(line);
        line.m_Width = item->m_EndWidth;
        if (item->m_EndColor)
            DistillColor(&line.m_Color, item->m_EndColor.get());
        if (hasFill)
            line.m_Fill = fill.second;
        m_Shape[1]->m_LineStyles.push_back(line);
    }
}

void CMorphMigrator::DistillFillStyles(const CDefineMorphShapeTag* tag)
{
    const CMorphFillStylesItem* fills = tag->m_MorphFillStyles.get();
    for (int i = 0; fills && i < fills->GetSize(); ++i) {
        const auto* item = As<CMorphFillStyleItem>(fills->GetItem(i), ID_CMorphFillStyleItem);
        // A missing or foreign item becomes a default pair, keeping the later fill indexes
        // aligned.
        auto [start, end] = item ? DistillFillStyle(item) : std::pair{Fla::CFillStyle(), Fla::CFillStyle()};
        m_Shape[0]->m_FillStyles.push_back(std::move(start));
        m_Shape[1]->m_FillStyles.push_back(std::move(end));
    }
}

} // namespace Tavro
