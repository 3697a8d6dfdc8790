// The script tree of a movie: where each script sits, what it is named, its text.
#include "vexa/tests/ScriptMovies.h"

#include "vexa/tree/as/action.h"
#include "vexa/tree/as/visitor.h"
#include "vexa/tree/swf.h"

#include "LowCoreBase/base/Str.h"

#include <gtest/gtest.h>

using namespace movie_builder;
using namespace script_movies;
using namespace vexa::tree;

namespace {

// Clip event flags are 32-bit masks passed to place_clip, while kRelease and kRollOver are 16-bit
// button conditions passed to button2; each is a single bit, so combining them with | selects
// several events at once.
constexpr std::uint32_t kLoad = 1u << 0, kEnterFrame = 1u << 1, kPress = 1u << 10, kKeyPress = 1u << 17;
constexpr std::uint16_t kRelease = 1u << 3, kRollOver = 1u << 0;

// Returns "unreadable" instead of failing when tree_of gives nothing, so a broken movie shows up
// as a plain mismatch in EXPECT_EQ rather than a null dereference.
std::string Outline(const Bytes& bytes)
{
    auto tree = tree_of(bytes);
    return tree ? outline(tree->get_actions()) : "unreadable";
}

} // namespace

TEST(ScriptTree, AMovieWithoutScriptsHasAnEmptyPool)
{
    auto tree = tree_of(movie({shape3(1), place(1, 1), show_frame()}));
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->get_actions().empty());
    namer n;
    // An empty pool still gets a name from action_namer, and that name is the empty wide string.
    EXPECT_EQ(as::action_namer(n).get_wide_name(tree->get_actions()), L"");
}

TEST(ScriptTree, FramesSpritesAndButtonsInTheirSectionsWhateverTheTagOrder)
{
    // Tags are deliberately out of order: button 30 comes first, sprite 7 comes before sprite 5,
    // and the main-timeline actions come last; button 21 has an empty script.
    const Bytes bytes = movie({
        button2(30, {{kRelease, "stop"}, {kRollOver | (13 << 9), "play"}}),
        define_sprite(7, {do_action("stop"), show_frame(), show_frame(), do_action("play"), show_frame()}),
        do_init(7, "play"),
        button1(20, "stop"),
        button1(21, ""),
        define_sprite(5, {do_action("stop"), do_action("play"), show_frame()}),
        do_action("stop"),
        do_action("play"),
        show_frame(),
        show_frame(),
        do_action("stop"),
        show_frame(),
    });
    // Sections run in this order: main frames, sprites by ascending id, then buttons by ascending
    // id. A frame is numbered by how many show_frame tags come before it, so the lone stop after
    // two show_frames is Frame 2, and Frame 1 has no entry. Action tag numbers restart in each
    // frame. An InitClip is listed before its sprite's frames. Button 21 has no entry because its
    // script is empty, and in 13 << 9 the value shifted into the upper bits becomes the keyPress
    // shown as "<Enter>".
    EXPECT_EQ(Outline(bytes), "Frame 0\n"
                              "  Action tag #0\n"
                              "  Action tag #1\n"
                              "Frame 2\n"
                              "  Action tag #0\n"
                              "Sprite 5\n"
                              "  Frame 0\n"
                              "    Action tag #0\n"
                              "    Action tag #1\n"
                              "Sprite 7\n"
                              "  InitClip\n"
                              "  Frame 0\n"
                              "    Action tag #0\n"
                              "  Frame 2\n"
                              "    Action tag #0\n"
                              "Button 20\n"
                              "  On press\n"
                              "Button 30\n"
                              "  On release\n"
                              "  On keyPress \"<Enter>\", rollOver\n");
}

