/*
 * Checks the distiller, which turns a loaded movie model into an authoring document, and its
 * folder, symbol and font pools. `Distilled` runs the whole path in its constructor: it builds and
 * reads the movie, patches the frame's left edge, loads the model and distils it. The tests then
 * read the document, the class info, the ok flag and the recorded messages from its fields. The
 * pool tests build their pools directly, without distilling anything.
 */
#include "flaer/tests/FlaerTestSupport.h"

#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "fla/timeline/Folder.h"
#include "flaer/distiller/Distiller.h"
#include "flaer/model/RavuRizaSwf.h"

#include <gtest/gtest.h>

#include <climits>

using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using Tavro::CDistiller;

namespace {

// Distils a movie of the given frame and rate; the document is kept.
struct Distilled {
    CRecordingInterface messages;
    std::unique_ptr<testing_support::ReadMovie> movie;
    RavuRiza::CRavuRizaSwf model;
    std::unique_ptr<Fla::CFla> fla;
    std::unique_ptr<AS2::OopInfo> classes;
    bool ok = false;

    Distilled(const MovieBuilder& builder, const Tavro::Tuning& tuning, std::int32_t xmin = 0, std::int32_t xmax = 11000,
              std::int32_t ymax = 8000)
        : movie(builder.Read(xmax, ymax, 29.97f))
    {
        // The left edge is written into the parsed header before `Load`, so the model and
        // distiller both see it; `Read` takes only the right and bottom edges.
        movie->swf->m_Header->m_FrameRect->m_Xmin = xmin;
        model.Load(movie->swf.get());
        CDistiller distiller(tuning, &messages);
        // `Distill` fills `fla` and `classes` through its arguments; `ok` keeps its result for the
        // tests to assert first.
        ok = distiller.Distill(&model, fla, classes);
    }
};

TEST(DistillerTest, HeaderAndSettingsGoIntoTheDocument)
{
    MovieBuilder movie;
    movie.Background(10, 20, 30).Show();
    Tavro::Tuning tuning;
    tuning.fla.showGrid = true;
    tuning.fla.snapToGrid = true;
    tuning.fla.furtherOption2 = true;
    tuning.fla.secondColor = 0x80102030;
    tuning.fla.rulerUnits = 2;
    const Distilled d(movie, tuning, 0, 11000, 8000);
    ASSERT_TRUE(d.ok);
    // A movie without classes leaves the class info empty.
    EXPECT_FALSE(d.classes);
    EXPECT_EQ(d.fla->m_Stage.m_XMax, 11000);
    EXPECT_EQ(d.fla->m_Stage.m_YMax, 8000);
    // 29.97 as the movie's unsigned 8.8 holds it.
    EXPECT_FLOAT_EQ(d.fla->m_FrameRate, 7672 / 256.0f);
    EXPECT_EQ(d.fla->m_Background, Fla::CColor(10, 20, 30, 255));
    EXPECT_EQ(d.fla->m_GridFlags, Fla::CFla::ShowGrid | Fla::CFla::SnapToGrid);
    EXPECT_EQ(d.fla->m_OptionBits, 4);
    // The packed colour is read with the alpha in the high byte, then red, green and blue:
    // 0x80102030 gives (0x10, 0x20, 0x30, 0x80).
    EXPECT_EQ(d.fla->m_SecondColor, Fla::CColor(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(d.fla->m_RulerUnits, 2);
    EXPECT_EQ(d.fla->m_GridSnapAccuracy, 1);
    EXPECT_EQ(d.messages.Texts("message"), std::vector<std::string>{"Starting conversion..."});
}

TEST(DistillerTest, StageIsTheFrameSizeClampedToTheDocument)
{
    struct Case {
        std::int32_t xmin, xmax;
        std::int32_t width;
        bool warned;
    };
    // Width is xmax minus xmin, limited to 0..0xFFFF, with one warning when limited. Examples:
    // 0..100000 gives 0xFFFF, 500..100 gives 0, and INT_MIN..INT_MAX expects 0xFFFF rather than a
    // wrapped value.
    const Case cases[] = {
        {200, 11200, 11000, false},     // the size counts, not the right edge
        {0, 100000, 0xFFFF, true},
        {500, 100, 0, true},
        {INT_MIN, INT_MAX, 0xFFFF, true},
    };
    MovieBuilder movie;
    movie.Show();
    for (const Case& c : cases) {
        const Distilled d(movie, Tavro::Tuning(), c.xmin, c.xmax);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.fla->m_Stage.m_XMax - d.fla->m_Stage.m_XMin, c.width) << c.xmin << " " << c.xmax;
        EXPECT_EQ(d.messages.Texts("warning").size(), c.warned ? 1u : 0u) << d.messages.All();
    }
}

TEST(DistillerTest, PaletteRowsReplaceTheDefaultSwatches)
{
    MovieBuilder movie;
    movie.Show();
    Tavro::Tuning tuning;
    EXPECT_EQ(Distilled(movie, tuning).fla->m_SolidColors.m_Definitions.size(), 315u);
    tuning.fla.palette.m_Rows.resize(3);
    tuning.fla.palette.m_Rows[1][2] = Fla::CColor(1, 2, 3, 4);
    const Distilled d(movie, tuning);
    // Three rows give 63 swatches, so 21 per row; row 1, column 2 lands at 1*21+2 = 23.
    ASSERT_EQ(d.fla->m_SolidColors.m_Definitions.size(), 63u);
    EXPECT_EQ(d.fla->m_SolidColors.m_Definitions[23].m_Style.m_Color, Fla::CColor(1, 2, 3, 4));
    EXPECT_EQ(d.fla->m_GradientColors.m_Definitions.size(), 2u);
}

TEST(DistillerTest, FoldersAreFoundOrMadeByPath)
{
    Fla::CFla document;
    Tavro::CFolderPool folders;
    folders.SetDocument(&document);
    // An empty path makes no folder.
    EXPECT_EQ(folders.Hire({}), nullptr);
    Fla::CFolder* shapes = folders.Hire({"Shapes"});
    EXPECT_EQ(folders.Hire({"Shapes"}), shapes);
    Fla::CFolder* inner = folders.Hire({"Shapes", "Inner"});
    EXPECT_EQ(inner->m_Entry.m_Parent, &shapes->m_Entry);
    EXPECT_EQ(inner->m_Entry.m_Name, "Inner");
    // The same name under another parent is another folder.
    EXPECT_NE(folders.Hire({"Inner"}), inner);
    // Three folders: Shapes, Shapes/Inner and the top-level Inner.
    EXPECT_EQ(document.m_Folders.GetSize(), 3u);
}

TEST(DistillerTest, PoolsKeepTheFirstValue)
{
    Tavro::CPool<std::uint16_t, Fla::CSymbol*> pool;
    Fla::CSymbol a, b;
    EXPECT_EQ(pool.Find(5), nullptr);
    EXPECT_TRUE(pool.Add(5, &a));
    // A second value for a key is refused, and the first value stays.
    EXPECT_FALSE(pool.Add(5, &b));
    EXPECT_EQ(pool.Find(5), &a);

    Tavro::CFontPool fonts;
    Tavro::CFont* font = fonts.AddFont(3);
    EXPECT_EQ(fonts.AddFont(3), font);
    EXPECT_EQ(fonts.GetFont(4), nullptr);
    // A newly added font maps an unknown glyph to '?' and is named "_sans".
    EXPECT_EQ(font->GetChar(0), L'?');
    EXPECT_EQ(font->m_Name, "_sans");
}

} // namespace
