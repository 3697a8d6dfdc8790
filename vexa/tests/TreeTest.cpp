#include "vexa/tests/MovieBuilder.h"
#include "vexa/tests/ScriptMovies.h"

#include "vexa/tree/button.h"
#include "vexa/tree/font.h"
#include "vexa/tree/image.h"
#include "vexa/tree/namer.h"
#include "vexa/tree/shape.h"
#include "vexa/tree/sound.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/text.h"
#include "vexa/tree/timeline.h"

#include "vexa/progress/progress.h"

#include "testing/helpers/SwfTestSupport.h"

#include "LowCore/core/Diagnostics.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/movie/SWF.h"

#include <gtest/gtest.h>

#include <pthread.h>

using namespace movie_builder;
using namespace vexa::tree;

namespace {

std::vector<std::uint32_t> ids(const pool_base& p)
{
    std::vector<std::uint32_t> out;
    for (resource* r : p)
        out.push_back(static_cast<identified*>(r)->get_id());
    return out;
}

std::vector<std::string> names(const pool_base& p)
{
    namer n;
    std::vector<std::string> out;
    for (resource* r : p)
        out.push_back(n.get_name(*r));
    return out;
}

// Depth and placed id of every placement of a frame.
std::vector<std::pair<std::uint32_t, std::uint32_t>> placed(const frame& f)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const auto& p : f.get_placements())
        out.emplace_back(p.get_depth(), p.get_placeable()->get_id());
    return out;
}

} // namespace

TEST(ResourceTree, PoolsFollowIdsAndLaterDefinitionsComeFirst)
{
    auto tree = tree_of(movie({shape3(5), shape3(3), shape3(5), shape3(9), show_frame()}));
    ASSERT_TRUE(tree);
    EXPECT_EQ(ids(tree->get_shapes()), (std::vector<std::uint32_t>{3, 5, 5, 9}));
    const auto& shapes = tree->get_shapes();
    // The later of the two definitions of id 5 is listed and found first.
    EXPECT_EQ(shapes.node(1)->get_tag(), tree->get_document().m_Tags->GetTag(2));
    EXPECT_EQ(shapes.find(5), shapes.node(1));
    EXPECT_EQ(shapes.find(4), nullptr);
    EXPECT_EQ(ids(tree->get_placeables()), (std::vector<std::uint32_t>{3, 5, 5, 9}));
    EXPECT_TRUE(tree->get_images().empty());
}

TEST(ResourceTree, BitmapFillsLinkOnlyBitmapsDefinedBefore)
{
    const Bytes pixels(4 * 2 * 2, 0x7F);
    auto tree = tree_of(movie({
        lossless(1, 7, 5, 2, 2, pixels),
        lossless(1, 8, 5, 2, 2, pixels),
        shape3(1, 7),
        shape3(2, 99),              // no such bitmap
        shape3(3, 12),              // bitmap 12 comes later
        shape4_line_bitmap(4, 8),   // a DefineShape4 line style filled with a bitmap
        lossless(1, 12, 5, 2, 2, pixels),
        show_frame(),
    }));
    ASSERT_TRUE(tree);
    auto linked = [&](std::uint32_t id) {
        std::vector<std::uint32_t> out;
        for (image* i : tree->get_shapes().find(id)->get_images())
            out.push_back(i->get_id());
        return out;
    };
    EXPECT_EQ(linked(1), (std::vector<std::uint32_t>{7}));
    EXPECT_TRUE(linked(2).empty());
    EXPECT_TRUE(linked(3).empty());
    EXPECT_EQ(linked(4), (std::vector<std::uint32_t>{8}));
}

