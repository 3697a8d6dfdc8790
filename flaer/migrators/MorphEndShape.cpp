#include "flaer/migrators/MorphEndShape.h"

#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/shapes/Shapes.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace Tavro {

namespace {

// A style's value, field after field; two styles that draw alike have equal values.
using Value = std::vector<std::int64_t>;

struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
    auto operator<=>(const Point&) const = default;
};

// An edge by where it lies, whichever way it was drawn.
struct Segment {
    Point from;
    Point to;
    bool curved = false;
    Point control;
    auto operator<=>(const Segment&) const = default;
};

// What is drawn along one edge: the fills on either side and the lines over it.
struct Marks {
    std::set<Value> fills;
    std::set<Value> lines;
    bool operator==(const Marks&) const = default;
};

// A picture: every edge that shows, with what it shows.
using Picture = std::map<Segment, Marks>;

// The styles an edge is drawn with; empty for none.
struct Pen {
    std::optional<Value> fill0;
    std::optional<Value> fill1;
    std::optional<Value> line;
};

template <class T>
const T* As(const CSWFObject* object, int classId)
{
    return object && object->GetClassID() == classId ? static_cast<const T*>(object) : nullptr;
}

void AddColor(Value& value, const CColorItem* color)
{
    if (!color) {
        value.insert(value.end(), {-1, -1, -1, -1});
        return;
    }
    value.insert(value.end(), {color->m_Red, color->m_Green, color->m_Blue, color->m_Alpha});
}

void AddMatrix(Value& value, const MatrixFields* matrix)
{
    const MatrixFields fields = matrix ? *matrix : MatrixFields();
    value.insert(value.end(), {fields.m_ScaleX.GetRaw(), fields.m_ScaleY.GetRaw(), fields.m_RotateSkew0.GetRaw(),
                               fields.m_RotateSkew1.GetRaw(), fields.m_TranslateX, fields.m_TranslateY});
}

bool IsGradient(std::uint8_t type)
{
    return type == 0x10 || type == 0x12 || type == 0x13;
}

bool IsBitmap(std::uint8_t type)
{
    return type >= 0x40 && type <= 0x43;
}

// A fill of a shape; none when its payload is not the one its type names.
std::optional<Value> FillValue(const CFillStyleItem& fill)
{
    const std::uint8_t type = fill.m_FillStyleType;
    const CSWFItem* payload = fill.m_FillStyleObject.get();
    if (!payload || payload->GetClassID() != FillPayloadClass(type))
        return std::nullopt;
    Value value{type};
    if (type == 0x00) {
        AddColor(value, static_cast<const CColorItem*>(payload));
    } else if (IsGradient(type)) {
        const auto* gradient = static_cast<const CFillGradientItem*>(payload);
        AddMatrix(value, gradient->m_GradientMatrix.get());
        const CGradientItem* records = gradient->m_Gradient.get();
        if (!records)
            return std::nullopt;
        value.insert(value.end(), {records->m_SpreadMode, records->m_InterpolationMode});
        for (int i = 0; i < records->GetSize(); ++i) {
            const auto* record = As<CGradRecordItem>(records->GetItem(i), ID_CGradRecordItem);
            if (!record)
                return std::nullopt;
            value.push_back(record->m_Ratio);
            AddColor(value, record->m_Color.get());
        }
        if (const auto* focal = As<CFocalGradientItem>(records, ID_CFocalGradientItem))
            value.push_back(focal->m_FocalPoint.GetRaw());
    } else if (IsBitmap(type)) {
        const auto* bitmap = static_cast<const CFillBitMapItem*>(payload);
        value.push_back(bitmap->m_BitmapId);
        AddMatrix(value, bitmap->m_BitmapMatrix.get());
    }
    return value;
}

