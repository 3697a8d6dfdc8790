#include "flaer/tests/FlaerTestSupport.h"

#include "fla/instance/PlaceSymbol.h"
#include "flaer/convert/Convert.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using flaer_testing::Converted;
using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using flaer_testing::ShapeBuilder;
using testing_support::Bytes;
using testing_support::TempDir;

// The filters of a placement come back on its instance with their values. The movie's
// filters are written here byte by byte as the file format lays them out, and the
// document is read back by the independent reader (fla_records.py through
// fla_contents.py), so neither side goes through the program's own readers or writers.
namespace {

void Put(Bytes& b, std::initializer_list<std::uint8_t> bytes)
{
    b.insert(b.end(), bytes);
}

void Fixed16(Bytes& b, double value)
{
    const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value * 65536)));
    Put(b, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)});
}

void Fixed8(Bytes& b, double value)
{
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 256)));
    Put(b, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
}

void Single(Bytes& b, float value)
{
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    b.insert(b.end(), bytes, bytes + 4);
}

struct Case {
    Bytes swf;              // the filter's id and body
    std::string expected;   // what the reader finds on the instance
};

// One filter of each id, with the values the converters must keep or turn.
std::vector<Case> FilterTable()
{
    std::vector<Case> table;
    Bytes b;

    // Drop shadow: strength 255/256 is 99 hundredths, 0 passes quality 1, the composite
    // source bit set shows the object. The blur uses every bit of a blur's 16.16 value
    // (0x00FFFFFF), the angle is 45 degrees as the format stores it (51471 / 65536).
    b = {0, 1, 2, 3, 4};
    Fixed16(b, 0xFFFFFF / 65536.0), Fixed16(b, 2.25), Fixed16(b, 51471 / 65536.0), Fixed16(b, 4),
        Fixed8(b, 255.0 / 256);
    Put(b, {0xA0});   // inner shadow, composite source, 0 passes
    table.push_back({b, "drop shadow(enabled=1;colour=(1,2,3,4);distance=4.0;blur x=255.99998474121094;blur y=2.25;"
                        "angle=0.7853851318359375;inner=1;knockout=0;quality=1;strength=99;hide object=0)"});

    // Blur: 7 passes are quality 3.
    b = {1};
    Fixed16(b, 10), Fixed16(b, 0.5);
    Put(b, {7 << 3});
    table.push_back({b, "blur(enabled=1;colour=(0,0,0,0);distance=0.0;blur x=10.0;blur y=0.5;angle=0.0;inner=0;"
                        "knockout=0;quality=3;strength=0;hide object=0)"});

    // Glow: strength 2.5 is 250, a knockout glow of 2 passes.
    b = {2, 9, 8, 7, 6};
    Fixed16(b, 3), Fixed16(b, 3), Fixed8(b, 2.5);
    Put(b, {0x62});   // knockout, composite source, 2 passes
    table.push_back({b, "glow(enabled=1;colour=(9,8,7,6);distance=0.0;blur x=3.0;blur y=3.0;angle=0.0;inner=0;"
                        "knockout=1;quality=2;strength=250;hide object=0)"});

    // Bevel: the record's first colour first, its second second.
    b = {3, 255, 255, 255, 255, 0, 0, 0, 128};
    Fixed16(b, 4), Fixed16(b, 4), Fixed16(b, 1.5), Fixed16(b, 2), Fixed8(b, 1);
    Put(b, {0x73});   // knockout, composite source, on top, 3 passes
    table.push_back({b, "bevel(enabled=1;colour=(255,255,255,255);distance=2.0;blur x=4.0;blur y=4.0;angle=1.5;"
                        "inner=0;knockout=1;quality=3;strength=100;hide object=0;second colour=(0,0,0,128);"
                        "on top=1)"});

    // Gradient glow: two colours with their ratios.
    b = {4, 2, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
    Fixed16(b, 6), Fixed16(b, 6), Fixed16(b, 0.5), Fixed16(b, 1), Fixed8(b, 0.5);
    Put(b, {0xA1});   // inner shadow, composite source, 1 pass
    table.push_back({b, "gradient glow(enabled=1;colour=(0,0,0,0);distance=1.0;blur x=6.0;blur y=6.0;angle=0.5;"
                        "inner=1;knockout=0;quality=1;strength=50;hide object=0;on top=0;"
                        "gradient=((0,(255,0,0,255)),(255,(0,0,255,0))))"});

    // Convolution: no counterpart, an empty colour adjustment keeps its place.
    b = {5, 1, 1};
    Single(b, 1), Single(b, 0), Single(b, 1);
    Put(b, {0, 0, 0, 0, 0x02});
    table.push_back({b, "colour adjustment(enabled=1;adjustments=(0.0,0.0,0.0,0.0))"});

    // Colour matrix: the same.
    b = {6};
    for (int i = 0; i < 20; ++i)
        Single(b, i % 6 == 0 ? 1.0f : 0.0f);
    table.push_back({b, "colour adjustment(enabled=1;adjustments=(0.0,0.0,0.0,0.0))"});

    // Gradient bevel: three colours, on top.
    b = {7, 3, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 128, 255};
    Fixed16(b, 1), Fixed16(b, 2), Fixed16(b, 3), Fixed16(b, 4), Fixed8(b, 3);
    Put(b, {0x30 | 4});   // composite source, on top, 4 passes
    table.push_back({b, "gradient bevel(enabled=1;colour=(0,0,0,0);distance=4.0;blur x=1.0;blur y=2.0;angle=3.0;"
                        "inner=0;knockout=0;quality=3;strength=300;hide object=0;on top=1;"
                        "gradient=((0,(1,1,1,1)),(128,(2,2,2,2)),(255,(3,3,3,3))))"});
    return table;
}

// Shape 1 placed at depth 1 by a PlaceObject3 with the filters and a blend mode.
MovieBuilder PlacedWithFilters(const std::vector<Case>& filters, std::uint8_t blendMode)
{
    MovieBuilder movie(8);
    ShapeBuilder square(3, 1);
    square.Solid(255, 0, 0).Styles(-1, 1, -1).MoveTo(0, 0).Edge(100, 0).Edge(0, 100).Edge(-100, 0).Edge(0, -100);
    const auto shape = square.Record();
    movie.Tag(shape.code, shape.body);
    Bytes body = {0x02, 0x03, 1, 0, 1, 0, static_cast<std::uint8_t>(filters.size())};
    for (const Case& c : filters)
        body.insert(body.end(), c.swf.begin(), c.swf.end());
    body.push_back(blendMode);
    return movie.Tag(70, body).Show();
}

std::map<std::string, std::string> ConvertedFacts(const MovieBuilder& movie, const Tavro::Tuning& tuning,
                                                  CRecordingInterface& messages)
{
    TempDir dir;
    const auto read = movie.Read();
    EXPECT_TRUE(ConvertSwfToFla(read->swf.get(), dir.Path().c_str(), "filters.fla", tuning, &messages))
        << messages.All();
    return flaer_testing::ReadFacts(dir / "filters.fla");
}

} // namespace