TEST(ResourceTree, FramesAreCutAtShowFrames)
{
    struct Case {
        const char* name;
        std::vector<TagRecord> tags;
        std::size_t frames;
    };
    const Case cases[] = {
        {"empty list", {}, 0},
        {"one ShowFrame", {show_frame()}, 1},
        {"tags after the last ShowFrame", {show_frame(), label("x")}, 2},
        {"three frames", {show_frame(), show_frame(), label("y"), show_frame()}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tree = tree_of(movie({define_sprite(1, c.tags), show_frame()}));
        ASSERT_TRUE(tree);
        const sprite& s = *tree->get_sprites().find(1);
        ASSERT_EQ(s.get_frames().size(), c.frames);
        for (std::size_t i = 0; i < c.frames; ++i)
            EXPECT_EQ(s.get_frames()[i]->get_number(), i);
    }
    auto tree = tree_of(movie({define_sprite(1, {show_frame(), label("x")}), show_frame()}));
    EXPECT_EQ(tree->get_sprites().find(1)->get_frames()[1]->get_labels(), (std::vector<std::string>{"x"}));
}

TEST(ResourceTree, DisplayListRunsFromFrameToFrame)
{
    auto tree = tree_of(movie({
        shape3(1),
        shape3(2),
        place(1, 1),
        place2(3),          // moves an empty depth: no character, no placement
        show_frame(),
        place2(1),          // moves depth 1: still shape 1
        place2(2, 2),
        show_frame(),
        remove2(1),
        place2(1, 2),       // a fresh record at depth 1
        show_frame(),
        remove2(2),
        show_frame(),
    }));
    ASSERT_TRUE(tree);
    const auto& frames = tree->get_main_timeline().get_frames();
    ASSERT_EQ(frames.size(), 4u);
    using P = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(placed(*frames[0]), (P{{1, 1}}));
    EXPECT_EQ(placed(*frames[1]), (P{{1, 1}, {2, 2}}));
    EXPECT_EQ(placed(*frames[2]), (P{{1, 2}, {2, 2}}));
    EXPECT_EQ(placed(*frames[3]), (P{{1, 2}}));
    // A change makes a new place object; depth 1 of frame 2 starts over.
    EXPECT_NE(frames[1]->get_placement(1)->place, frames[0]->get_placement(1)->place);
    EXPECT_NE(frames[2]->get_placement(1)->place, frames[1]->get_placement(1)->place);
    EXPECT_EQ(frames[3]->get_placement(2), nullptr);
    // A depth that stays as it was shares its place object with the frame before.
    EXPECT_EQ(frames[2]->get_placement(2)->place, frames[1]->get_placement(2)->place);
}

TEST(ResourceTree, PlaceTagsApplyInOrder)
{
    auto tree = tree_of(movie({
        shape3(1),
        place2(1, 1, "first"),
        place3_blend(1, 5),
        show_frame(),
        place(1, 1),
        show_frame(),
    }));
    ASSERT_TRUE(tree);
    const auto& frames = tree->get_main_timeline().get_frames();
    const placeobject& blended = *frames[0]->get_placement(1)->place;
    EXPECT_EQ(blended.get_name(), "first");
    EXPECT_EQ(blended.get_kind(), 2);
    EXPECT_TRUE(blended.get_flags() & placeobject::has_blend_mode);
    EXPECT_EQ(blended.get_blend_mode(), 5u);
    const placeobject& plain = *frames[1]->get_placement(1)->place;
    EXPECT_EQ(plain.get_kind(), 0);
    EXPECT_FALSE(plain.get_flags() & placeobject::has_blend_mode);
    EXPECT_EQ(plain.get_name(), "");
}

// Each frame's state of a depth starts from the state of the frame before when the
// depth's chain of tags goes on, and from nothing when it starts afresh; frames give the
// same state in whatever order they are decompiled.
TEST(ResourceTree, EachFrameTakesTheStateItsChainLeaves)
{
    const Bytes bytes = movie({
        shape3(1),
        place2(1, 1, "a"), show_frame(),      // 0
        place3_blend(1, 5), show_frame(),     // 1
        place2(1, 0, "b"), show_frame(),      // 2: a move keeps the blend mode
        remove2(1), place2(1, 1), show_frame(), // 3: afresh
        place(1, 1), show_frame(),            // 4: a PlaceObject starts over
        place2(1, 0, "c"), show_frame(),      // 5
    });
    struct State {
        std::string name;
        int kind;
        bool blended;
        std::uint32_t blend;
    };
    const State expected[] = {{"a", 1, false, 0}, {"a", 2, true, 5}, {"b", 1, true, 5},
                              {"", 1, false, 0},  {"", 0, false, 0}, {"c", 1, false, 0}};
    for (const std::vector<int>& order : {std::vector<int>{0, 1, 2, 3, 4, 5}, std::vector<int>{5, 2, 0, 4, 1, 3}}) {
        SCOPED_TRACE(::testing::PrintToString(order));
        auto tree = tree_of(bytes);
        ASSERT_TRUE(tree);
        const auto& frames = tree->get_main_timeline().get_frames();
        ASSERT_EQ(frames.size(), 6u);
        for (const int f : order) {
            SCOPED_TRACE(f);
            frames[f]->decompile();
            const placeobject& place = *frames[f]->get_placement(1)->place;
            EXPECT_EQ(place.get_name(), expected[f].name);
            EXPECT_EQ(place.get_kind(), expected[f].kind);
            EXPECT_EQ((place.get_flags() & placeobject::has_blend_mode) != 0, expected[f].blended);
            if (expected[f].blended) {
                EXPECT_EQ(place.get_blend_mode(), expected[f].blend);
            }
        }
    }
}

namespace {

// A move of `depth` with a matrix, a colour transform (add terms only), a ratio and a
// clip depth.
TagRecord move_with_all(std::uint16_t depth, std::uint16_t ratio, std::uint16_t clip_depth)
{
    BitWriter w;
    w.u8(0x01 | 0x04 | 0x08 | 0x10 | 0x40).u16(depth).identity();
    w.bits(1, 1).bits(0, 1).bits(8, 4).bits(10, 8).bits(20, 8).bits(30, 8).bits(0, 8);
    return {26, w.u16(ratio).u16(clip_depth).done()};
}

} // namespace

// What few placements carry (a colour transform, a name, clip actions) and the small
// fields (a ratio, a clip depth, each of which may be 0 or 0xFFFF) stay with the depth
// through later moves, frame after frame, and go with a PlaceObject or a removal.
TEST(ResourceTree, RareAndSmallPlacementStateStaysUntilTheDepthStartsOver)
{
    auto tree = tree_of(movie({
        define_sprite(1, {show_frame()}),
        script_movies::place_clip(1, 1, {{1, "stop"}}), show_frame(),   // 0
        move_with_all(1, 0xFFFF, 0), show_frame(),       // 1
        place2(1, 0, "n"), show_frame(),                 // 2
        place2(1), show_frame(),                         // 3
        move_with_all(1, 0, 0xFFFF), show_frame(),       // 4
        place(1, 1), show_frame(),                       // 5: starts over
        place2(1, 0, "m"), show_frame(),                 // 6
        remove2(1), place2(1, 1), show_frame(),          // 7: starts over
    }));
    ASSERT_TRUE(tree);
    const auto& frames = tree->get_main_timeline().get_frames();
    ASSERT_EQ(frames.size(), 8u);
    constexpr std::uint32_t none = placeobject::none;
    const struct {
        bool clip_actions;   // those of frame 0's place tag
        bool cxform;
        std::string name;
        std::uint32_t ratio, clip_depth;
        int kind;
    } expected[] = {
        {true, false, "", none, none, 1},   {true, true, "", 0xFFFF, 0, 1},  {true, true, "n", 0xFFFF, 0, 1},
        {true, true, "n", 0xFFFF, 0, 1},    {true, true, "n", 0, 0xFFFF, 1}, {false, false, "", none, none, 0},
        {false, false, "m", none, none, 1}, {false, false, "", none, none, 1},
    };
    const CTagsItem& tags = *tree->get_document().m_Tags;
    const CTag* clip_tag = tags.GetTag(1);
    const CCXFormItem* first_cxform = nullptr;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        const auto* p = frames[f]->get_placement(1);
        ASSERT_NE(p, nullptr);
        const placeobject& place = *p->get_placeobject();
        EXPECT_EQ(p->get_depth(), 1u);
        EXPECT_EQ(p->get_placeable(), tree->get_sprites().find(1));
        EXPECT_EQ(static_cast<const CTag*>(place.get_clip_actions()), expected[f].clip_actions ? clip_tag : nullptr);
        EXPECT_EQ(place.get_color_transform() != nullptr, expected[f].cxform);
        EXPECT_EQ(place.get_name(), expected[f].name);
        EXPECT_EQ(place.get_ratio(), expected[f].ratio);
        EXPECT_EQ(place.get_clip_depth(), expected[f].clip_depth);
        EXPECT_EQ(place.get_kind(), expected[f].kind);
        EXPECT_EQ(place.get_place3(), nullptr);
        // Only the tags of frames 0 and 7 carry no matrix.
        EXPECT_EQ(place.get_matrix() != nullptr, f != 0 && f != 7);
        if (f == 1)
            first_cxform = place.get_color_transform();
        if (f == 2 || f == 3) {
            EXPECT_EQ(place.get_color_transform(), first_cxform);
        }
    }
    EXPECT_NE(frames[4]->get_placement(1)->place->get_color_transform(), first_cxform);
    // The clip events are listed once, in the frame that placed them.
    ASSERT_NE(frames[0]->get_action(), nullptr);
    for (std::size_t f = 1; f < frames.size(); ++f)
        EXPECT_EQ(frames[f]->get_action(), nullptr) << f;
}

