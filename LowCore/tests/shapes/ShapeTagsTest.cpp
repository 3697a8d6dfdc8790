#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCore/tests/support/VectorTestSupport.h"
#include "testing/helpers/SwfTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vector_test;

namespace {

CColorItem* FirstFillColor(const CShapeTag& tag)
{
    auto* fill = static_cast<CFillStyleItem*>(tag.m_ShapeWithStyle->m_FillStyles->GetItem(0));
    return static_cast<CColorItem*>(fill->m_FillStyleObject.get());
}

} // namespace

// The DefineShape of the corpus movie DefineShape.swf: a red square of 400 twips,
// as the independent parser prints it.
TEST(ShapeTags, DefineShapeFromTheAuthoringToolReadsAndWritesBack)
{
    const Bytes body = {0x01, 0x00, 0x50, 0x00, 0xC8, 0x00, 0x0C, 0x80, 0x01, 0x00, 0xFF, 0x00, 0x00,
                        0x00, 0x10, 0x13, 0xC0, 0xC8, 0x70, 0xB2, 0x1C, 0x13, 0x87, 0x0C, 0xE0, 0x00};
    Doc doc;
    CDefineShapeTag tag(doc.Parent(), 1);
    const ReadResult r = Read(tag, body);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.position, body.size());
    EXPECT_EQ(tag.m_ShapeId, 1);
    EXPECT_EQ(tag.m_ShapeBounds->m_Xmax, 400);
    EXPECT_EQ(tag.m_ShapeBounds->m_Ymax, 400);
    EXPECT_EQ(FirstFillColor(tag)->GetColor(), 0x0000FF);
    const CShapeItem& records = *tag.m_ShapeWithStyle->m_ShapeRecords;
    ASSERT_EQ(records.GetSize(), 5);
    EXPECT_EQ(static_cast<CStyleChangeRecordItem*>(records.GetItem(0))->m_FillStyle1, 1u);
    const int deltas[4][2] = {{400, 0}, {0, 400}, {-400, 0}, {0, -400}};
    for (int i = 0; i < 4; ++i) {
        auto* edge = static_cast<CStraightedEdgeRecordItem*>(records.GetItem(i + 1));
        ASSERT_EQ(edge->GetClassID(), ID_CStraightedEdgeRecordItem);
        EXPECT_EQ(edge->m_DeltaX, deltas[i][0]);
        EXPECT_EQ(edge->m_DeltaY, deltas[i][1]);
    }
    EXPECT_EQ(testing_support::HexBytes(Write(tag)), testing_support::HexBytes(body));
}

TEST(ShapeTags, EachTagKeepsTheVersionItWasMadeFor)
{
    struct Case {
        int id;
        unsigned char style;
        bool alpha;
    };
    for (const Case c : {Case{ID_CDefineShapeTag, 1, false}, Case{ID_CDefineShape2Tag, 2, false},
                         Case{ID_CDefineShape3Tag, 3, true}, Case{ID_CDefineShape4Tag, 4, true}}) {
        SCOPED_TRACE(c.id);
        Doc doc;
        SWFObjectPtr object = NewInstance(c.id, doc.Parent(), c.style == 1 ? 3 : 1);
        ASSERT_NE(object, nullptr);
        auto& tag = static_cast<CShapeTag&>(*object);
        EXPECT_EQ(tag.GetItemStyle(), c.style);
        tag.SetItemStyle(kAnyStyle);
        EXPECT_EQ(tag.GetItemStyle(), c.style);
        tag.m_ShapeWithStyle->m_FillStyles->Add(0);
        EXPECT_EQ(FirstFillColor(tag)->m_HasAlpha, c.alpha);
        const bool secondForm = c.style == 4;
        EXPECT_EQ(tag.m_ShapeWithStyle->m_LineStyles->HoldsSecondForm(), secondForm);
    }
}

TEST(ShapeTags, CopyIntoAnOlderVersionTakesItsColourForm)
{
    Doc doc;
    CDefineShape3Tag three(doc.Parent(), 3);
    three.m_ShapeWithStyle->m_FillStyles->Add(0);
    FirstFillColor(three)->SetColor(0x332211);
    FirstFillColor(three)->m_Alpha = 128;
    const Bytes withAlpha = Write(three);
    // id, empty bounds, count, type, four colour bytes, no lines, empty shape.
    EXPECT_EQ(withAlpha, (Bytes{0x00, 0x00, 0x00, 0x01, 0x00, 0x11, 0x22, 0x33, 0x80, 0x00, 0x00, 0x00}));

    CDefineShapeTag one(doc.Parent(), 1);
    one.SetShapeWithStyle(three.m_ShapeWithStyle.get());
    EXPECT_EQ(Write(one), (Bytes{0x00, 0x00, 0x00, 0x01, 0x00, 0x11, 0x22, 0x33, 0x00, 0x00, 0x00}));
    // The source keeps its own form.
    EXPECT_EQ(Write(three), withAlpha);
}

