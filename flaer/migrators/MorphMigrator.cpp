/*
 * Converts one morph shape into the drawings of a shape tween, one drawing per frame given, each
 * drawn at its own ratio of the morph. Migrate builds a migrator that MigrateImpl drives.
 * MigrateImpl walks the start and end edge lists side by side, applies style changes as they come,
 * and hands each pair of edges to Edge, which mixes their points at each ratio. Whenever the start
 * outline switches to a different style, CreateNewShapes places fresh drawings and fills their
 * style lists with each style's two ends mixed. Pens are kept for both outlines in movie
 * coordinates and for both drawings apart.
 */
#include "flaer/migrators/MorphMigrator.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/movie/ValueItems.h"
#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCoreBase/base/Interface.h"
#include "fla/placement/PicShape.h"
#include "fla/timeline/PicFrame.h"
#include "flaer/context/Conversion.h"
#include "flaer/log/LogStrings.h"
#include "flaer/migrators/ImageMigrator.h"
#include "flaer/migrators/Records.h"
#include "flaer/migrators/ShapeMigrator.h"
#include "flaer/model/Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tavro {

namespace {

// The text Checked passes to CheckedStyleIndex for an index past the end of the morph's style
// lists.
constexpr char kStyleIndexOutOfRange[] =
    "A morph shape uses a fill or line style it does not define; the edges that use it are drawn without it.";

// Saturates instead of wrapping: 3000000000 becomes 2147483647 and -3000000000 becomes
// -2147483648.
std::int32_t Clamp32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

// True only for a straight edge with both deltas 0; a curved edge never counts, whatever its
// deltas.
bool IsZeroStraightEdge(const CSWFItem* record)
{
    const auto* line = dyn_cast<const CStraightedEdgeRecordItem>(record);
    return line && line->m_DeltaX == 0 && line->m_DeltaY == 0;
}

// Matrices, colours and ratios go to their own end. Both ends get a stop in the same iteration, so
// their gradient lists grow by the same count and the i-th stop of one pairs with the i-th of the
// other, which Mix relies on.
void DistillMorphGradient(Fla::CFillStyle& start, Fla::CFillStyle& end, const CMorphFillGradientItem& payload)
{
    // A missing matrix leaves that end's matrix as constructed.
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
        const auto* record = dyn_cast<const CMorphGradRecordItem>(gradient->GetItem(i));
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

// The value `ratio` of the way from `a` to `b`: exactly `a` at the start ratio and
// exactly `b` at the end ratio, as the player interpolates a morph.
double Share(std::uint16_t ratio)
{
    // Example: ratio 0x8000 gives 32768/65535, about 0.500008; 0 gives 0.0 and 0xFFFF gives 1.0,
    // so both ends are reached exactly.
    return ratio / double{CMorphMigrator::kEndRatio};
}

// Only the distance moved is rounded, so the result stays between a and b: a=0, b=101 at ratio
// 0x8000 gives 0 + llround(50.5008) = 51.
std::int64_t Mix(std::int64_t a, std::int64_t b, std::uint16_t ratio)
{
    return a + std::llround(static_cast<double>(b - a) * Share(ratio));
}

double Mix(double a, double b, std::uint16_t ratio)
{
    return a + (b - a) * Share(ratio);
}

// The mix stays between a and b, so the narrowing cast cannot wrap: 0 to 255 at ratio 0x8000 gives
// llround(127.502) = 128.
std::uint8_t MixByte(std::uint8_t a, std::uint8_t b, std::uint16_t ratio)
{
    return static_cast<std::uint8_t>(Mix(std::int64_t{a}, std::int64_t{b}, ratio));
}

Fla::CColor Mix(const Fla::CColor& a, const Fla::CColor& b, std::uint16_t ratio)
{
    return {MixByte(a.m_Red, b.m_Red, ratio), MixByte(a.m_Green, b.m_Green, ratio), MixByte(a.m_Blue, b.m_Blue, ratio),
            MixByte(a.m_Alpha, b.m_Alpha, ratio)};
}

// Mixes only the numeric parts; kind, bitmap, spread and interpolation come from a alone.
Fla::CFillStyle Mix(const Fla::CFillStyle& a, const Fla::CFillStyle& b, std::uint16_t ratio)
{
    // At a keyframe ratio the exact end style is returned, not a rounded mix.
    if (ratio == CMorphMigrator::kStartRatio)
        return a;
    if (ratio == CMorphMigrator::kEndRatio)
        return b;
    Fla::CFillStyle mixed = a;
    mixed.m_Color = Mix(a.m_Color, b.m_Color, ratio);
    mixed.m_Matrix.m_ScaleX = Mix(a.m_Matrix.m_ScaleX, b.m_Matrix.m_ScaleX, ratio);
    mixed.m_Matrix.m_ScaleY = Mix(a.m_Matrix.m_ScaleY, b.m_Matrix.m_ScaleY, ratio);
    mixed.m_Matrix.m_RotateSkew0 = Mix(a.m_Matrix.m_RotateSkew0, b.m_Matrix.m_RotateSkew0, ratio);
    mixed.m_Matrix.m_RotateSkew1 = Mix(a.m_Matrix.m_RotateSkew1, b.m_Matrix.m_RotateSkew1, ratio);
    mixed.m_Matrix.m_TranslateX = Clamp32(Mix(std::int64_t{a.m_Matrix.m_TranslateX}, b.m_Matrix.m_TranslateX, ratio));
    mixed.m_Matrix.m_TranslateY = Clamp32(Mix(std::int64_t{a.m_Matrix.m_TranslateY}, b.m_Matrix.m_TranslateY, ratio));
    // Only stops both styles have are mixed; extra stops of a stay as they are, and extra stops of
    // b are ignored.
    for (std::size_t i = 0; i < mixed.m_Gradient.size() && i < b.m_Gradient.size(); ++i) {
        mixed.m_Gradient[i].m_Ratio = MixByte(a.m_Gradient[i].m_Ratio, b.m_Gradient[i].m_Ratio, ratio);
        mixed.m_Gradient[i].m_Color = Mix(a.m_Gradient[i].m_Color, b.m_Gradient[i].m_Color, ratio);
    }
    mixed.m_FocalPoint = Mix(a.m_FocalPoint, b.m_FocalPoint, ratio);
    return mixed;
}

Fla::CLineStyle Mix(const Fla::CLineStyle& a, const Fla::CLineStyle& b, std::uint16_t ratio)
{
    if (ratio == CMorphMigrator::kStartRatio)
        return a;
    if (ratio == CMorphMigrator::kEndRatio)
        return b;
    Fla::CLineStyle mixed = a;
    mixed.m_Color = Mix(a.m_Color, b.m_Color, ratio);
    // The mixed width lies between the two widths, so it fits back into 16 bits.
    mixed.m_Width = static_cast<std::uint16_t>(Mix(std::int64_t{a.m_Width}, std::int64_t{b.m_Width}, ratio));
    mixed.m_Fill = Mix(a.m_Fill, b.m_Fill, ratio);
    return mixed;
}

} // namespace

// The pens start at the first placement's translation, or at 0,0 when it has no matrix or is null;
// the second placement is not read.
CMorphMigrator::CMorphMigrator(CConversion* conversion, Places places, Ratios ratios)
    : m_Conversion(conversion), m_Ratio{ratios.first, ratios.second}
{
    if (places.first && places.first->m_Matrix) {
        m_Origin.x = places.first->m_Matrix->m_TranslateX;
        m_Origin.y = places.first->m_Matrix->m_TranslateY;
    }
    m_Source.fill(m_Origin);
}

void CMorphMigrator::Migrate(CConversion* conversion, const CDefineMorphShapeTag* tag, Frames frames, Places places,
                             Ratios ratios)
{
    CMorphMigrator migrator(conversion, places, ratios);
    migrator.MigrateImpl(tag, frames);
}

void CMorphMigrator::MigrateImpl(const CDefineMorphShapeTag* tag, Frames frames)
{
    // A morph lacking either edge list draws nothing and places no drawing in either frame.
    const CShapeItem* start = tag->m_StartEdges.get();
    const CShapeItem* end = tag->m_EndEdges.get();
    if (!start || !end)
        return;
    // The fills go on the sides the shape migration gives them: the authoring tool's
    // own shape tweens hold the fill of a clockwise outline on the same side as its
    // plain drawings, although the movie's morph names it from the other side.
    m_KeepSides = CheckRoundDirection(start);
    // Strokes and line fills are read in DistillLineStyles only when this is set.
    m_LineStyles2 = tag->GetClassID() == ID_CDefineMorphShape2Tag;
    // Checked rejects indexes at or past these counts; a missing list counts 0.
    m_FillCount = tag->m_MorphFillStyles ? static_cast<std::size_t>(tag->m_MorphFillStyles->GetSize()) : 0;
    m_LineCount = tag->m_MorphLineStyles ? static_cast<std::size_t>(tag->m_MorphLineStyles->GetSize()) : 0;

    const auto isStyleChange = [](const CSWFItem* record) { return record->GetClassID() == ID_CStyleChangeRecordItem; };
    int i = 0;
    int j = 0;
    // Each pass consumes the style changes on both sides, then pairs one drawing record from each.
    // The walk ends as soon as either side runs out, so surplus edges of the longer outline are
    // dropped.
    for (;;) {
        for (; i < start->GetSize() && isStyleChange(start->GetItem(i)); ++i)
            ApplyStyleChange(start->GetItem(i), 0);
        for (; j < end->GetSize() && isStyleChange(end->GetItem(j)); ++j)
            ApplyStyleChange(end->GetItem(j), 1);
        if (i >= start->GetSize() || j >= end->GetSize())
            return;
        const CSWFItem* first = start->GetItem(i++);
        const CSWFItem* last = end->GetItem(j++);
        // A pair of edges of no length is left out together: dropping one side only
        // would pair every later edge with the wrong one.
        if (IsZeroStraightEdge(first) && IsZeroStraightEdge(last))
            continue;
        // Each new style gets fresh drawings, so a drawing's styles are set once, on its first
        // edge.
        if (m_StylesChanged)
            m_ShapesMade = false;
        // The first drawn pair also creates the drawings; a morph with only style changes and
        // zero-length pairs places none.
        if (!m_ShapesMade)
            CreateNewShapes(tag, frames);
        Edge(first, last);
        // Cleared after the edge so only the first edge after a change carries the StylesApply
        // flag.
        m_StylesChanged = false;
    }
}

std::uint16_t CMorphMigrator::Checked(std::uint32_t index, std::size_t count)
{
    return CheckedStyleIndex(*m_Conversion, index, count, m_WarnedIndex, kStyleIndexOutOfRange);
}

// Only the start outline sets style indexes; the end outline's style changes only move its pen, so
// both outlines are drawn with the start's styles.
void CMorphMigrator::ApplyStyleChange(const CSWFItem* record, int side)
{
    // MigrateImpl calls this only after matching the class ID of a style-change record, so the
    // static cast holds.
    const auto* change = static_cast<const CStyleChangeRecordItem*>(record);
    if (side == 0) {
        // A change counts only when the index differs, so restating the current style starts no
        // new drawing.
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
    // A move sets the pen absolutely rather than adding to it: with origin (200,100), a move of
    // (30,-40) puts the pen at (230,60).
    if (change->m_StateMoveTo) {
        // Moves are from the outline's origin, which the placement's translation shifts.
        m_Source[side].x = m_Origin.x + change->m_MoveDeltaX;
        m_Source[side].y = m_Origin.y + change->m_MoveDeltaY;
    }
}

void CMorphMigrator::Edge(const CSWFItem* first, const CSWFItem* last)
{
    // Where each outline's edge bends and ends; a straight edge bends at its middle,
    // where the player takes it for a curve when the other outline has one.
    std::array<Point, 2> control{};
    std::array<Point, 2> anchor{};
    std::array<bool, 2> curved{};
    const std::array<const CSWFItem*, 2> records = {first, last};
    for (int side = 0; side < 2; ++side) {
        const Point pen = m_Source[side];
        // Example: pen (100,0) and a straight delta (50,-31) give anchor (150,-31) and control
        // (125,-15), the halved delta truncating toward zero.
        if (const auto* line = dyn_cast<const CStraightedEdgeRecordItem>(records[side])) {
            anchor[side] = {pen.x + line->m_DeltaX, pen.y + line->m_DeltaY};
            control[side] = {pen.x + line->m_DeltaX / 2, pen.y + line->m_DeltaY / 2};
        } else if (const auto* curve = dyn_cast<const CCurvedEdgeRecordItem>(records[side])) {
            control[side] = {pen.x + curve->m_ControlDeltaX, pen.y + curve->m_ControlDeltaY};
            // A curve's anchor delta is measured from its control point, not from the pen.
            anchor[side] = {control[side].x + curve->m_AnchorDeltaX, control[side].y + curve->m_AnchorDeltaY};
            curved[side] = true;
        } else {
            // A record that is neither kind of edge draws nothing for this pair and leaves both
            // pens where they were.
            return;
        }
    }
    for (int k = 0; k < 2; ++k) {
        // A drawing whose frame was null gets no edge, but the outlines' pens still advance below.
        if (!m_Shape[k])
            continue;
        const std::uint16_t ratio = m_Ratio[k];
        const auto mix = [ratio](const std::array<Point, 2>& points) {
            return Point{Mix(points[0].x, points[1].x, ratio), Mix(points[0].y, points[1].y, ratio)};
        };
        Fla::CEdge edge;
        // The drawing's start is the outlines' pens mixed at its ratio; the move from the
        // drawing's own pen bridges any jump a move record made, and is 0 when the last edge ended
        // here.
        const Point start = mix(m_Source);
        edge.m_MoveX = Clamp32(start.x - m_Drawn[k].x);
        edge.m_MoveY = Clamp32(start.y - m_Drawn[k].y);
        const Point end = mix(anchor);
        // At a keyframe ratio the outline drawn there decides; between them a curve on either side
        // wins, bending the straight one at its midpoint. Example: a straight start and a curved
        // end give a straight edge at ratio 0 and a curve at 0x8000.
        const bool curve = ratio == kStartRatio ? curved[0] : ratio == kEndRatio ? curved[1] : curved[0] || curved[1];
        if (curve) {
            const Point bend = mix(control);
            edge.m_ControlDx = Clamp32(bend.x - start.x);
            edge.m_ControlDy = Clamp32(bend.y - start.y);
            edge.m_AnchorDx = Clamp32(end.x - bend.x);
            edge.m_AnchorDy = Clamp32(end.y - bend.y);
        } else {
            edge.m_AnchorDx = Clamp32(end.x - start.x);
            edge.m_AnchorDy = Clamp32(end.y - start.y);
        }
        if (m_StylesChanged) {
            edge.m_Flags |= Fla::CEdge::StylesApply;
            edge.m_LineStyle = m_LineStyle;
            // When CheckRoundDirection did not keep the sides, the two fill indexes trade places
            // on every edge that names them.
            edge.m_FillStyle0 = m_KeepSides ? m_FillStyle0 : m_FillStyle1;
            edge.m_FillStyle1 = m_KeepSides ? m_FillStyle1 : m_FillStyle0;
        }
        m_Shape[k]->m_Edges.push_back(edge);
        // The drawing's pen differs from both outlines' pens, since its points are mixed.
        m_Drawn[k] = end;
    }
    // Both outlines advance together, each to its own anchor.
    m_Source = anchor;
}

// Every drawing gets every style of the morph, in the morph's order, so an index from the start
// outline names the same style in each drawing.
void CMorphMigrator::CreateNewShapes(const CDefineMorphShapeTag* tag, Frames frames)
{
    const std::array<Fla::CPicFrame*, 2> targets = {frames.first, frames.second};
    for (int side = 0; side < 2; ++side) {
        // A null frame leaves its slot null, so Edge and the style distillers skip it.
        m_Shape[side] = nullptr;
        if (!targets[side])
            continue;
        auto object = std::make_unique<Fla::CPicShape>();
        // The pointer is taken before the move, since object is empty afterwards.
        m_Shape[side] = &object->m_Shape;
        targets[side]->m_Placements.Add(std::move(object));
        // A new drawing's first move is from its own origin.
        m_Drawn[side] = {};
    }
    m_ShapesMade = true;
    DistillLineStyles(tag);
    DistillFillStyles(tag);
    // The next edge must carry styles even when no index changed, since a fresh drawing has none
    // set.
    m_StylesChanged = true;
}

// The kind comes from the item and may be lowered below when the enquirer does not confirm a
// feature.
std::pair<Fla::CFillStyle, Fla::CFillStyle> CMorphMigrator::DistillFillStyle(const CMorphFillStyleItem* item)
{
    Fla::CFillStyle start(item->m_FillStyleType);
    Fla::CFillStyle end(item->m_FillStyleType);
    const CSWFItem* payload = item->m_FillStyleObject.get();
    VersionEnquirer& enquirer = m_Conversion->GetEnquirer();
    switch (item->m_FillStyleType) {
    case Fla::kSolidFill:
        if (const auto* colors = dyn_cast<const CMorphColorItem>(payload)) {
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
        const auto* gradient = dyn_cast<const CMorphFillGradientItem>(payload);
        if (gradient)
            DistillMorphGradient(start, end, *gradient);
        // A focal gradient keeps its kind only when the payload is focal and focal gradients are
        // confirmed; otherwise both ends become plain radial gradients without a focal point.
        if (start.m_Kind == Fla::kFocalRadialGradientFill) {
            const auto* focal =
                gradient ? dyn_cast<const CMorphFocalGradientItem>(gradient->m_Gradient.get()) : nullptr;
            if (focal && enquirer.Confirm(Fla::CStream::Version3, VersionFeature::FocalGradients)) {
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
        // Without confirmed hard bitmap fills, both ends clear the kind's bit of value 2, then the
        // bitmap is read as for the other bitmap kinds.
        if (!enquirer.Confirm(Fla::CStream::Version2, VersionFeature::HardBitmapFills)) {
            start.m_Kind &= ~Fla::FillStyleKind{2};
            end.m_Kind &= ~Fla::FillStyleKind{2};
        }
        [[fallthrough]];
    case Fla::kRepeatingBitmapFill:
    case Fla::kClippedBitmapFill:
        if (const auto* bitmap = dyn_cast<const CMorphFillBitMapItem>(payload)) {
            // Both ends share one migrated bitmap; only their matrices differ.
            start.m_Bitmap = end.m_Bitmap = CImageMigrator(m_Conversion).Migrate(bitmap->m_BitmapId);
            if (bitmap->m_StartBitmapMatrix)
                DistillMatrix(&start.m_Matrix, bitmap->m_StartBitmapMatrix.get());
            if (bitmap->m_EndBitmapMatrix)
                DistillMatrix(&end.m_Matrix, bitmap->m_EndBitmapMatrix.get());
        }
        return {start, end};
    // The default pair still takes its place in the lists, so later indexes stay aligned.
    default:
        m_Conversion->GetInterface()->SendWarning(LogStrings::strFillStyleNotSupported);
        return {Fla::CFillStyle(), Fla::CFillStyle()};
    }
}

void CMorphMigrator::DistillLineStyles(const CDefineMorphShapeTag* tag)
{
    const CMorphLineStylesItem* lines = tag->m_MorphLineStyles.get();
    for (int i = 0; lines && i < lines->GetSize(); ++i) {
        const auto* item = dyn_cast<const CMorphLineStyleItem>(lines->GetItem(i));
        if (!item) {
            // Keeps the indexes of the lines after it.
            for (Fla::CShape* shape : m_Shape)
                if (shape)
                    shape->m_LineStyles.emplace_back();
            continue;
        }
        // Strokes and fills are read only for the second tag form; lines of the first form keep
        // just width and colour.
        const auto* second = m_LineStyles2 ? dyn_cast<const CMorphLineStyle2Item>(item) : nullptr;
        std::pair<Fla::CFillStyle, Fla::CFillStyle> fill;
        // A line is filled only when its flag is set and its fill item exists; otherwise it keeps
        // its colour.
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
        // The end starts as a copy, so stroke settings, which have no end value, hold for both
        // ends.
        Fla::CLineStyle endLine = line;
        endLine.m_Width = item->m_EndWidth;
        if (item->m_EndColor)
            DistillColor(&endLine.m_Color, item->m_EndColor.get());
        if (hasFill)
            endLine.m_Fill = fill.second;
        for (int side = 0; side < 2; ++side)
            if (m_Shape[side])
                m_Shape[side]->m_LineStyles.push_back(Mix(line, endLine, m_Ratio[side]));
    }
}

void CMorphMigrator::DistillFillStyles(const CDefineMorphShapeTag* tag)
{
    const CMorphFillStylesItem* fills = tag->m_MorphFillStyles.get();
    for (int i = 0; fills && i < fills->GetSize(); ++i) {
        const auto* item = dyn_cast<const CMorphFillStyleItem>(fills->GetItem(i));
        // An entry that is not a fill style becomes a default pair, keeping the indexes of the
        // fills after it.
        const auto [start, end] = item ? DistillFillStyle(item) : std::pair{Fla::CFillStyle(), Fla::CFillStyle()};
        for (int side = 0; side < 2; ++side)
            if (m_Shape[side])
                m_Shape[side]->m_FillStyles.push_back(Mix(start, end, m_Ratio[side]));
    }
}

} // namespace Tavro