// A redefined sprite or button keeps its scripts: of one id, the later definition is
// listed first, however the ids run.
TEST(ScriptTree, RedefinitionsStandBeforeTheDefinitionsTheyFollow)
{
    const Bytes bytes = movie({
        define_sprite(9, {do_action(R"(push "nine"; trace)"), show_frame()}),
        define_sprite(5, {do_action(R"(push "five, first"; trace)"), show_frame()}),
        button1(4, R"(push "four, first"; trace)"),
        define_sprite(5, {do_action(R"(push "five, second"; trace)"), show_frame()}),
        button1(4, R"(push "four, second"; trace)"),
        define_sprite(2, {do_action(R"(push "two"; trace)"), show_frame()}),
        show_frame(),
    });
    // Each definition here holds exactly one script, so taking index 0 of the first frame or of
    // the button is enough to tell them apart.
    auto tree = tree_of(bytes);
    ASSERT_TRUE(tree);
    std::vector<std::wstring> texts;
    for (resource* pooled : tree->get_actions()) {
        if (auto* sprite = dynamic_cast<as::sprite_action*>(pooled))
            texts.push_back(sprite->get_frame_actions()[0]->get_scripts()[0]->get_script());
        else if (auto* button = dynamic_cast<as::button_action*>(pooled))
            texts.push_back(button->get_scripts()[0]->get_script());
    }
    // Ids ascend (2, 5, 9) for sprites and then for buttons; within id 5 and id 4 the second
    // definition comes first. A button script is wrapped in an on (press) head, but a frame script
    // is not.
    EXPECT_EQ(texts, (std::vector<std::wstring>{
                         L"trace(\"two\");\n",
                         L"trace(\"five, second\");\n",
                         L"trace(\"five, first\");\n",
                         L"trace(\"nine\");\n",
                         L"on (press)\n{\n    trace(\"four, second\");\n}\n",
                         L"on (press)\n{\n    trace(\"four, first\");\n}\n",
                     }));
}

TEST(ScriptTree, AnInitClipForALaterSpriteIsIgnoredAndALaterOneReplacesTheFirst)
{
    // The first do_init comes before sprite 4 exists and is dropped. Of the two that follow, only
    // the last is kept, so the outline shows a single InitClip.
    const Bytes bytes = movie({
        do_init(4, "stop"),
        define_sprite(4, {show_frame()}),
        do_init(4, "stop"),
        do_init(4, R"(push "second"; trace)"),
        show_frame(),
    });
    auto tree = tree_of(bytes);
    ASSERT_TRUE(tree);
    EXPECT_EQ(outline(tree->get_actions()), "Sprite 4\n  InitClip\n");
    auto* sprite = static_cast<as::sprite_action*>(tree->get_actions().get(0));
    EXPECT_EQ(sprite->get_initclip()->get_script(), L"#initclip 0\ntrace(\"second\");\n#endinitclip");
}

// An instance's handlers are listed once, in the frame that places them, however long
// it stays; placed again, it lists them again.
TEST(ScriptTree, ClipEventsAreListedWhereTheirInstanceIsPlaced)
{
    // Frames 0 to 2 keep the clip on stage, remove2 falls in frame 3, and the second place_clip
    // lands in frame 4. So the handlers appear in Frame 0 and Frame 4 only.
    const Bytes bytes = movie({
        define_sprite(3, {show_frame()}),
        place_clip(2, 3, {{kLoad | kEnterFrame, "stop"}, {kPress | kKeyPress, "play", '/'}}),
        show_frame(),
        show_frame(),
        show_frame(),
        remove2(2),
        show_frame(),
        place_clip(2, 3, {{kLoad, "play"}}),
        show_frame(),
        show_frame(),
    });
    // Event names inside one handler are listed alphabetically, and a keyPress carries its key in
    // quotes.
    EXPECT_EQ(Outline(bytes), "Frame 0\n"
                              "  ClipEvent for Sprite 3 at Layer 2\n"
                              "    On enterFrame, load\n"
                              "    On keyPress \"/\", press\n"
                              "Frame 4\n"
                              "  ClipEvent for Sprite 3 at Layer 2\n"
                              "    On load\n");
}