// A depth moved in each of many frames, on a thread with a small stack as a worker's may
// be: a frame in the middle decompiled first, then the tree let go, neither by a
// recursion as deep as the timeline.
TEST(ResourceTree, ALongChainDecompilesAndGoesWithoutDeepRecursion)
{
    constexpr int frames = 60000;
    std::vector<TagRecord> tags = {shape3(1), place2(1, 1, "first"), show_frame()};
    for (int frame = 1; frame < frames; ++frame) {
        tags.push_back(place2(1));
        tags.push_back(show_frame());
    }
    struct Work {
        std::unique_ptr<vexa::tree::swf> tree;
        std::string name;
    } work{tree_of(movie(tags)), {}};
    ASSERT_TRUE(work.tree);
    ASSERT_EQ(work.tree->get_main_timeline().get_frames().size(), std::size_t{frames});
    pthread_attr_t small;
    pthread_attr_init(&small);
    pthread_attr_setstacksize(&small, 256 * 1024);
    pthread_t thread;
    const auto run = [](void* data) -> void* {
        auto& w = *static_cast<Work*>(data);
        vexa::tree::frame& middle = *w.tree->get_main_timeline().get_frames()[frames / 2];
        middle.decompile();
        w.name = middle.get_placement(1)->place->get_name();
        w.tree.reset();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &small, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&small);
    EXPECT_EQ(work.name, "first");
    EXPECT_FALSE(work.tree);
}