// A morph's fill as the morph shows it at its end.
std::optional<Value> EndFillValue(const CMorphFillStyleItem& fill)
{
    const std::uint8_t type = fill.m_FillStyleType;
    const CSWFItem* payload = fill.m_FillStyleObject.get();
    if (!payload || payload->GetClassID() != MorphFillPayloadClass(type))
        return std::nullopt;
    Value value{type};
    if (type == 0x00) {
        AddColor(value, static_cast<const CMorphColorItem*>(payload)->m_EndColor.get());
    } else if (IsGradient(type)) {
        const auto* gradient = static_cast<const CMorphFillGradientItem*>(payload);
        AddMatrix(value, gradient->m_EndGradientMatrix.get());
        const CMorphGradientItem* records = gradient->m_Gradient.get();
        if (!records)
            return std::nullopt;
        value.insert(value.end(), {records->m_SpreadMode, records->m_InterpolationMode});
        for (int i = 0; i < records->GetSize(); ++i) {
            const auto* record = As<CMorphGradRecordItem>(records->GetItem(i), ID_CMorphGradRecordItem);
            if (!record)
                return std::nullopt;
            value.push_back(record->m_EndRatio);
            AddColor(value, record->m_EndColor.get());
        }
        if (const auto* focal = As<CMorphFocalGradientItem>(records, ID_CMorphFocalGradientItem))
            value.push_back(focal->m_EndFocalPoint.GetRaw());
    } else if (IsBitmap(type)) {
        const auto* bitmap = static_cast<const CMorphFillBitMapItem*>(payload);
        value.push_back(bitmap->m_BitmapId);
        AddMatrix(value, bitmap->m_EndBitmapMatrix.get());
    }
    return value;
}

// The stroke fields after the width: those of the second line form, which the first
// form draws as their zero values.
template <class Line>
void AddStroke(Value& value, const Line& line)
{
    value.insert(value.end(), {line.m_StartCapStyle, line.m_EndCapStyle, line.m_JoinStyle, line.m_NoHScaleFlag,
                               line.m_NoVScaleFlag, line.m_PixelHintingFlag, line.m_NoClose,
                               line.m_JoinStyle == 2 ? line.m_MiterLimitFactor.GetRaw() : 0});
}

std::optional<Value> LineValue(const CSWFItem* item)
{
    const auto* second = As<CLineStyle2Item>(item, ID_CLineStyle2Item);
    const CLineStyleItem* line = second ? second : As<CLineStyleItem>(item, ID_CLineStyleItem);
    if (!line)
        return std::nullopt;
    Value value{line->m_Width};
    if (!second) {
        value.insert(value.end(), 8, 0);
        AddColor(value, line->m_Color.get());
        return value;
    }
    AddStroke(value, *second);
    if (!second->m_HasFillFlag) {
        AddColor(value, second->m_Color.get());
        return value;
    }
    const std::optional<Value> fill = second->m_FillType ? FillValue(*second->m_FillType) : std::nullopt;
    if (!fill)
        return std::nullopt;
    value.insert(value.end(), fill->begin(), fill->end());
    return value;
}

std::optional<Value> EndLineValue(const CSWFItem* item)
{
    const auto* second = As<CMorphLineStyle2Item>(item, ID_CMorphLineStyle2Item);
    const CMorphLineStyleItem* line = second ? second : As<CMorphLineStyleItem>(item, ID_CMorphLineStyleItem);
    if (!line)
        return std::nullopt;
    Value value{line->m_EndWidth};
    if (!second) {
        value.insert(value.end(), 8, 0);
        AddColor(value, line->m_EndColor.get());
        return value;
    }
    AddStroke(value, *second);
    if (!second->m_HasFillFlag) {
        AddColor(value, second->m_EndColor.get());
        return value;
    }
    const std::optional<Value> fill = second->m_FillType ? EndFillValue(*second->m_FillType) : std::nullopt;
    if (!fill)
        return std::nullopt;
    value.insert(value.end(), fill->begin(), fill->end());
    return value;
}