TEST(ScriptTree, ScriptsDecompileWithTheirHeads)
{
    const Bytes bytes = movie({
        define_sprite(3, {show_frame()}),
        button1(8, "play"),
        place_clip(1, 3, {{kLoad | kPress, "stop"}}),
        do_action(R"(push "x", 1; setVariable)"),
        show_frame(),
    });
    auto tree = tree_of(bytes);
    ASSERT_TRUE(tree);
    auto& pool = tree->get_actions();
    // Sprite 3 has no scripts, so it gets no pool entry; the pool holds only Frame 0 and Button 8.
    ASSERT_EQ(pool.size(), 2u);
    auto* frame0 = static_cast<as::frame_action*>(pool.get(0));
    ASSERT_EQ(frame0->get_scripts().size(), 1u);
    EXPECT_EQ(frame0->get_scripts()[0]->get_script(), L"x = 1;\n");
    // A frame script's event is its action tag index as text, here "0".
    EXPECT_EQ(frame0->get_scripts()[0]->get_event(), "0");
    ASSERT_EQ(frame0->get_clipevents().size(), 1u);
    as::clipevent_script& clip = *frame0->get_clipevents()[0]->get_scripts()[0];
    EXPECT_EQ(clip.get_event(), "load, press");
    EXPECT_EQ(clip.get_script(), L"onClipEvent(load)\n{\n    stop();\n}\non(press)\n{\n    stop();\n}\n");
    auto* button = static_cast<as::button_action*>(pool.get(1));
    EXPECT_EQ(button->get_scripts()[0]->get_script(), L"on (press)\n{\n    play();\n}\n");
}

TEST(ScriptTree, EveryNodeKnowsItsParent)
{
    const Bytes bytes = movie({define_sprite(3, {do_action("stop"), show_frame()}), do_init(3, "stop"), show_frame()});
    auto tree = tree_of(bytes);
    ASSERT_TRUE(tree);
    auto* sprite = static_cast<as::sprite_action*>(tree->get_actions().get(0));
    // The sprite's parent is the pool itself, not the tree.
    EXPECT_EQ(sprite->get_parent(), &tree->get_actions());
    EXPECT_EQ(sprite->get_initclip()->get_parent(), sprite);
    const auto& frame = *sprite->get_frame_actions()[0];
    EXPECT_EQ(frame.get_parent(), sprite);
    EXPECT_EQ(frame.get_scripts()[0]->get_parent(), &frame);
}

TEST(ScriptTree, ClipEventsShownInFrameAfterFrameStopAtTheCap)
{
    // 140 clips of 1000 handlers, one placed a frame, would be 140,000 scripts.
    const std::vector<ClipEvent> handlers(1000, ClipEvent{kLoad, "stop"});
    std::vector<TagRecord> tags = {define_sprite(3, {show_frame()})};
    // Each of the 140 frames places a new clip of 1000 handlers at its own depth, and no clip is
    // removed.
    for (std::uint16_t depth = 1; depth <= 140; ++depth) {
        tags.push_back(place_clip(depth, 3, handlers));
        tags.push_back(show_frame());
    }
    auto tree = tree_of(movie(tags));
    ASSERT_TRUE(tree);
    auto& pool = tree->get_actions();
    EXPECT_TRUE(pool.clipevents_capped());
    std::size_t scripts = 0;
    // Every entry here is a frame_action, since sprite 3 has no scripts and there are no buttons,
    // so the static_cast matches the real type.
    for (resource* r : pool)
        for (const auto& clip : static_cast<as::frame_action*>(r)->get_clipevents())
            scripts += clip->get_scripts().size();
    // The cap cuts at whole frames: 131 frames of 1000 scripts each are kept, and the other 9
    // frames are left out.
    EXPECT_EQ(scripts, 131000u);
    EXPECT_EQ(pool.size(), 131u);
}