// A tree built for objects that read no frame walks every timeline all the same, step
// for step as the cutting does (the job's progress and its cancellation hear of each),
// but keeps no frame and makes nothing the frames make.
TEST(ResourceTree, SkippedTimelinesKeepNoFrameAndTellEveryStep)
{
    const Bytes bytes = movie({
        shape3(1),
        define_sprite(2, {place(1, 1), show_frame(), label("x"), place2(1)}),
        place(1, 1), place2(1), stream_head2(), stream_block(), show_frame(),
        remove2(1), place2(3, 2), label("end"), show_frame(),
        place2(3),
    });
    struct counter : CCollectingSink {
        std::uint64_t items = 0;
        void OnItem() override { ++items; }
    };
    struct built {
        std::uint64_t items;
        std::size_t main_frames, sprite_frames, streams;
        std::vector<std::uint32_t> shapes, sprites;
    };
    const auto build = [&](swf::timelines cutting) {
        testing_support::ReadMovie read(bytes);
        EXPECT_TRUE(read.ok);
        counter steps;
        read.swf->m_Sink = &steps;
        progress::null_handler_t quiet;
        progress::progress root(quiet);
        swf tree(std::move(read.swf), root, cutting);
        tree.get_document().m_Sink = nullptr;
        return built{steps.items, tree.get_main_timeline().get_frames().size(),
                     tree.get_sprites().find(2)->get_frames().size(), tree.get_streaming_sounds().size(),
                     ids(tree.get_shapes()), ids(tree.get_sprites())};
    };
    const built cut = build(swf::timelines::cut);
    const built skipped = build(swf::timelines::skip);
    // Every tag of both timelines, and the frame each list's trailing tags make.
    EXPECT_EQ(cut.items, 4u + 1u + 12u + 1u);
    EXPECT_EQ(skipped.items, cut.items);
    EXPECT_EQ(cut.main_frames, 3u);
    EXPECT_EQ(cut.sprite_frames, 2u);
    EXPECT_EQ(cut.streams, 1u);
    EXPECT_EQ(skipped.main_frames, 0u);
    EXPECT_EQ(skipped.sprite_frames, 0u);
    EXPECT_EQ(skipped.streams, 0u);
    EXPECT_EQ(skipped.shapes, cut.shapes);
    EXPECT_EQ(skipped.sprites, cut.sprites);
}