// The styles of one list by their values; a style whose value cannot be read fails
// the whole comparison, as the pictures cannot be told alike.
template <class Read>
std::optional<std::vector<Value>> Values(const CSWFItems* list, Read read)
{
    std::vector<Value> values;
    for (int i = 0; list && i < list->GetSize(); ++i) {
        std::optional<Value> value = read(list->GetItem(i));
        if (!value)
            return std::nullopt;
        values.push_back(std::move(*value));
    }
    return values;
}

struct Styles {
    std::vector<Value> fills;
    std::vector<Value> lines;
};

// The style that a 1-based index chooses, none for 0; false for an index past the list.
bool Choose(const std::vector<Value>& values, std::uint32_t index, std::optional<Value>& chosen)
{
    if (index > values.size())
        return false;
    chosen = index == 0 ? std::nullopt : std::optional<Value>(values[index - 1]);
    return true;
}

bool ApplyStyles(const CStyleChangeRecordItem& change, const Styles& styles, Pen& pen)
{
    return (!change.m_StateFillStyle0 || Choose(styles.fills, change.m_FillStyle0, pen.fill0)) &&
           (!change.m_StateFillStyle1 || Choose(styles.fills, change.m_FillStyle1, pen.fill1)) &&
           (!change.m_StateLineStyle || Choose(styles.lines, change.m_LineStyle, pen.line));
}

// Adds the edge that starts at `at` and moves the pen to its end; false for a record
// that is no edge.
bool Draw(Picture& picture, const CSWFItem* record, Point& at, const Pen& pen)
{
    Segment segment;
    segment.from = at;
    if (const auto* line = As<CStraightedEdgeRecordItem>(record, ID_CStraightedEdgeRecordItem)) {
        segment.to = {at.x + line->m_DeltaX, at.y + line->m_DeltaY};
    } else if (const auto* curve = As<CCurvedEdgeRecordItem>(record, ID_CCurvedEdgeRecordItem)) {
        segment.curved = true;
        segment.control = {at.x + curve->m_ControlDeltaX, at.y + curve->m_ControlDeltaY};
        segment.to = {segment.control.x + curve->m_AnchorDeltaX, segment.control.y + curve->m_AnchorDeltaY};
    } else {
        return false;
    }
    at = segment.to;
    if (segment.from == segment.to && (!segment.curved || segment.control == segment.from))
        return true;   // an edge of no length draws nothing
    if (segment.to < segment.from)
        std::swap(segment.from, segment.to);
    if (!pen.fill0 && !pen.fill1 && !pen.line)
        return true;   // nor does an edge without styles
    Marks& marks = picture[segment];
    // Which side names a lone fill is how the outline was walked, not what it shows:
    // the player fills the inside of a closed outline from either side.
    for (const auto& fill : {pen.fill0, pen.fill1})
        if (fill)
            marks.fills.insert(*fill);
    if (pen.line)
        marks.lines.insert(*pen.line);
    return true;
}

std::optional<Picture> ShapePicture(const CShapeTag& shape)
{
    const CShapeWithStyleItem* drawing = shape.m_ShapeWithStyle.get();
    if (!drawing || !drawing->m_ShapeRecords)
        return std::nullopt;
    const auto read = [](const CFillStyleArrayItem* fills, const CLineStyleArrayItem* lines) -> std::optional<Styles> {
        auto fillValues = Values(fills, [](const CSWFItem* item) -> std::optional<Value> {
            const auto* fill = As<CFillStyleItem>(item, ID_CFillStyleItem);
            return fill ? FillValue(*fill) : std::nullopt;
        });
        auto lineValues = Values(lines, LineValue);
        if (!fillValues || !lineValues)
            return std::nullopt;
        return Styles{std::move(*fillValues), std::move(*lineValues)};
    };
    std::optional<Styles> styles = read(drawing->m_FillStyles.get(), drawing->m_LineStyles.get());
    if (!styles)
        return std::nullopt;
    Picture picture;
    Pen pen;
    Point at;
    const CShapeItem& records = *drawing->m_ShapeRecords;
    for (int i = 0; i < records.GetSize(); ++i) {
        const CSWFItem* record = records.GetItem(i);
        if (const auto* change = As<CStyleChangeRecordItem>(record, ID_CStyleChangeRecordItem)) {
            if (change->m_StateMoveTo)
                at = {change->m_MoveDeltaX, change->m_MoveDeltaY};
            if (change->GetStateNewStyles()) {
                styles = read(change->m_FillStyles.get(), change->m_LineStyles.get());
                if (!styles)
                    return std::nullopt;
                pen = {};
            }
            if (!ApplyStyles(*change, *styles, pen))
                return std::nullopt;
        } else if (!Draw(picture, record, at, pen)) {
            return std::nullopt;
        }
    }
    return picture;
}

