/*
 * Helpers for the converter tests that build small movies tag by tag, convert them, and check the
 * results. MovieBuilder collects (code, body) tag records and hands them to
 * testing_support::MakeMovie, while ShapeBuilder, MorphBuilder and Placement fill in real tag
 * objects and serialize them into records that can be passed to MovieBuilder::Tag.
 * CRecordingInterface stands in for the converter's user interface: it keeps every line it is
 * sent, in order, and answers questions from a preset list. Converted reads a builder's movie,
 * loads it into a model and distils it into a document whose layers and symbols can be searched.
 * ReadFacts and the reader functions run the Python readers under testing on saved documents and
 * parse the lines they print.
 */
#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/SWFStream.h"
#include "LowCoreBase/base/Str.h"
#include "flaer/distiller/Distiller.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <sstream>

namespace flaer_testing {

namespace {

// The attribute marks format as a printf-style format whose arguments arrive as a va_list (the 0),
// so the compiler can check the format string at this declaration.
std::string Formatted(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
std::string Formatted(const char* format, va_list args)
{
    return Str::FormatV(format, args);
}

// Writes the low 16 bits little-endian and drops any higher bits; 0x1234 becomes 0x34, 0x12.
void Put16(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The terminating zero is what lets a reader find the end of the string, as tag fields such as
// names and labels need.
void PutString(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// A MATRIX with only a translation.
void PutTranslation(Bytes& b, std::int32_t x, std::int32_t y)
{
    // Finds the smallest signed bit count that holds both values. For x = 100 and y = 0, 7 bits
    // fail because 100 >= 64, and 8 bits pass because 100 < 128 and 0 >= -128, so bits = 8. The
    // loop stops at 32 in any case.
    int bits = 1;
    while (bits < 32 && (std::max(x, y) >= (1 << (bits - 1)) || std::min(x, y) < -(1 << (bits - 1))))
        ++bits;
    // The two leading zero bits are the SWF MATRIX HasScale and HasRotate flags, so only the
    // translation follows.
    std::vector<bool> stream = {false, false};
    // The bit count goes in as the 5-bit NTranslateBits field, most significant bit first.
    for (int i = 4; i >= 0; --i)
        stream.push_back((bits >> i) & 1);
    // Each value is written in two's complement, keeping only its low `bits` bits, x first and
    // then y.
    for (std::int32_t v : {x, y})
        for (int i = bits - 1; i >= 0; --i)
            stream.push_back((static_cast<std::uint32_t>(v) >> i) & 1);
    // Packs the bits most significant first, zero-padding the last byte. With 8 bits per value the
    // stream is 2 + 5 + 16 = 23 bits, which makes 3 bytes.
    for (std::size_t i = 0; i < stream.size(); i += 8) {
        std::uint8_t byte = 0;
        for (std::size_t j = 0; j < 8; ++j)
            byte = static_cast<std::uint8_t>(byte << 1 | (i + j < stream.size() && stream[i + j] ? 1 : 0));
        b.push_back(byte);
    }
}

} // namespace

// Needs a named parameter `format` that is the function's last named parameter, which every user
// below has. Each line keeps its kind, the raw format, the formatted text, and how many percent
// reports had arrived, so a test can tell where in the progress a line came.
#define RECORD(kind)                                 \
    va_list args;                                    \
    va_start(args, format);                          \
    m_Lines.push_back({kind, format, Formatted(format, args), m_Percents.size()}); \
    va_end(args)

void CRecordingInterface::SetPercentDone(char percent)
{
    // Goes through unsigned char so that values above 127 are not stored as negative on platforms
    // where char is signed.
    m_Percents.push_back(static_cast<unsigned char>(percent));
}

void CRecordingInterface::SendMessage(const char* format, ...)
{
    RECORD("message");
}

void CRecordingInterface::SendWarning(const char* format, ...)
{
    RECORD("warning");
}

int CRecordingInterface::SendError(const char* format, ...)
{
    RECORD("error");
    // The converter receives whatever m_ErrorAnswer the test set as the reply to this error.
    return m_ErrorAnswer;
}

void CRecordingInterface::AskUser(AskUserMessage& answer, const char* format, ...)
{
    RECORD("question");
    // Answers are taken from m_Answers in the order questions arrive. Once the list runs out, the
    // answer is left as the caller set it, but m_Asked keeps counting, so a test can still see how
    // many questions were asked.
    if (m_Asked < m_Answers.size())
        answer.m_Answer = m_Answers[m_Asked];
    ++m_Asked;
}

void CRecordingInterface::SendCriticalError(const char* format, ...)
{
    RECORD("critical");
}

#undef RECORD

// Returns the texts of one kind ("message", "warning", "error", "question" or "critical") in the
// order they were recorded; an unknown kind gives an empty list.
std::vector<std::string> CRecordingInterface::Texts(const std::string& kind) const
{
    std::vector<std::string> texts;
    for (const Line& line : m_Lines)
        if (line.kind == kind)
            texts.push_back(line.text);
    return texts;
}

// Every recorded line as "kind: text", one per line, for use as a failure message.
std::string CRecordingInterface::All() const
{
    std::string all;
    for (const Line& line : m_Lines)
        all += line.kind + ": " + line.text + "\n";
    return all;
}

MovieBuilder::MovieBuilder(std::uint8_t version) : m_Version(version) {}

MovieBuilder& MovieBuilder::Tag(std::uint16_t code, const Bytes& body)
{
    m_Tags.push_back({code, body});
    return *this;
}

// Tag code 2 is DefineShape; its body is just the id plus the five bytes below.
MovieBuilder& MovieBuilder::Shape(std::uint16_t id)
{
    Bytes body;
    Put16(body, id);
    // An empty rectangle, no styles, no style bits, the end record.
    body.insert(body.end(), {0, 0, 0, 0, 0});
    return Tag(2, body);
}

// Builds a whole movie from the tags only so that MakeMovie encodes them, then keeps what follows
// the header as the DefineSprite (code 39) body. The frame count is the number of ShowFrame (code
// 1) tags, so {place, show, show} gives 2.
MovieBuilder& MovieBuilder::Sprite(std::uint16_t id, const std::vector<testing_support::TagRecord>& tags)
{
    const Bytes inner = testing_support::MakeMovie(m_Version, tags);
    Bytes body;
    Put16(body, id);
    std::uint16_t frames = 0;
    for (const auto& tag : tags)
        frames = static_cast<std::uint16_t>(frames + (tag.code == 1));
    Put16(body, frames);
    // The tags of the movie made around them, End included, after its 13-byte header.
    body.insert(body.end(), inner.begin() + 13, inner.end());
    return Tag(39, body);
}

// Code 26 is PlaceObject2. In its flags, 0x02 means a character follows, 0x04 a matrix and 0x20 a
// name. x == INT_MIN means no matrix, and the fields are written in the order the flags imply.
// With both x and a name, the flag byte is 0x26.
MovieBuilder& MovieBuilder::Place(std::uint16_t depth, std::uint16_t id, std::int32_t x, const char* name)
{
    Bytes body = {static_cast<std::uint8_t>(0x02 | (x != INT_MIN ? 0x04 : 0) | (name ? 0x20 : 0))};
    Put16(body, depth);
    Put16(body, id);
    if (x != INT_MIN)
        PutTranslation(body, x, 0);
    if (name)
        PutString(body, name);
    return Tag(26, body);
}

MovieBuilder& MovieBuilder::Move(std::uint16_t depth, std::int32_t x)
{
    // 0x05 is move (0x01) plus matrix (0x04) with no character, so the object already at that
    // depth is moved and not replaced.
    Bytes body = {0x05};
    Put16(body, depth);
    PutTranslation(body, x, 0);
    return Tag(26, body);
}

MovieBuilder& MovieBuilder::Ratio(std::uint16_t depth, std::uint16_t ratio)
{
    // 0x11 is move plus ratio (0x10), which changes only the ratio of the object at that depth.
    Bytes body = {0x11};
    Put16(body, depth);
    Put16(body, ratio);
    return Tag(26, body);
}

MovieBuilder& MovieBuilder::Mask(std::uint16_t depth, std::uint16_t id, std::uint16_t clipDepth)
{
    // 0x42 is character plus clip depth (0x40); the object masks the depths up to clipDepth.
    Bytes body = {0x42};
    Put16(body, depth);
    Put16(body, id);
    Put16(body, clipDepth);
    return Tag(26, body);
}

MovieBuilder& MovieBuilder::PlaceWithFilters(std::uint16_t depth, std::uint16_t id)
{
    // Code 70 is PlaceObject3. The first flag byte has the character bit and the second has the
    // filter-list bit (0x01).
    Bytes body = {0x02, 0x01};
    Put16(body, depth);
    Put16(body, id);
    // One blur filter.
    body.insert(body.end(), {1, 1, 0, 0, 5, 0, 0, 0, 5, 0, 0x08});
    return Tag(70, body);
}

MovieBuilder& MovieBuilder::Remove(std::uint16_t depth)
{
    Bytes body;
    Put16(body, depth);
    // Code 28 is RemoveObject2, whose body is only the depth.
    return Tag(28, body);
}

MovieBuilder& MovieBuilder::Show(int frames)
{
    // One ShowFrame tag per frame. Build counts these tags for the header's frame count.
    for (int i = 0; i < frames; ++i)
        Tag(1, {});
    return *this;
}

MovieBuilder& MovieBuilder::Stop()
{
    // Code 12 is DoAction: action 0x07 (Stop) followed by the 0x00 end of the action list.
    return Tag(12, {0x07, 0x00});
}

MovieBuilder& MovieBuilder::Label(const std::string& name)
{
    Bytes body;
    PutString(body, name);
    // Code 43 is FrameLabel and names the frame in which it appears.
    return Tag(43, body);
}

MovieBuilder& MovieBuilder::Background(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // Code 9 is SetBackgroundColor, with red, green and blue in that order.
    return Tag(9, {red, green, blue});
}

MovieBuilder& MovieBuilder::Export(std::uint16_t id, const std::string& name, bool import)
{
    // ImportAssets (57) starts with the source URL. Both it and ExportAssets (56) then carry a
    // count of 1, the id and the name.
    Bytes body;
    if (import)
        PutString(body, "library.swf");
    Put16(body, 1);
    Put16(body, id);
    PutString(body, name);
    return Tag(import ? 57 : 56, body);
}

Bytes MovieBuilder::Build() const
{
    // The header's frame count must match the ShowFrame tags, so it is counted here instead of
    // being set by the caller.
    std::uint16_t frames = 0;
    for (const auto& tag : m_Tags)
        frames = static_cast<std::uint16_t>(frames + (tag.code == 1));
    return testing_support::MakeMovie(m_Version, m_Tags, frames);
}

std::unique_ptr<testing_support::ReadMovie> MovieBuilder::Read(std::int32_t width, std::int32_t height, float rate) const
{
    // The frame size and rate are written onto the read header only when reading succeeded. A
    // failed read is still returned, with the EXPECT recording the reader's reports.
    auto movie = std::make_unique<testing_support::ReadMovie>(Build());
    EXPECT_TRUE(movie->ok) << movie->Reports();
    if (movie->ok) {
        movie->swf->m_Header->m_FrameRect->m_Xmax = width;
        movie->swf->m_Header->m_FrameRect->m_Ymax = height;
        movie->swf->m_Header->m_FrameRate = UFixed8::FromDouble(rate);
    }
    return movie;
}

ShapeBuilder::ShapeBuilder(int version, std::uint16_t id) : m_Version(version)
{
    // Versions 1, 2 and 4 choose their own tag class, and every other version gets DefineShape3.
    // The tag code then follows the version: 1 gives 2, 2 gives 22, 3 gives 32 and 4 gives 83.
    switch (version) {
    case 1: m_Tag = std::make_unique<CDefineShapeTag>(nullptr, 1); break;
    case 2: m_Tag = std::make_unique<CDefineShape2Tag>(nullptr, 2); break;
    case 4: m_Tag = std::make_unique<CDefineShape4Tag>(nullptr, 4); break;
    default: m_Tag = std::make_unique<CDefineShape3Tag>(nullptr, 3); break;
    }
    m_Tag->m_ShapeId = id;
    m_Tag->m_TagCode = static_cast<std::uint16_t>(version == 1 ? 2 : version == 2 ? 22 : version == 3 ? 32 : 83);
}

CFillStyleArrayItem& ShapeBuilder::Fills()
{
    // Right after NewStyles, fills go into that change record's new style arrays; after any other
    // record, they go into the shape's initial arrays.
    return m_NewStyles ? *m_NewStyles->m_FillStyles : *m_Tag->m_ShapeWithStyle->m_FillStyles;
}

CLineStyleArrayItem& ShapeBuilder::Lines()
{
    return m_NewStyles ? *m_NewStyles->m_LineStyles : *m_Tag->m_ShapeWithStyle->m_LineStyles;
}

ShapeBuilder& ShapeBuilder::Solid(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
{
    // Relies on Add(0) creating a solid fill whose payload is a colour item.
    auto* fill = static_cast<CFillStyleItem*>(Fills().Add(0));
    auto* color = static_cast<CColorItem*>(fill->m_FillStyleObject.get());
    color->m_Red = red;
    color->m_Green = green;
    color->m_Blue = blue;
    color->m_Alpha = alpha;
    return *this;
}

// The fill is a two-stop gradient with ratios 0 and 255 whose red follows the ratio, and the
// matrix x scale is 0.5. The focal point is set only for type 0x13, the focal radial gradient,
// whose gradient item is then the focal kind.
ShapeBuilder& ShapeBuilder::Gradient(std::uint8_t type, float focal)
{
    auto* fill = static_cast<CFillStyleItem*>(Fills().Add(0));
    fill->SetFillStyle(type);
    auto* payload = static_cast<CFillGradientItem*>(fill->m_FillStyleObject.get());
    payload->m_GradientMatrix->m_ScaleX = Fixed16::FromDouble(0.5);
    for (std::uint8_t ratio : {0, 255}) {
        auto* record = static_cast<CGradRecordItem*>(payload->m_Gradient->Add(0));
        record->m_Ratio = ratio;
        record->m_Color->m_Red = ratio;
    }
    payload->m_Gradient->SetCount(2);
    if (type == 0x13)
        static_cast<CFocalGradientItem*>(payload->m_Gradient.get())->m_FocalPoint = Fixed8::FromDouble(focal);
    return *this;
}

ShapeBuilder& ShapeBuilder::Bitmap(std::uint8_t type, std::uint16_t bitmapId)
{
    auto* fill = static_cast<CFillStyleItem*>(Fills().Add(0));
    fill->SetFillStyle(type);
    static_cast<CFillBitMapItem*>(fill->m_FillStyleObject.get())->m_BitmapId = bitmapId;
    return *this;
}

ShapeBuilder& ShapeBuilder::Fill(std::uint8_t type)
{
    // Sets only the type field and leaves the fill's payload as Add created it, with no
    // SetFillStyle call.
    static_cast<CFillStyleItem*>(Fills().Add(0))->m_FillStyleType = type;
    return *this;
}

// Every line gets the width and green 128. Caps, join, miter limit and fill apply only when the
// added item is a CLineStyle2Item. The miter limit is 3 for join 2 (miter) and 0 otherwise.
ShapeBuilder& ShapeBuilder::Line(std::uint16_t width, std::uint8_t startCap, std::uint8_t endCap, std::uint8_t join, bool fill)
{
    auto* line = static_cast<CLineStyleItem*>(Lines().Add(0));
    line->m_Width = width;
    line->m_Color->m_Green = 128;
    if (auto* second = dyn_cast<CLineStyle2Item>(line)) {
        second->m_StartCapStyle = startCap;
        second->m_EndCapStyle = endCap;
        second->m_JoinStyle = join;
        second->m_MiterLimitFactor = Fixed8::Whole(join == 2 ? 3 : 0);
        if (fill) {
            CFillStyleItem solid(nullptr, 4);
            second->SetFillType(&solid);
            second->SetHasFillFlag(true);
        }
    }
    return *this;
}

// Every style change record ends any NewStyles block, so later Solid or Line calls go back to the
// initial arrays.
CStyleChangeRecordItem* ShapeBuilder::Change()
{
    auto* change = static_cast<CStyleChangeRecordItem*>(m_Tag->m_ShapeWithStyle->m_ShapeRecords->Add(0));
    m_NewStyles = nullptr;
    return change;
}

// A negative index leaves that style's state flag unset, so the style stays as it was. Styles(-1,
// 1, -1) sets only fill 1, the first fill, because index 0 means no fill.
ShapeBuilder& ShapeBuilder::Styles(int fill0, int fill1, int line)
{
    CStyleChangeRecordItem* change = Change();
    if (fill0 >= 0) {
        change->m_StateFillStyle0 = 1;
        change->m_FillStyle0 = static_cast<std::uint32_t>(fill0);
    }
    if (fill1 >= 0) {
        change->m_StateFillStyle1 = 1;
        change->m_FillStyle1 = static_cast<std::uint32_t>(fill1);
    }
    if (line >= 0) {
        change->m_StateLineStyle = 1;
        change->m_LineStyle = static_cast<std::uint32_t>(line);
    }
    return *this;
}

ShapeBuilder& ShapeBuilder::NewStyles()
{
    // Order matters: call NewStyles, then Solid/Line for the new styles, then Styles to use them.
    // Any record in between ends the block.
    CStyleChangeRecordItem* change = Change();
    change->SetStateNewStyles(true);
    m_NewStyles = change;
    return *this;
}

ShapeBuilder& ShapeBuilder::MoveTo(std::int32_t x, std::int32_t y)
{
    // Each MoveTo adds its own change record instead of merging into the previous Styles record.
    CStyleChangeRecordItem* change = Change();
    change->m_StateMoveTo = 1;
    change->m_MoveDeltaX = x;
    change->m_MoveDeltaY = y;
    return *this;
}

ShapeBuilder& ShapeBuilder::Edge(std::int32_t dx, std::int32_t dy)
{
    // Record kind 1 is a straight edge; its deltas are relative to the current point, and it also
    // ends a NewStyles block.
    auto* edge = static_cast<CStraightedEdgeRecordItem*>(m_Tag->m_ShapeWithStyle->m_ShapeRecords->Add(1));
    edge->m_DeltaX = dx;
    edge->m_DeltaY = dy;
    m_NewStyles = nullptr;
    return *this;
}

ShapeBuilder& ShapeBuilder::Curve(std::int32_t cx, std::int32_t cy, std::int32_t ax, std::int32_t ay)
{
    auto* curve = static_cast<CCurvedEdgeRecordItem*>(m_Tag->m_ShapeWithStyle->m_ShapeRecords->Add(2));
    curve->m_ControlDeltaX = cx;
    curve->m_ControlDeltaY = cy;
    curve->m_AnchorDeltaX = ax;
    curve->m_AnchorDeltaY = ay;
    m_NewStyles = nullptr;
    return *this;
}

// Serializes the tag object through its own writer and returns its code with the body bytes, ready
// for MovieBuilder::Tag.
testing_support::TagRecord ShapeBuilder::Record() const
{
    CSWFStream body;
    EXPECT_TRUE(m_Tag->WriteSWF(&body));
    return {m_Tag->m_TagCode, Bytes(body.GetData(), body.GetData() + body.GetSize())};
}

MorphBuilder::MorphBuilder(std::uint16_t id, bool second)
{
    // The second kind is DefineMorphShape2 (code 84) and the first is DefineMorphShape (code 46).
    if (second)
        m_Tag = std::make_unique<CDefineMorphShape2Tag>(nullptr, 4);
    else
        m_Tag = std::make_unique<CDefineMorphShapeTag>(nullptr, 3);
    m_Tag->m_CharacterId = id;
    m_Tag->m_TagCode = second ? 84 : 46;
}

MorphBuilder& MorphBuilder::Solid(std::uint8_t startRed, std::uint8_t endRed)
{
    auto* fill = static_cast<CMorphFillStyleItem*>(m_Tag->m_MorphFillStyles->Add(0));
    auto* colors = static_cast<CMorphColorItem*>(fill->m_FillStyleObject.get());
    colors->m_StartColor->m_Red = startRed;
    colors->m_EndColor->m_Red = endRed;
    return *this;
}

// The start matrix scales x by 0.5 and the end matrix by 2.0. Each record's end ratio is half its
// start (255 becomes 127), red follows the ratio at the start, and blue follows it at the end. The
// focal points are set only if the gradient is the focal kind.
MorphBuilder& MorphBuilder::Gradient(std::uint8_t type, std::uint8_t spreadMode, float startFocal, float endFocal)
{
    auto* fill = static_cast<CMorphFillStyleItem*>(m_Tag->m_MorphFillStyles->Add(0));
    fill->SetFillStyle(type);
    auto* payload = static_cast<CMorphFillGradientItem*>(fill->m_FillStyleObject.get());
    payload->m_StartGradientMatrix->m_ScaleX = Fixed16::FromDouble(0.5);
    payload->m_EndGradientMatrix->m_ScaleX = Fixed16::FromDouble(2.0);
    payload->m_Gradient->m_SpreadMode = spreadMode;
    for (std::uint8_t ratio : {0, 255}) {
        auto* record = static_cast<CMorphGradRecordItem*>(payload->m_Gradient->Add(0));
        record->m_StartRatio = ratio;
        record->m_EndRatio = static_cast<std::uint8_t>(ratio / 2);
        record->m_StartColor->m_Red = ratio;
        record->m_EndColor->m_Blue = ratio;
    }
    if (auto* focal = dyn_cast<CMorphFocalGradientItem>(payload->m_Gradient.get())) {
        focal->m_StartFocalPoint = Fixed8::FromDouble(startFocal);
        focal->m_EndFocalPoint = Fixed8::FromDouble(endFocal);
    }
    return *this;
}

MorphBuilder& MorphBuilder::Bitmap(std::uint8_t type, std::uint16_t bitmapId)
{
    auto* fill = static_cast<CMorphFillStyleItem*>(m_Tag->m_MorphFillStyles->Add(0));
    fill->SetFillStyle(type);
    static_cast<CMorphFillBitMapItem*>(fill->m_FillStyleObject.get())->m_BitmapId = bitmapId;
    return *this;
}

// Line2 items get caps; plain morph lines instead get start and end colours with green 10 and 20.
MorphBuilder& MorphBuilder::Line(std::uint16_t startWidth, std::uint16_t endWidth, std::uint8_t startCap,
                                 std::uint8_t endCap)
{
    auto* line = static_cast<CMorphLineStyleItem*>(m_Tag->m_MorphLineStyles->Add(0));
    line->m_StartWidth = startWidth;
    line->m_EndWidth = endWidth;
    if (auto* second = dyn_cast<CMorphLineStyle2Item>(line)) {
        second->m_StartCapStyle = startCap;
        second->m_EndCapStyle = endCap;
    } else {
        line->SetHasColors(true);
        line->m_StartColor->m_Green = 10;
        line->m_EndColor->m_Green = 20;
    }
    return *this;
}

CShapeItem& MorphBuilder::Records(int side)
{
    // Side 0 selects the start edges; any other value selects the end edges.
    return side == 0 ? *m_Tag->m_StartEdges : *m_Tag->m_EndEdges;
}

MorphBuilder& MorphBuilder::Styles(int side, int fill0, int fill1, int line)
{
    auto* change = static_cast<CStyleChangeRecordItem*>(Records(side).Add(0));
    // Same rule as ShapeBuilder::Styles: a negative value leaves that style's state flag at zero.
    const auto set = [](int value, std::uint8_t& state, std::uint32_t& index) {
        if (value >= 0) {
            state = 1;
            index = static_cast<std::uint32_t>(value);
        }
    };
    set(fill0, change->m_StateFillStyle0, change->m_FillStyle0);
    set(fill1, change->m_StateFillStyle1, change->m_FillStyle1);
    set(line, change->m_StateLineStyle, change->m_LineStyle);
    return *this;
}

MorphBuilder& MorphBuilder::MoveTo(int side, std::int32_t x, std::int32_t y)
{
    auto* change = static_cast<CStyleChangeRecordItem*>(Records(side).Add(0));
    change->m_StateMoveTo = 1;
    change->m_MoveDeltaX = x;
    change->m_MoveDeltaY = y;
    return *this;
}

MorphBuilder& MorphBuilder::Edge(int side, std::int32_t dx, std::int32_t dy)
{
    auto* edge = static_cast<CStraightedEdgeRecordItem*>(Records(side).Add(1));
    edge->m_DeltaX = dx;
    edge->m_DeltaY = dy;
    return *this;
}

MorphBuilder& MorphBuilder::Curve(int side, std::int32_t cx, std::int32_t cy, std::int32_t ax, std::int32_t ay)
{
    auto* curve = static_cast<CCurvedEdgeRecordItem*>(Records(side).Add(2));
    curve->m_ControlDeltaX = cx;
    curve->m_ControlDeltaY = cy;
    curve->m_AnchorDeltaX = ax;
    curve->m_AnchorDeltaY = ay;
    return *this;
}

MorphBuilder& MorphBuilder::Square(int side, std::int32_t size)
{
    // A closed square back at its start point: size 100 gives (100,0), (0,100), (-100,0),
    // (0,-100).
    return Edge(side, size, 0).Edge(side, 0, size).Edge(side, -size, 0).Edge(side, 0, -size);
}

testing_support::TagRecord MorphBuilder::Record() const
{
    CSWFStream body;
    EXPECT_TRUE(m_Tag->WriteSWF(&body));
    return {m_Tag->m_TagCode, Bytes(body.GetData(), body.GetData() + body.GetSize())};
}

// The caller fills in a PlaceObject2 or, when third is set, a PlaceObject3 tag object; the record
// then carries code 70 or 26 to match.
testing_support::TagRecord Placement(const std::function<void(CPlaceObject2Tag&)>& fill, bool third)
{
    std::unique_ptr<CPlaceObject2Tag> tag;
    if (third)
        tag = std::make_unique<CPlaceObject3Tag>(nullptr, 3);
    else
        tag = std::make_unique<CPlaceObject2Tag>(nullptr, 2);
    fill(*tag);
    CSWFStream body;
    EXPECT_TRUE(tag->WriteSWF(&body));
    return {static_cast<std::uint16_t>(third ? 70 : 26), Bytes(body.GetData(), body.GetData() + body.GetSize())};
}

Converted::Converted(const MovieBuilder& builder, const Tavro::Tuning& tuning)
    : movie(builder.Read())
{
    // The model must be loaded before distilling. A failed distil is reported with every recorded
    // line.
    model.Load(movie->swf.get());
    Tavro::CDistiller distiller(tuning, &messages);
    EXPECT_TRUE(distiller.Distill(&model, fla, classes)) << messages.All();
}

const Fla::CPicLayerList& Converted::Layers() const
{
    return fla->GetFirstPage()->m_Timeline.GetLayers();
}

// Returns the first layer with that name. If none matches, it records a test failure and falls
// back to the first layer so the test can go on.
const Fla::CPicLayer& Converted::Layer(const std::string& name) const
{
    for (std::size_t i = 0; i < Layers().GetSize(); ++i)
        if (Layers()[i]->m_Name == name)
            return *Layers()[i];
    ADD_FAILURE() << "no layer " << name;
    return *Layers()[0];
}

std::vector<std::string> Converted::SymbolNames() const
{
    std::vector<std::string> names;
    for (const auto& symbol : fla->m_Symbols)
        names.push_back(symbol->m_Entry.m_Name);
    return names;
}

// The sprite timeline is found by the symbol name "Sprite 5"; if there is no such symbol, the
// result is null.
const Fla::CPicLayerList* Converted::TimelineLayers(bool inSprite) const
{
    if (!inSprite)
        return &Layers();
    for (const auto& symbol : fla->m_Symbols)
        if (symbol->m_Entry.m_Name == "Sprite 5")
            return &symbol->m_Timeline.GetLayers();
    return nullptr;
}

// Ratios rise evenly from 0. With reachEnd, the last frame reaches 65535: for 3 frames, steps = 2
// gives 0, 32767, 65535. Without it, steps = 3 gives 0, 21845, 43690.
std::vector<std::uint16_t> EvenRatios(int frames, bool reachEnd)
{
    std::vector<std::uint16_t> ratios;
    const int steps = reachEnd ? frames - 1 : frames;
    for (int f = 0; f < frames; ++f)
        ratios.push_back(static_cast<std::uint16_t>(f * 65535 / steps));
    return ratios;
}

// A layer's length is the sum of its frames' durations. The result is the longest layer at any
// depth, since child layers are searched recursively.
int LengthOf(const Fla::CPicLayerList& layers)
{
    int longest = 0;
    for (std::size_t l = 0; l < layers.GetSize(); ++l) {
        int length = 0;
        for (std::size_t k = 0; k < layers[l]->GetFrameCount(); ++k)
            length += layers[l]->GetFrame(k)->m_Duration;
        longest = std::max({longest, length, LengthOf(layers[l]->GetChildren())});
    }
    return longest;
}

// Each output line of fla_contents.py is split at its first space into key and value. A line
// without a space gives an empty value, and a repeated key keeps its last value. If the script
// fails, the error goes to *error or else to a test failure, and the map comes back empty.
std::map<std::string, std::string> ReadFacts(const std::filesystem::path& fla, std::string* error)
{
    const auto script = testing_support::SourceDir() / "testing" / "fla_contents.py";
    const auto result = testing_support::RunCommand({testing_support::SystemPython(), script.string(), fla.string()});
    std::map<std::string, std::string> facts;
    if (result.status != 0) {
        const std::string why = "fla_contents.py failed on " + fla.string() + " (python3-olefile must be installed for " +
                                testing_support::SystemPython() + "):\n" + result.err;
        if (error)
            *error = why;
        else
            ADD_FAILURE() << why;
        return facts;
    }
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        facts[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return facts;
}

namespace {

// The lines a reader printed about the documents; a reader that failed without a
// line is a line itself.
std::vector<std::string> ReaderLines(std::vector<std::string> command, const std::vector<std::filesystem::path>& documents)
{
    // The documents are appended as the last arguments of the command.
    for (const auto& document : documents)
        command.push_back(document.string());
    const auto result = testing_support::RunCommand(command);
    std::vector<std::string> found;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line))
        found.push_back(line);
    // A failed run that printed nothing becomes one line explaining the failure, so a caller
    // expecting no lines still fails with the reason. A failed run that did print returns only its
    // lines.
    if (result.status != 0 && found.empty())
        found.push_back("fla_records.py failed (python3-olefile must be installed for " +
                        testing_support::SystemPython() + "): " + result.err);
    return found;
}

} // namespace

std::vector<std::string> UnreadTimelines(const std::vector<std::filesystem::path>& documents)
{
    // Returns whatever fla_records.py prints about the documents; no lines means it reported
    // nothing.
    return ReaderLines({testing_support::SystemPython(),
                        (testing_support::SourceDir() / "testing" / "fla_records.py").string()},
                       documents);
}

std::vector<std::string> BadlyNamedLayers(const std::vector<std::filesystem::path>& documents)
{
    // argv[1] is the testing directory, added to the import path, so the documents start at
    // argv[2]. For each document, pages and symbols are visited in sorted stream order, and every
    // layer whose name is empty or contains '%' prints path, stream and the name's repr, separated
    // by tabs.
    static const char* const script = "import sys\n"
                                      "sys.path.insert(0, sys.argv[1])\n"
                                      "import fla_records\n"
                                      "for path in sys.argv[2:]:\n"
                                      "    d = fla_records.read_document(path)\n"
                                      "    for stream, timeline in sorted({**d.pages, **d.symbols}.items()):\n"
                                      "        for layer in fla_records.layers_of(timeline):\n"
                                      "            if not layer['name'] or '%' in layer['name']:\n"
                                      "                print('%s\\t%s\\t%r' % (path, stream, layer['name']))\n";
    return ReaderLines({testing_support::SystemPython(), "-c", script,
                        (testing_support::SourceDir() / "testing").string()},
                       documents);
}

} // namespace flaer_testing