// Every frame keeps its own run of placements, whole, however many frames came before
// it: seven depths over 1500 frames fill blocks that no run of seven divides, and each
// frame moves one depth, which alone gets a new place object.
TEST(ResourceTree, EveryFrameKeepsItsOwnPlacements)
{
    constexpr std::uint16_t depths = 7;
    constexpr int count = 1500;
    std::vector<TagRecord> tags = {shape3(1)};
    for (std::uint16_t d = 1; d <= depths; ++d)
        tags.push_back(place2(d, 1));
    tags.push_back(show_frame());
    for (int f = 1; f < count; ++f) {
        tags.push_back(place2(static_cast<std::uint16_t>(1 + f % depths)));
        tags.push_back(show_frame());
    }
    auto tree = tree_of(movie(tags));
    ASSERT_TRUE(tree);
    const auto& frames = tree->get_main_timeline().get_frames();
    ASSERT_EQ(frames.size(), std::size_t{count});
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> all = {{1, 1}, {2, 1}, {3, 1}, {4, 1},
                                                                      {5, 1}, {6, 1}, {7, 1}};
    for (int f = 0; f < count; ++f) {
        SCOPED_TRACE(f);
        ASSERT_EQ(placed(*frames[f]), all);
        if (f == 0)
            continue;
        for (std::uint32_t d = 1; d <= depths; ++d)
            EXPECT_EQ(frames[f]->get_placement(d)->place == frames[f - 1]->get_placement(d)->place,
                      d != static_cast<std::uint32_t>(1 + f % depths))
                << d;
    }
}

TEST(ResourceTree, SpritesSeeOnlyEarlierDefinitionsAndNeverThemselves)
{
    auto tree = tree_of(movie({
        shape3(1),
        define_sprite(10, {place(1, 1), place(2, 2), place(10, 3), show_frame()}),
        shape3(2),
        define_sprite(11, {place(10, 1), place(11, 2), show_frame()}),
        place(2, 1),
        place(11, 2),
        show_frame(),
    }));
    ASSERT_TRUE(tree);
    using P = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(placed(*tree->get_sprites().find(10)->get_frames()[0]), (P{{1, 1}}));
    EXPECT_EQ(placed(*tree->get_sprites().find(11)->get_frames()[0]), (P{{1, 10}}));
    EXPECT_EQ(placed(*tree->get_main_timeline().get_frames()[0]), (P{{1, 2}, {2, 11}}));
}

TEST(ResourceTree, PlacementsOfAllFramesAreCapped)
{
    // A thousand objects on the stage for three thousand frames: three million
    // placements from a movie of a few kilobytes. Objects whose character is not
    // defined count as well, since every frame walks them all the same.
    for (const bool defined : {true, false}) {
        SCOPED_TRACE(defined ? "defined character" : "undefined character");
        std::vector<TagRecord> tags;
        if (defined)
            tags.push_back(shape3(1));
        for (std::uint16_t depth = 1; depth <= 1000; ++depth)
            tags.push_back(place2(depth, 1));
        for (int f = 0; f < 3000; ++f)
            tags.push_back(show_frame());
        auto tree = tree_of(movie(tags));
        ASSERT_TRUE(tree);
        EXPECT_TRUE(tree->placements_capped());
        const auto& frames = tree->get_main_timeline().get_frames();
        ASSERT_EQ(frames.size(), 3000u);
        EXPECT_EQ(frames.front()->get_placements().size(), defined ? 1000u : 0u);
        EXPECT_TRUE(frames.back()->get_placements().empty());
        std::uint64_t total = 0;
        for (const auto& f : frames)
            total += f->get_placements().size();
        EXPECT_EQ(total, defined ? swf::max_placements : 0u);
    }
}