TEST(ShapeTags, DefineShape4KeepsItsReservedBits)
{
    // id, two empty rectangles, reserved 000001 (the fill winding rule of later
    // players), non-scaling strokes, empty styles and shape.
    const Bytes body = {0x07, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00};
    Doc doc;
    CDefineShape4Tag tag(doc.Parent(), 4);
    ASSERT_TRUE(Read(tag, body).ok);
    EXPECT_EQ(tag.m_Reserved, 1);
    EXPECT_EQ(tag.m_UsesNonScalingStrokes, 1);
    EXPECT_EQ(tag.m_UsesScalingStrokes, 0);
    EXPECT_EQ(doc.sink.Count(kReserved), 0);
    EXPECT_EQ(Write(tag), body);

    // The bits above it are reserved: reported, kept.
    Bytes high = body;
    high[4] = 0x81;
    CDefineShape4Tag other(doc.Parent(), 4);
    ASSERT_TRUE(Read(other, high).ok);
    EXPECT_EQ(other.m_Reserved, 0x20);
    EXPECT_EQ(doc.Count(kReserved, 3), 1);
    EXPECT_EQ(Write(other), high);

    auto copy = other.Copy<CDefineShape4Tag>(doc.Parent(), 4);
    EXPECT_EQ(Write(*copy), high);
}

// More than 255 fill styles cannot be counted in a DefineShape: the tag fails to
// write and so does the movie, instead of writing a wrong count.
TEST(ShapeTags, TooManyStylesForDefineShapeFailTheMovieWrite)
{
    testing_support::ReadMovie read(testing_support::MakeMovie(6, {{2, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}}));
    ASSERT_TRUE(read.ok);
    auto* tag = static_cast<CShapeTag*>(read.swf->m_Tags->GetTag(0));
    ASSERT_EQ(tag->GetClassID(), ID_CDefineShapeTag);
    ASSERT_FALSE(tag->HasOriginalBody());
    for (int i = 0; i < 255; ++i)
        tag->m_ShapeWithStyle->m_FillStyles->Add(0);
    bool ok = false;
    testing_support::WriteMovie(*read.swf, &ok);
    EXPECT_TRUE(ok);
    tag->m_ShapeWithStyle->m_FillStyles->Add(0);
    testing_support::WriteMovie(*read.swf, &ok, &read.sink);
    EXPECT_FALSE(ok);
    EXPECT_GE(read.sink.Count(kItemWriteFailed), 1);
}