// What the log says when a convolution or colour-matrix filter loses its values.
const char* const kStandIns =
    "Convolution and colour-matrix filters have no counterpart; the document keeps an empty colour adjustment filter "
    "in their place.";

TEST(Filters, EveryFilterComesBackOnTheInstanceWithItsValues)
{
    const std::vector<Case> table = FilterTable();
    CRecordingInterface messages;
    const auto facts = ConvertedFacts(PlacedWithFilters(table, 3), Tavro::Tuning(), messages);
    std::vector<std::string> expected;
    for (const Case& c : table)
        expected.push_back(c.expected);
    std::sort(expected.begin(), expected.end());
    std::string joined;
    for (const std::string& text : expected)
        joined += (joined.empty() ? "" : " | ") + text;
    EXPECT_EQ(facts.at("filters"), joined);
    EXPECT_EQ(facts.at("blends"), "3");
    EXPECT_EQ(facts.at("symbols"), "1") << "a shape with filters needs an instance: it becomes a symbol";
    EXPECT_EQ(messages.Texts("warning"), std::vector<std::string>{kStandIns}) << messages.All();

    // Without a convolution or colour-matrix filter the document leaves nothing out.
    CRecordingInterface blurOnly;
    ConvertedFacts(PlacedWithFilters({table[1]}, 3), Tavro::Tuning(), blurOnly);
    EXPECT_TRUE(blurOnly.Texts("warning").empty()) << blurOnly.All();
}

// The converters keep the list's order; a convolution has no counterpart but keeps its
// place.
TEST(Filters, TheListKeepsItsOrder)
{
    const std::vector<Case> table = FilterTable();
    const Converted c(PlacedWithFilters({table[5], table[1]}, 0));
    const auto& frame = *c.Layer("Layer 1").GetFrame(0);
    ASSERT_EQ(frame.m_Placements.GetSize(), 1u);
    const auto& instance = dynamic_cast<const Fla::CPlaceSymbol&>(*frame.m_Placements[0]);
    ASSERT_EQ(instance.m_Filters.size(), 2u);
    EXPECT_EQ(instance.m_Filters[0].m_Kind, Fla::ColorAdjustmentFilter);
    EXPECT_EQ(instance.m_Filters[1].m_Kind, Fla::BlurFilter);
}

// A document saved for a version before authoring 8 has no room for filters and blend
// modes: the user who keeps the older version is told what the document leaves out.
TEST(Filters, ADocumentBeforeVersionEightSaysItLeavesThemOut)
{
    Tavro::Tuning seven;
    seven.fla.fileType = 2;
    CRecordingInterface messages;
    messages.m_Answers = {2};   // no to authoring version 8
    const auto facts = ConvertedFacts(PlacedWithFilters({FilterTable()[1]}, 3), seven, messages);
    EXPECT_EQ(facts.at("filters"), "");
    EXPECT_EQ(messages.Texts("warning"),
              (std::vector<std::string>{
                  "Kept below Flash 8, the document leaves out or draws plainer what the movie uses of Flash 8 (of "
                  "filters, blend modes, focal gradients, and the caps, joins and fills of its later lines).",
                  "Kept below Flash 8, the document publishes the movie for an older player than its own, and its "
                  "scripts may run differently.",
                  "Filters are kept from authoring version 8 on; the document, saved for version 7, leaves them out.",
                  "Blend modes are kept from authoring version 8 on; the document, saved for version 7, leaves them "
                  "out."}));
}