TEST(ResourceTree, StreamingSoundsOnePerTimelineInTimelineOrder)
{
    auto tree = tree_of(movie({
        define_sprite(9, {stream_head2(), stream_block(), show_frame(), stream_head2(), stream_block(), show_frame()}),
        define_sprite(4, {show_frame(), stream_head2(), stream_block(), show_frame()}),
        define_sprite(5, {stream_head2(), show_frame()}),   // a head without blocks
        stream_head2(),
        stream_block(),
        show_frame(),
    }));
    ASSERT_TRUE(tree);
    EXPECT_EQ(names(tree->get_streaming_sounds()),
              (std::vector<std::string>{"Streaming sound", "Streaming sound 4", "Streaming sound 9"}));
    auto* nine = static_cast<streaming_sound*>(tree->get_streaming_sounds().get(2));
    EXPECT_EQ(nine->get_data().size(), 2u);
    EXPECT_EQ(nine->get_data_size(), 8u);
    EXPECT_EQ(nine->get_head_frame(), 1u);
    EXPECT_EQ(tree->get_sprites().find(5)->get_streaming_sound(), nullptr);
    EXPECT_EQ(static_cast<streaming_sound*>(tree->get_streaming_sounds().get(1))->get_head_frame(), 1u);
}

TEST(ResourceTree, StartedSoundsAndButtonSounds)
{
    auto tree = tree_of(movie({define_sound(3), start_sound(3), start_sound(8), show_frame()}));
    ASSERT_TRUE(tree);
    const frame& f = *tree->get_main_timeline().get_frames()[0];
    ASSERT_EQ(f.get_started_sounds().size(), 1u);
    EXPECT_EQ(f.get_started_sounds()[0].first->get_id(), 3u);
    event_sound& s = *tree->get_event_sounds().find(3);
    EXPECT_EQ(s.get_data().size(), 1u);
    EXPECT_EQ(&s.cast_to_resource(), static_cast<resource*>(&s));
}

TEST(ResourceTree, FontInfoMergesOnlyIntoAnEarlierFont)
{
    auto tree = tree_of(movie({
        font_info(1, "Early", {'a'}),
        font1(1, 2),
        font_info(1, "Arial", {'H', 0x93}),
        font2(2, "Verdana", {'x', 0x263A}, true, true),
        show_frame(),
    }));
    ASSERT_TRUE(tree);
    font& one = *tree->get_fonts().find(1);
    EXPECT_EQ(one.get_name(), "Arial");
    EXPECT_EQ(one.get_glyphs_count(), 2u);
    EXPECT_EQ(one.get_char(0), L'H');
    // Eight-bit codes read as the Windows code page: 0x93 is a left double quote.
    EXPECT_EQ(one.get_char(1), L'\u201C');
    EXPECT_EQ(one.get_char(2), L'?');
    font& two = *tree->get_fonts().find(2);
    EXPECT_EQ(two.get_name(), "Verdana");
    EXPECT_EQ(two.get_char(1), L'\u263A');
    EXPECT_TRUE(two.is_bold());
    EXPECT_TRUE(two.is_italic());
    EXPECT_EQ(two.get_encoding(), font::wide);
}

TEST(ResourceTree, StaticTextReadsItsFontsCodes)
{
    auto tree = tree_of(movie({
        font2(1, "A", {'H', 'i'}),
        font1(2, 3),   // outlines without codes
        define_text(5, {{1, 240, 0, -1, {0, 1, 7}}, {2, 240, 300, -1, {0, 1}}, {9, 240, -1, -1, {0}}}),
        show_frame(),
    }));
    ASSERT_TRUE(tree);
    text& t = *tree->get_texts().find(5);
    EXPECT_EQ(t.get_text(), L"Hi????");
    ASSERT_EQ(t.get_fonts().size(), 2u);
    EXPECT_EQ(t.get_fonts()[0]->get_id(), 1u);
    ASSERT_NE(t.get_bounds(), nullptr);
}

TEST(ResourceTree, DynamicTextDecodesByMovieVersion)
{
    // Version 5 reads bytes that are not UTF-8 as the Windows code page; later
    // versions mark them as unreadable.
    const std::string latin = "caf\xE9";
    auto old = tree_of(movie({edit_text(1, latin), show_frame()}, 5));
    auto young = tree_of(movie({edit_text(1, latin), edit_text(2, "na\xC3\xAFve"), show_frame()}, 8));
    ASSERT_TRUE(old && young);
    EXPECT_EQ(old->get_texts().find(1)->get_text(), L"caf\u00E9");
    EXPECT_EQ(young->get_texts().find(1)->get_text(), L"caf\uFFFD");
    EXPECT_EQ(young->get_texts().find(2)->get_text(), L"na\u00EFve");
    EXPECT_TRUE(is_a<dynamic_text>(*young->get_texts().find(2)));
    EXPECT_FALSE(is_a<static_text>(*young->get_texts().find(2)));
}