// Read for a job that may not look at them, a movie's shapes keep their styles and
// records as they came until the job asks for them: nothing in them is reported
// before. Read then, each is judged as a read of the whole body judges it: what is
// wrong is reported, a body that did not read cleanly is kept as it came, and the same
// bytes are written back. A movie read whole reads them with it.
TEST(ShapeTags, ShapesReadWhenFirstAskedForAreJudgedAsShapesReadWhole)
{
    const Bytes head = {0x01, 0x00, 0x50, 0x00, 0xC8, 0x00, 0x0C, 0x80};
    const Bytes styles = {0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x10, 0x13, 0xC0,
                          0xC8, 0x70, 0xB2, 0x1C, 0x13, 0x87, 0x0C, 0xE0, 0x00};
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Bytes square = join({head, styles});
    const Bytes rect = {0x50, 0x00, 0xC8, 0x00, 0x0C, 0x80};
    struct Case {
        const char* name;
        std::uint16_t code;
        Bytes body;
        bool kept;
        int reported;        // what is reported once the records are asked for; 0 for nothing
        int reportedAtOnce;  // what is reported when the movie is read
        int records;
    };
    const Case cases[] = {
        {"clean", 2, square, false, 0, 0, 5},
        {"bytes left over", 2, join({square, {0xAB, 0xCD}}), true, kLeftOver, 0, 5},
        {"records cut short", 2, Bytes(square.begin(), square.end() - 6), true, kItemReadFailed, 0, -1},
        // The head is read with the movie: what is wrong with it is reported at once.
        {"head cut short", 2, Bytes(square.begin(), square.begin() + 4), true, kItemReadFailed, kItemReadFailed, 0},
        {"reserved bits of DefineShape4", 83,
         join({{0x01, 0x00}, rect, rect, {0x84, 0x01, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00},
               Bytes(styles.begin() + 6, styles.end())}),
         false, kReserved, kReserved, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes movie = testing_support::MakeMovie(8, {{c.code, c.body}, {1, {}}});
        testing_support::ReadMovie whole(movie);
        ASSERT_TRUE(whole.ok);
        EXPECT_EQ(whole.sink.Count(c.reported) > 0, c.reported != 0);
        CCollectingSink sink;
        CSWF later(nullptr, kAnyStyle, true);
        later.m_ReadBulkLater = true;
        ASSERT_EQ(LoadMovie(later, movie.data(), movie.size(), &sink), LoadResult::Loaded);
        auto* tag = dynamic_cast<CShapeTag*>(later.m_Tags->GetTag(0));
        ASSERT_NE(tag, nullptr);
        for (int code : {kLeftOver, kItemReadFailed, kReserved})
            EXPECT_EQ(sink.Count(code) > 0, code == c.reportedAtOnce) << std::hex << code;
        EXPECT_EQ(tag->HasOriginalBody(), c.kept);
        for (int code : {kLeftOver, kItemReadFailed, kReserved})
            EXPECT_EQ(sink.Count(code), whole.sink.Count(code)) << std::hex << code;
        if (c.records >= 0) {
            EXPECT_EQ(tag->m_ShapeWithStyle->m_ShapeRecords->GetSize(), c.records);
        }
        EXPECT_EQ(tag->m_ShapeBounds->m_Xmax, c.body.size() > 4 ? 400 : 0);
        EXPECT_EQ(testing_support::TagBody(testing_support::WriteMovie(later), c.code), c.body);
        EXPECT_EQ(testing_support::TagBody(testing_support::WriteMovie(*whole.swf), c.code), c.body);
    }
}

// A shape whose records a job lets go once done with them reads them again from its
// body as it came when next asked for: a colour changed in place is the body's again,
// and the tag writes the bytes it came with, of each kind of shape tag. A shape whose
// records the body no longer gives keeps them: one read with its movie, one whose body
// did not read cleanly (kept as it came), one given other records or other ids.
TEST(ShapeTags, RecordsLetGoAreReadAgainFromTheBodyAsItCame)
{
    const Bytes head = {0x01, 0x00, 0x50, 0x00, 0xC8, 0x00, 0x0C, 0x80};
    const Bytes styles = {0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x10, 0x13, 0xC0,
                          0xC8, 0x70, 0xB2, 0x1C, 0x13, 0x87, 0x0C, 0xE0, 0x00};
    const Bytes rect = {0x50, 0x00, 0xC8, 0x00, 0x0C, 0x80};
    Bytes square = head;
    square.insert(square.end(), styles.begin(), styles.end());
    Bytes leftOver = square;
    leftOver.insert(leftOver.end(), {0xAB, 0xCD});
    Bytes shape4 = {0x01, 0x00};
    for (const Bytes& part :
         {rect, rect, Bytes{0x00, 0x01, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00}, Bytes(styles.begin() + 6, styles.end())})
        shape4.insert(shape4.end(), part.begin(), part.end());
    const auto nothing = [](CShapeTag&) {};
    const struct {
        const char* name;
        std::uint16_t code;
        Bytes body;
        bool later;
        std::function<void(CShapeTag&)> set; // what is done to the tag once it is read
        bool letGo;
    } cases[] = {
        {"DefineShape", 2, square, true, nothing, true},
        {"DefineShape4", 83, shape4, true, nothing, true},
        {"read with its movie", 2, square, false, nothing, false},
        {"bytes left over", 2, leftOver, true, nothing, false},
        {"other records", 2, square, true,
         [](CShapeTag& tag) {
             const auto other = tag.m_ShapeWithStyle->Copy<CShapeWithStyleItem>(tag.GetParent(), tag.GetItemStyle());
             tag.SetShapeWithStyle(other.get());
         },
         false},
        {"other ids", 2, square, true,
         [](CShapeTag& tag) { tag.ForEachUsedCharacterId([](std::uint16_t&, CharacterUse) {}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes movie = testing_support::MakeMovie(8, {{c.code, c.body}, {1, {}}});
        CCollectingSink sink;
        CSWF swf(nullptr, kAnyStyle, true);
        swf.m_ReadBulkLater = c.later;
        ASSERT_EQ(LoadMovie(swf, movie.data(), movie.size(), &sink), LoadResult::Loaded);
        auto* tag = dynamic_cast<CShapeTag*>(swf.m_Tags->GetTag(0));
        ASSERT_NE(tag, nullptr);
        const int red = FirstFillColor(*tag)->GetColor();
        ASSERT_EQ(red, 0x0000FF);
        c.set(*tag);
        // Changed in place, which a job that lets the records go never does: it shows
        // whether they were read again.
        FirstFillColor(*tag)->SetColor(0x00FF00);
        const std::size_t reports = sink.Reports().size();
        EXPECT_EQ(tag->HoldsReadBody(), c.letGo);
        tag->LetReadBodyGo();
        EXPECT_FALSE(tag->HoldsReadBody());
        EXPECT_EQ(FirstFillColor(*tag)->GetColor(), c.letGo ? red : 0x00FF00);
        EXPECT_EQ(tag->HoldsReadBody(), c.letGo) << "read again";
        EXPECT_EQ(tag->m_ShapeWithStyle->m_ShapeRecords->GetSize(), 5);
        EXPECT_EQ(sink.Reports().size(), reports) << "read again, nothing is reported again";
        tag->LetReadBodyGo();
        tag->LetReadBodyGo();
        if (c.letGo) {
            EXPECT_EQ(testing_support::TagBody(testing_support::WriteMovie(swf), c.code), c.body);
        }
    }
}