// The morph at its end: the edges of its end outline, each drawn with the styles that
// the start outline gives the edge it pairs with, at their end values.
std::optional<Picture> MorphEndPicture(const CDefineMorphShapeTag& morph)
{
    const CShapeItem* start = morph.m_StartEdges.get();
    const CShapeItem* end = morph.m_EndEdges.get();
    if (!start || !end)
        return std::nullopt;
    auto fills = Values(morph.m_MorphFillStyles.get(), [](const CSWFItem* item) -> std::optional<Value> {
        const auto* fill = As<CMorphFillStyleItem>(item, ID_CMorphFillStyleItem);
        return fill ? EndFillValue(*fill) : std::nullopt;
    });
    auto lines = Values(morph.m_MorphLineStyles.get(), EndLineValue);
    if (!fills || !lines)
        return std::nullopt;
    const Styles styles{std::move(*fills), std::move(*lines)};
    Picture picture;
    Pen pen;
    Point at;
    int i = 0;
    int j = 0;
    for (;;) {
        for (; i < start->GetSize(); ++i) {
            const auto* change = As<CStyleChangeRecordItem>(start->GetItem(i), ID_CStyleChangeRecordItem);
            if (!change)
                break;
            if (!ApplyStyles(*change, styles, pen))
                return std::nullopt;
        }
        for (; j < end->GetSize(); ++j) {
            const auto* change = As<CStyleChangeRecordItem>(end->GetItem(j), ID_CStyleChangeRecordItem);
            if (!change)
                break;
            if (change->m_StateMoveTo)
                at = {change->m_MoveDeltaX, change->m_MoveDeltaY};
        }
        if (i >= start->GetSize() || j >= end->GetSize())
            return picture;
        ++i;
        if (!Draw(picture, end->GetItem(j++), at, pen))
            return std::nullopt;
    }
}

} // namespace

bool DrawsMorphEnd(const CShapeTag& shape, const CDefineMorphShapeTag& morph)
{
    const std::optional<Picture> drawn = ShapePicture(shape);
    // The picture holds what it needs of the records, which are read again to draw.
    shape.LetReadBodyGo();
    const std::optional<Picture> end = MorphEndPicture(morph);
    return drawn && end && !drawn->empty() && *drawn == *end;
}

const CShapeTag* AsShapeTag(const CTag* tag)
{
    if (!tag)
        return nullptr;
    switch (tag->GetClassID()) {
    case ID_CDefineShapeTag:
    case ID_CDefineShape2Tag:
    case ID_CDefineShape3Tag:
    case ID_CDefineShape4Tag:
        return static_cast<const CShapeTag*>(tag);
    default:
        return nullptr;
    }
}

const CDefineMorphShapeTag* AsMorphShapeTag(const CTag* tag)
{
    if (!tag)
        return nullptr;
    const int id = tag->GetClassID();
    return id == ID_CDefineMorphShapeTag || id == ID_CDefineMorphShape2Tag ? static_cast<const CDefineMorphShapeTag*>(tag)
                                                                             : nullptr;
}

} // namespace Tavro