TEST(ResourceTree, VisitsForwardToTheBaseKinds)
{
    struct counter : visitor {
        using visitor::visit;
        int showables = 0;
        int identifieds = 0;
        void visit(showable&) override { ++showables; }
        void visit(identified&) override { ++identifieds; }
    };
    auto tree = tree_of(movie({
        lossless(1, 1, 5, 1, 1, Bytes(4, 0)),
        shape3(2),
        font2(3, "F", {'a'}),
        edit_text(4, "t"),
        define_sprite(5, {show_frame()}),
        define_sound(6),
        show_frame(),
    }));
    ASSERT_TRUE(tree);
    counter c;
    for (resource* r : tree->get_placeables())
        r->accept_visitor(c);
    for (resource* r : tree->get_images())
        r->accept_visitor(c);
    for (resource* r : tree->get_fonts())
        r->accept_visitor(c);
    // Shape, text and sprite are showable; the sound, bitmap and font stop at
    // identified.
    EXPECT_EQ(c.showables, 3);
    EXPECT_EQ(c.identifieds, 3);
}

TEST(ResourceTree, NamesAndGroups)
{
    auto tree = tree_of(movie({
        lossless(1, 0, 5, 1, 1, Bytes(4, 0)),
        shape3(2),
        edit_text(9, "t"),
        define_text(4, {}),
        define_sprite(7, {show_frame(), show_frame(), show_frame()}),
        show_frame(),
    }));
    ASSERT_TRUE(tree);
    namer n;
    EXPECT_EQ(n.get_name(*tree->get_images().find(0)), "Image 0");
    EXPECT_EQ(n.get_name(*tree->get_texts().find(9)), "Dynamic text 9");
    EXPECT_EQ(n.get_wide_name(*tree->get_texts().find(4)), L"Static text 4");
    EXPECT_EQ(n.get_name(*tree->get_sprites().find(7)->get_frames()[2]), "Frame 2");
    EXPECT_EQ(n.get_name(*tree->get_main_timeline().get_frames()[0]), "Frame 0");

    group_namer groups;
    EXPECT_EQ(groups.get_name(resource_kind::morphs), "Moprhs");
    EXPECT_EQ(groups.get_name(resource_kind::video), "Videos");
    EXPECT_EQ(groups.get_wide_name(resource_kind::scripts), L"Scripts");
    EXPECT_EQ(get_pool(*tree, resource_kind::frames).size(), 1u);
    EXPECT_EQ(get_pool(*tree, resource_kind::texts).size(), 2u);
    EXPECT_THROW(get_pool(*tree, static_cast<resource_kind>(11)), std::logic_error);
    EXPECT_THROW(groups.get_name(static_cast<resource_kind>(-1)), std::logic_error);
}

TEST(ResourceTree, EveryCorpusMovieBuilds)
{
    std::size_t built = 0;
    for (const auto& path : testing_support::CorpusMovies()) {
        SCOPED_TRACE(path.string());
        testing_support::ReadMovie read(testing_support::ReadBytes(path));
        if (!read.ok)
            continue;
        const int showFrames = read.swf->m_Tags->CountShowFrames();
        const int tags = read.swf->m_Tags->GetSize();
        const bool trailing = tags > 0 && read.swf->m_Tags->GetTag(tags - 1)->m_TagCode != 1;
        read.swf->m_Sink = nullptr;
        progress::null_handler_t quiet;
        progress::progress root(quiet);
        swf tree(std::move(read.swf), root);
        EXPECT_EQ(tree.get_main_timeline().get_frames().size(), std::size_t(showFrames + (trailing ? 1 : 0)));
        for (resource* r : tree.get_images())
            static_cast<image*>(r)->get_width();
        for (resource* r : tree.get_texts())
            static_cast<text*>(r)->get_text();
        ++built;
    }
    EXPECT_GT(built, 500u);
}
