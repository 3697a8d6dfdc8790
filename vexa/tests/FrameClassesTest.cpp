// The movie of a frame whose scripts call classes or attach symbols: the classes,
// defined by init-clip scripts of sprites that the frame may never show, and the
// symbols the movie exports go with it, so that its scripts do what they do in the
// movie. testing/as_meaning.js runs each frame's movie and says what it traces and
// which clips it attached.
#include "vexa/tests/ExtractSupport.h"
#include "vexa/tests/MovieBuilder.h"
#include "vexa/tests/ScriptMovies.h"
#include "vexa/tests/StandaloneJudge.h"
#include "vexa/tree/swf.h"

#include "as/entry/ASPipeline.h"
#include "as/support/ASStringStream.h"
#include "testing/helpers/ItemBytes.h"
#include "testing/helpers/MeaningJudge.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/movie/SWF.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

using namespace movie_builder;
using script_movies::do_action;
using script_movies::do_init;
using script_movies::export_assets;
using testing_support::ReadBytes;
using testing_support::ReadMovie;
using testing_support::TempDir;
using vexa::tree::resource_kind;

namespace {

// A class Greeter whose instances trace "hello " and their name, and a class Sub that
// extends it and names its instances "sub " and the name given; each init-clip script
// says when it runs.
const char* const kGreeter = R"(push "init Greeter"; trace
push "_global"; getVariable; push "Greeter"; defineFunction (name) { push "this"; getVariable; push "name", "name"; getVariable; setMember }; setMember
push "_global"; getVariable; push "Greeter"; getMember; push "prototype"; getMember; push "hello"; defineFunction () { push "hello "; push "this"; getVariable; push "name"; getMember; add2; trace }; setMember)";

const char* const kSub = R"(push "init Sub"; trace
push "_global"; getVariable; push "Sub"; defineFunction (name) { push "this"; getVariable; push "name", "sub "; push "name"; getVariable; add2; setMember }; setMember
push "_global"; getVariable; push "Sub"; getMember; push "_global"; getVariable; push "Greeter"; getMember; extends)";

const char* const kUseSub = R"(push "g", "x", 1, "Sub"; newObject; defineLocal
push 0, "g"; getVariable; push "hello"; callMethod; pop)";

// The main timeline of a movie as the runtime takes it, its init-clip scripts with it;
// with `clipScripts`, also the scripts of the sprites of one frame whose clips it makes.
testing_support::MeaningMovie Described(const CSWF& movie, bool clipScripts = false)
{
    testing_support::MeaningMovie described = testing_support::DescribeTimeline(movie, true, clipScripts);
    const AS::Tuning tuning;
    for (testing_support::TimelineScript& script : described.scripts) {
        AS::StringStream out(tuning.look);
        AS::MakeActionsAndParse(script.actions, out, tuning, nullptr, described.version);
        script.text = out.str();
        script.actions = nullptr;
    }
    return described;
}

// What the runtime traced; why it could not run the movie, as the one line.
std::vector<std::string> TraceOf(const testing_support::MeaningResult& result)
{
    if (!result.modelled)
        return {"not run: " + result.reason};
    return result.trace;
}

std::vector<std::string> Trace(const CSWF& movie)
{
    const auto results = testing_support::JudgeMeaning({Described(movie)});
    return results.size() == 1 ? TraceOf(results[0]) : std::vector<std::string>{"no answer"};
}

// What a run of the movie traced and which clips it left attached.
struct Outcome {
    std::vector<std::string> trace;
    std::vector<std::string> shown;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    out << "trace:";
    for (const std::string& line : outcome.trace)
        out << " [" << line << "]";
    out << " shown:";
    for (const std::string& line : outcome.shown)
        out << " [" << line << "]";
    return out;
}

Outcome RunOf(const CSWF& movie, bool clipScripts = false)
{
    const auto results = testing_support::JudgeMeaning({Described(movie, clipScripts)});
    if (results.size() != 1)
        return {{"no answer"}, {}};
    return {TraceOf(results[0]), results[0].shown};
}

// The lines the player traced running the corpus movie at `path`; a failure when it
// left none.
std::vector<std::string> PlayerTrace(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    EXPECT_TRUE(testing_support::ReadPlayerTrace(path, lines)) << path;
    return lines;
}

// What the movies of the first `count` frames of `original` trace, one after the other.
std::vector<std::string> TraceFrames(const Bytes& original, int count)
{
    TempDir dir;
    RecordingInterface log;
    if (!Extract(original, Codes({{resource_kind::frames, 0}}), dir.Path(), log))
        return {"not extracted"};
    std::vector<std::string> traced;
    for (int f = 0; f < count; ++f) {
        const ReadMovie frame(ReadBytes(dir / ("Frames/Frame " + std::to_string(f) + ".swf")));
        const std::vector<std::string> lines =
            frame.ok ? Trace(*frame.swf) : std::vector<std::string>{"frame " + std::to_string(f) + " unread"};
        traced.insert(traced.end(), lines.begin(), lines.end());
    }
    return traced;
}

// Extracts the frames of `original` into `dir`: without a warning, and each frame's
// movie passes the parser's judge.
void ExtractJudgedFrames(const Bytes& original, const std::filesystem::path& dir)
{
    RecordingInterface log;
    ASSERT_TRUE(Extract(original, Codes({{resource_kind::frames, 0}}), dir, log));
    EXPECT_EQ(log.warnings, std::vector<std::string>{});
    for (const auto& [file, verdict] : JudgeStandalone(FilesEndingIn(dir / "Frames", ".swf")))
        EXPECT_EQ(verdict.rfind("ok ", 0), 0u) << file << ": " << verdict;
}

// The bytes of each definition of a movie, by character id.
std::map<std::uint32_t, std::vector<std::uint8_t>> Definitions(const CSWF& swf)
{
    std::map<std::uint32_t, std::vector<std::uint8_t>> out;
    for (int i = 0; i < swf.m_Tags->GetSize(); ++i) {
        CTag* tag = swf.m_Tags->GetTag(i);
        const TagInfo* info = FindTagInfo(tag->m_TagCode);
        if (info && info->character == CharacterRole::Defines)
            out[tag->GetCharacterId()] = testing_support::ItemBytes(*tag);
    }
    return out;
}

std::vector<std::uint16_t> TagCodes(const CSWF& swf)
{
    std::vector<std::uint16_t> out;
    for (int i = 0; i < swf.m_Tags->GetSize(); ++i)
        out.push_back(swf.m_Tags->GetTag(i)->m_TagCode);
    return out;
}

// What a movie's definitions that scripts may reach hold, tag by tag: "init ID" for a
// DoInitAction, "export NAME" for each name of an ExportAssets, "sound ID" for a
// DefineSound, "sprite ID" for a DefineSprite of one of `sprites`.
std::vector<std::string> Carried(const CSWF& swf, const std::set<std::uint32_t>& sprites)
{
    std::vector<std::string> out;
    for (int i = 0; i < swf.m_Tags->GetSize(); ++i) {
        const CTag* tag = swf.m_Tags->GetTag(i);
        if (const auto* init = dyn_cast<const CDoInitActionsTag>(tag))
            out.push_back("init " + std::to_string(init->m_SpriteID));
        else if (tag->m_TagCode == SwfTag::DefineSound)
            out.push_back("sound " + std::to_string(tag->GetCharacterId()));
        else if (tag->m_TagCode == SwfTag::DefineSprite && sprites.count(tag->GetCharacterId()))
            out.push_back("sprite " + std::to_string(tag->GetCharacterId()));
        else if (const auto* exports = dyn_cast<const CExportAssetsTag>(tag))
            for (int k = 0; k < exports->m_Assets->GetSize(); ++k)
                out.push_back("export " + static_cast<const CAssetItem*>(exports->m_Assets->GetItem(k))->GetStr());
    }
    return out;
}

// A way a script may carry a value to where it uses it: statements it runs first,
// and code that pushes the value there, made from those of the value it carries. `id`
// tells the names and labels of one way from those of the ways inside it.
struct Passage {
    std::string setup;
    std::string value;
};

struct Way {
    const char* what;
    Passage (*carry)(const Passage& inner, const std::string& id);
    // It uses the value inside a function's body, whose registers are not the script's.
    bool in_a_function = false;
    // It keeps the value in a register of the script.
    bool in_a_register = false;
};

const std::vector<Way>& Ways()
{
    static const std::vector<Way> ways = {
        {"the first element of an array literal",
         [](const Passage& in, const std::string&) {
             return Passage{in.setup, in.value + "; push 1; initArray; push 0; getMember"};
         }},
        {"an element of an array literal at an index kept in a variable",
         [](const Passage& in, const std::string& id) {
             return Passage{in.setup + "push \"k" + id + "\", 1; setVariable\n",
                            in.value + "; push \"pad\", 2; initArray; push \"k" + id + "\"; getVariable; getMember"};
         }},
        {"a member of an object literal",
         [](const Passage& in, const std::string&) {
             return Passage{in.setup, "push \"p\"; " + in.value + "; push 1; initObject; push \"p\"; getMember"};
         }},
        {"a member set on an object",
         [](const Passage& in, const std::string& id) {
             const std::string o = "\"o" + id + "\"";
             return Passage{in.setup + "push " + o + ", 0; initObject; setVariable\npush " + o +
                                "; getVariable; push \"p\"; " + in.value + "; setMember\n",
                            "push " + o + "; getVariable; push \"p\"; getMember"};
         }},
        {"a member set on _root",
         [](const Passage& in, const std::string& id) {
             const std::string m = "\"b" + id + "\"";
             return Passage{in.setup + "push \"_root\"; getVariable; push " + m + "; " + in.value + "; setMember\n",
                            "push \"_root\"; getVariable; push " + m + "; getMember"};
         }},
        {"an element an array's method pushes",
         [](const Passage& in, const std::string& id) {
             const std::string a = "\"a" + id + "\"";
             return Passage{in.setup + "push " + a + ", 0, \"Array\"; newObject; setVariable\n" + in.value +
                                "; push 1, " + a + "; getVariable; push \"push\"; callMethod; pop\n",
                            "push " + a + "; getVariable; push 0; getMember"};
         }},
        {"a register",
         [](const Passage& in, const std::string& id) {
             return Passage{in.setup + in.value + "; storeRegister " + id + "; pop\n", "push r:" + id};
         },
         false, true},
        {"a variable",
         [](const Passage& in, const std::string& id) {
             const std::string v = "\"v" + id + "\"";
             return Passage{in.setup + "push " + v + "; " + in.value + "; setVariable\n",
                            "push " + v + "; getVariable"};
         }},
        {"a variable set by a name the script makes",
         [](const Passage& in, const std::string& id) {
             const std::string v = "\"s" + id + "\"";
             return Passage{in.setup + "push " + v + ", \"\"; add2; " + in.value + "; setVariable\n",
                            "push " + v + "; getVariable"};
         }},
        {"what a function returns",
         [](const Passage& in, const std::string& id) {
             return Passage{in.setup + "defineFunction r" + id + "() { " + in.value + "; return }\n",
                            "push 0, \"r" + id + "\"; callFunction"};
         },
         true},
        {"a parameter kept in a register",
         [](const Passage& in, const std::string& id) {
             return Passage{in.setup + "defineFunction2 g" + id + "(r1:x) regs=2 { push r:1; return }\n",
                            in.value + "; push 1, \"g" + id + "\"; callFunction"};
         }},
        {"a parameter read by its name",
         [](const Passage& in, const std::string& id) {
             return Passage{in.setup + "defineFunction h" + id + "(x) { push \"x\"; getVariable; return }\n",
                            in.value + "; push 1, \"h" + id + "\"; callFunction"};
         }},
        {"a function's local",
         [](const Passage& in, const std::string& id) {
             return Passage{in.setup + "defineFunction l" + id + "() { push \"t\"; " + in.value +
                                "; defineLocal; push \"t\"; getVariable; return }\n",
                            "push 0, \"l" + id + "\"; callFunction"};
         },
         true},
        {"a function's local read by a name the script makes",
         [](const Passage& in, const std::string& id) {
             return Passage{in.setup + "defineFunction e" + id + "() { push \"t\"; " + in.value +
                                "; defineLocal; push \"t\", \"\"; add2; getVariable; return }\n",
                            "push 0, \"e" + id + "\"; callFunction"};
         },
         true},
        {"a method of an object literal",
         [](const Passage& in, const std::string& id) {
             const std::string m = "\"m" + id + "\"";
             return Passage{in.setup + "push " + m + ", \"get\"; defineFunction () { " + in.value +
                                "; return }; push 1; initObject; setVariable\n",
                            "push 0, " + m + "; getVariable; push \"get\"; callMethod"};
         },
         true},
        {"a variable a loop sets",
         [](const Passage& in, const std::string& id) {
             const std::string i = "\"i" + id + "\"";
             return Passage{in.setup + "push " + i + ", 0; setVariable\nL" + id + ": push " + i +
                                "; getVariable; push 1; less2; not; if E" + id + "\npush \"w" + id + "\"; " +
                                in.value + "; setVariable\npush " + i + ", " + i +
                                "; getVariable; increment; setVariable\njump L" + id + "\nE" + id + ":\n",
                            "push \"w" + id + "\"; getVariable"};
         }},
        {"a member a with body sets",
         [](const Passage& in, const std::string& id) {
             const std::string q = "\"q" + id + "\"";
             return Passage{in.setup + "push " + q + ", \"q\", 0, 1; initObject; setVariable\npush " + q +
                                "; getVariable; with { push \"q\"; " + in.value + "; setVariable }\n",
                            "push " + q + "; getVariable; push \"q\"; getMember"};
         }},
        {"what a catch takes",
         [](const Passage& in, const std::string& id) {
             return Passage{in.setup + "try \"e" + id + "\" { " + in.value + "; throw } catch { push \"c" + id +
                                "\", \"e" + id + "\"; getVariable; setVariable }\n",
                            "push \"c" + id + "\"; getVariable"};
         }},
        {"String()",
         [](const Passage& in, const std::string&) {
             return Passage{in.setup, in.value + "; push 1, \"String\"; callFunction"};
         }},
        {"a method of the string",
         [](const Passage& in, const std::string&) {
             return Passage{in.setup, "push 0; " + in.value + "; push \"toLowerCase\"; callMethod"};
         }},
        {"concat on an empty string",
         [](const Passage& in, const std::string&) {
             return Passage{in.setup, in.value + "; push 1, \"\"; push \"concat\"; callMethod"};
         }},
        {"the join of an array",
         [](const Passage& in, const std::string&) {
             return Passage{in.setup, "push \"\", 1; " + in.value + "; push 1; initArray; push \"join\"; callMethod"};
         }},
        {"a join after an empty string",
         [](const Passage& in, const std::string&) { return Passage{in.setup, "push \"\"; " + in.value + "; add2"}; }},
    };
    return ways;
}

} // namespace

// Classes defined in frame 0 by sprites exported under their package names, a class
// defined in frame 2: the movie of frame 1, whose script makes a Sub, holds Sub and
// the class it extends, Greeter, with their sprites and exports in the movie's order
// (not the sprite exported as "unused", which no script names), and traces what the
// movie traces in that frame; frame 2, whose script names no class, holds its own
// init clip alone. Frame 0, whose only scripts are its init clips, runs them. A frame
// without scripts stays without classes.
TEST(FrameClasses, AFramesScriptsFindTheClassesTheMovieDefinedBeforeIt)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const Bytes original = movie({
        define_sprite(1, {show_frame()}),
        define_sprite(2, {show_frame()}),
        define_sprite(4, {show_frame()}),
        export_assets({{1, "__Packages.Greeter"}, {2, "__Packages.Sub"}, {4, "unused"}}),
        do_init(1, kGreeter),
        do_init(2, kSub),
        show_frame(),
        // A name exported again is the same name.
        export_assets({{1, "__Packages.Greeter"}}),
        do_action(kUseSub),
        show_frame(),
        define_sprite(3, {show_frame()}),
        do_init(3, R"(push "init Late"; trace)"),
        do_action(R"(push "frame 2"; trace)"),
        show_frame(),
        show_frame(),
    });
    const ReadMovie whole(original);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(Trace(*whole.swf), (std::vector<std::string>{"init Greeter", "init Sub", "hello sub x", "init Late",
                                                           "frame 2"}));

    TempDir dir;
    ExtractJudgedFrames(original, dir.Path());

    const ReadMovie frame1(ReadBytes(dir / "Frames/Frame 1.swf"));
    ASSERT_TRUE(frame1.ok);
    EXPECT_EQ(Trace(*frame1.swf), (std::vector<std::string>{"init Greeter", "init Sub", "hello sub x"}));
    EXPECT_EQ(
        TagCodes(*frame1.swf),
        (std::vector<std::uint16_t>{SwfTag::DefineSprite, SwfTag::DefineSprite, SwfTag::ExportAssets,
                                    SwfTag::DoInitAction, SwfTag::DoInitAction, SwfTag::DoAction, SwfTag::ShowFrame}));
    const auto* exports = dyn_cast<const CExportAssetsTag>(frame1.swf->m_Tags->GetTag(2));
    ASSERT_NE(exports, nullptr);
    std::vector<std::pair<int, std::string>> names;
    for (int i = 0; i < exports->m_Assets->GetSize(); ++i) {
        const auto* asset = static_cast<const CAssetItem*>(exports->m_Assets->GetItem(i));
        names.emplace_back(asset->m_CharacterID, asset->GetStr());
    }
    EXPECT_EQ(names, (std::vector<std::pair<int, std::string>>{{1, "__Packages.Greeter"}, {2, "__Packages.Sub"}}));

    const ReadMovie frame2(ReadBytes(dir / "Frames/Frame 2.swf"));
    ASSERT_TRUE(frame2.ok);
    EXPECT_EQ(Trace(*frame2.swf), (std::vector<std::string>{"init Late", "frame 2"}));

    const ReadMovie frame0(ReadBytes(dir / "Frames/Frame 0.swf"));
    ASSERT_TRUE(frame0.ok);
    EXPECT_EQ(Trace(*frame0.swf), (std::vector<std::string>{"init Greeter", "init Sub"}));

    const ReadMovie frame3(ReadBytes(dir / "Frames/Frame 3.swf"));
    ASSERT_TRUE(frame3.ok);
    EXPECT_EQ(TagCodes(*frame3.swf), (std::vector<std::uint16_t>{SwfTag::ShowFrame}));
}

// A sprite's frame that calls a class finds the classes defined up to the main frame
// that defines the sprite; a frame that shows a sprite with an init-clip script of its
// own has that script in the movie's place among the others.
TEST(FrameClasses, SpriteFramesAndShownClassesKeepTheMoviesOrder)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const Bytes original = movie({
        define_sprite(1, {show_frame()}),
        do_init(1, kGreeter),
        define_sprite(2, {show_frame()}),
        do_init(2, kSub),
        define_sprite(5, {do_action(kUseSub), show_frame()}),
        show_frame(),
        place(2, 1),
        do_action(R"(push "shown"; trace)"),
        show_frame(),
    });
    TempDir dir;
    RecordingInterface log;
    ASSERT_TRUE(Extract(original, Codes({{resource_kind::sprites, 0}, {resource_kind::frames, 0}}), dir.Path(), log));
    EXPECT_EQ(log.warnings, std::vector<std::string>{});

    const ReadMovie shown(ReadBytes(dir / "Frames/Frame 1.swf"));
    ASSERT_TRUE(shown.ok);
    EXPECT_EQ(Trace(*shown.swf), (std::vector<std::string>{"init Greeter", "init Sub", "shown"}));

    // The sprite's frame, as the main timeline of a movie of its own.
    const ReadMovie inside(ReadBytes(dir / "Sprites/Sprite 5/Frame 0.swf"));
    ASSERT_TRUE(inside.ok);
    EXPECT_EQ(Trace(*inside.swf), (std::vector<std::string>{"init Greeter", "init Sub", "hello sub x"}));
}

// A real movie whose classes extend and implement each other, each defined by the
// init-clip script of a sprite that no frame shows: the movie of its one frame traces
// in the runtime what the whole movie traces there, class by class.
TEST(FrameClasses, ACorpusMovieOfClassesTracesAsTheWholeMovie)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const auto original = testing_support::CorpusPath("ruffle-avm1/extends_chain/test.swf");
    const std::vector<std::string> expected = PlayerTrace(original);
    ASSERT_GE(expected.size(), 10u);
    const ReadMovie whole(ReadBytes(original));
    ASSERT_TRUE(whole.ok);
    const auto traced = Trace(*whole.swf);
    // The runtime ran the classes: the first lines are the player's.
    ASSERT_GT(traced.size(), 100u) << traced.front();
    EXPECT_EQ(std::vector<std::string>(traced.begin(), traced.begin() + 10),
              std::vector<std::string>(expected.begin(), expected.begin() + 10));

    EXPECT_EQ(TraceFrames(ReadBytes(original), 1), traced);
}

// Every one-frame corpus movie with init-clip scripts: the movie of its frame traces
// what the whole movie traces, and where the runtime stops on something outside its
// model (movie clips, text fields...), it stops there for the same reason.
TEST(FrameClasses, OneFrameCorpusMoviesWithClassesTraceAsTheWholeMovie)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    TempDir dir;
    std::vector<std::string> names;
    std::vector<testing_support::MeaningMovie> movies;
    for (const char* folder : {"avm1-samples", "ruffle-avm1"})
        for (const auto& path : testing_support::CorpusFiles(folder, ".swf")) {
            const Bytes bytes = ReadBytes(path);
            const ReadMovie whole(bytes);
            if (!whole.ok || whole.swf->m_Tags->m_FrameCount != 1)
                continue;
            bool classes = false;
            for (int i = 0; i < whole.swf->m_Tags->GetSize(); ++i)
                classes = classes || whole.swf->m_Tags->GetTag(i)->m_TagCode == SwfTag::DoInitAction;
            if (!classes)
                continue;
            const auto out = dir / std::to_string(names.size());
            RecordingInterface log;
            if (!Extract(bytes, Codes({{resource_kind::frames, 0}}), out, log)) {
                ADD_FAILURE() << path << ": not extracted";
                continue;
            }
            const ReadMovie frame(ReadBytes(out / "Frames/Frame 0.swf"));
            ASSERT_TRUE(frame.ok) << path;
            names.push_back(std::filesystem::relative(path, testing_support::CorpusDir()).string());
            movies.push_back(Described(*whole.swf));
            movies.push_back(Described(*frame.swf));
        }
    const auto results = testing_support::JudgeMeaning(movies);
    ASSERT_EQ(results.size(), movies.size());
    std::size_t run = 0;
    for (std::size_t m = 0; m < names.size(); ++m) {
        SCOPED_TRACE(names[m]);
        const auto& whole = results[2 * m];
        const auto& frame = results[2 * m + 1];
        EXPECT_EQ(frame.modelled, whole.modelled) << frame.reason << " / " << whole.reason;
        EXPECT_EQ(frame.reason, whole.reason);
        EXPECT_EQ(frame.trace, whole.trace);
        run += whole.modelled;
    }
    EXPECT_GE(names.size(), 30u);
    EXPECT_GE(run, 3u) << "of " << names.size();
}

// Each frame's movie runs as that frame runs in the movie: a script that attaches an
// exported symbol, by a name written out or made as it runs, finds the symbol and
// what it draws, once the movie has exported it; a frame whose only script is an
// init clip runs it. Each row gives what the whole movie and then each frame's
// movie trace and show; every definition a frame's movie carries is the movie's own.
TEST(FrameClasses, AFramesMovieAttachesAndInitialisesAsTheMovie)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const char* const attachThing =
        R"(push 1, "thing", "Thing", 3; push "this"; getVariable; push "attachMovie"; callMethod; trace
stop)";
    const char* const attachMade =
        R"(push 5, "box", "Box", 3; push "this"; getVariable; push "attachMovie"; callMethod; pop
push 1, "inner", "Th", "ing"; add2; push 3, "box"; getVariable; push "attachMovie"; callMethod; trace
stop)";
    const char* const attachEarly =
        R"(push 1, "early", "Late", 3; push "this"; getVariable; push "attachMovie"; callMethod; trace)";
    const char* const attachLate =
        R"(push 2, "late", "Late", 3; push "this"; getVariable; push "attachMovie"; callMethod; trace
stop)";
    const Outcome notRun{{"not run: no script on the main timeline"}, {}};
    struct Case {
        const char* what;
        std::vector<TagRecord> tags;
        Outcome whole;
        std::vector<Outcome> frames;
    };
    const std::vector<Case> cases = {
        {"a clip attached by its exported name, then stop",
         {shape3(1), define_sprite(2, {place(1, 1), show_frame()}), export_assets({{2, "Thing"}}),
          do_action(attachThing), show_frame()},
         {{"_level0.thing"}, {"_level0.thing at depth 1: character 2 (Thing)"}},
         {{{"_level0.thing"}, {"_level0.thing at depth 1: character 2 (Thing)"}}}},
        {"a clip attached to an attached clip by a name the script makes",
         {shape3(1), define_sprite(2, {place(1, 1), show_frame()}), define_sprite(3, {show_frame()}),
          export_assets({{2, "Thing"}, {3, "Box"}}), show_frame(), do_action(attachMade), show_frame()},
         {{"_level0.box.inner"},
          {"_level0.box at depth 5: character 3 (Box)", "_level0.box.inner at depth 1: character 2 (Thing)"}},
         {notRun,
          {{"_level0.box.inner"},
           {"_level0.box at depth 5: character 3 (Box)", "_level0.box.inner at depth 1: character 2 (Thing)"}}}},
        {"a clip the movie exports only in the next frame",
         {define_sprite(3, {show_frame()}), do_action(attachEarly), show_frame(), export_assets({{3, "Late"}}),
          do_action(attachLate), show_frame()},
         {{"undefined", "_level0.late"}, {"_level0.late at depth 2: character 3 (Late)"}},
         {{{"undefined"}, {}}, {{"_level0.late"}, {"_level0.late at depth 2: character 3 (Late)"}}}},
        {"a frame whose only script is an init clip",
         {define_sprite(1, {show_frame()}), do_init(1, R"(push "init"; trace)"), show_frame()},
         {{"init"}, {}},
         {{{"init"}, {}}}},
        // The player finds an export whatever the case of its name, also from version 7 on.
        {"a clip attached by its exported name in other letters",
         {shape3(1), define_sprite(2, {place(1, 1), show_frame()}), export_assets({{2, "Lib1"}}),
          do_action(R"(push 1, "lib", "LIB1", 3; push "this"; getVariable; push "attachMovie"; callMethod; trace)"),
          show_frame()},
         {{"_level0.lib"}, {"_level0.lib at depth 1: character 2 (Lib1)"}},
         {{{"_level0.lib"}, {"_level0.lib at depth 1: character 2 (Lib1)"}}}},
        {"a clip attached by a number, its exported name",
         {shape3(1), define_sprite(2, {place(1, 1), show_frame()}), export_assets({{2, "7"}}),
          do_action(R"(push 1, "seven", 7, 3; push "this"; getVariable; push "attachMovie"; callMethod; trace)"),
          show_frame()},
         {{"_level0.seven"}, {"_level0.seven at depth 1: character 2 (7)"}},
         {{{"_level0.seven"}, {"_level0.seven at depth 1: character 2 (7)"}}}},
        // The start of the name is an element of an array, read back by its index.
        {"a clip attached by a name begun with an array's element",
         {shape3(1), define_sprite(2, {place(1, 1), show_frame()}), export_assets({{2, "clip2"}}),
          do_action(R"(push "a", "clip", 1; initArray; setVariable
push 1, "c2", "a"; getVariable; push 0; getMember; push 2; add2; push 3; push "this"; getVariable
push "attachMovie"; callMethod; trace)"),
          show_frame()},
         {{"_level0.c2"}, {"_level0.c2 at depth 1: character 2 (clip2)"}},
         {{{"_level0.c2"}, {"_level0.c2 at depth 1: character 2 (clip2)"}}}},
        {"a clip attached by a name begun with an array's element at an index kept in a variable",
         {shape3(1), define_sprite(2, {place(1, 1), show_frame()}), export_assets({{2, "clip2"}}),
          do_action(R"(push "a", "clip", 1; initArray; setVariable
push "k", 0; setVariable
push 1, "c2", "a"; getVariable; push "k"; getVariable; getMember; push 2; add2; push 3; push "this"; getVariable
push "attachMovie"; callMethod; trace)"),
          show_frame()},
         {{"_level0.c2"}, {"_level0.c2 at depth 1: character 2 (clip2)"}},
         {{{"_level0.c2"}, {"_level0.c2 at depth 1: character 2 (clip2)"}}}},
        {"clips attached by names begun with each element of an array",
         {shape3(1), define_sprite(2, {place(1, 1), show_frame()}), define_sprite(3, {place(1, 1), show_frame()}),
          export_assets({{2, "enemy1"}, {3, "boss1"}}),
          do_action(R"(push "prefixes", "boss", "enemy", 2; initArray; setVariable
push "k", 0; setVariable
push 1, "e", "prefixes"; getVariable; push "k"; getVariable; getMember; push 1; add2; push 3; push "this"
getVariable; push "attachMovie"; callMethod; trace
push "k", 1; setVariable
push 2, "b", "prefixes"; getVariable; push "k"; getVariable; getMember; push 1; add2; push 3; push "this"
getVariable; push "attachMovie"; callMethod; trace)"),
          show_frame()},
         {{"_level0.e", "_level0.b"},
          {"_level0.e at depth 1: character 2 (enemy1)", "_level0.b at depth 2: character 3 (boss1)"}},
         {{{"_level0.e", "_level0.b"},
           {"_level0.e at depth 1: character 2 (enemy1)", "_level0.b at depth 2: character 3 (boss1)"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes original = movie(c.tags);
        const ReadMovie whole(original);
        ASSERT_TRUE(whole.ok);
        EXPECT_EQ(RunOf(*whole.swf), c.whole);
        const auto definitions = Definitions(*whole.swf);

        TempDir dir;
        ExtractJudgedFrames(original, dir.Path());
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            const ReadMovie frame(ReadBytes(dir / ("Frames/Frame " + std::to_string(f) + ".swf")));
            ASSERT_TRUE(frame.ok) << "frame " << f;
            EXPECT_EQ(RunOf(*frame.swf), c.frames[f]) << "frame " << f;
            for (const auto& [id, bytes] : Definitions(*frame.swf))
                EXPECT_TRUE(definitions.count(id) && definitions.at(id) == bytes)
                    << "frame " << f << ", character " << id;
        }
    }
}

// The movie of a sprite or a button carries what its scripts attach, as a frame's
// does: a sprite whose frame attaches "Thing", that frame, a button whose action
// attaches it, a main frame that shows the sprite. A sprite without scripts and a
// frame that shows it and runs nothing carry nothing of what the movie exports.
TEST(FrameClasses, SpriteAndButtonMoviesCarryWhatTheirScriptsAttach)
{
    const char* const attachThing =
        R"(push 1, "thing", "Thing", 3; push "this"; getVariable; push "attachMovie"; callMethod; trace)";
    const Bytes original = movie({
        shape3(1),
        define_sprite(2, {place(1, 1), show_frame()}),
        export_assets({{2, "Thing"}}),
        define_sprite(3, {do_action(attachThing), show_frame()}),
        script_movies::button2(4, {{0x08, attachThing}}),
        define_sprite(5, {place(1, 1), show_frame()}),
        place(5, 1),
        show_frame(),
        place(3, 2),
        show_frame(),
    });
    TempDir dir;
    RecordingInterface log;
    ASSERT_TRUE(Extract(original,
                        Codes({{resource_kind::sprites, 0}, {resource_kind::buttons, 0}, {resource_kind::frames, 0}}),
                        dir.Path(), log));
    EXPECT_EQ(log.warnings, std::vector<std::string>{});
    const std::vector<std::string> thing = {"sprite 2", "export Thing"};
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Buttons/Button 4.swf", thing},         {"Frames/Frame 0.swf", {}},
        {"Frames/Frame 1.swf", thing},           {"Sprites/Sprite 2.swf", {"sprite 2"}},
        {"Sprites/Sprite 2/Frame 0.swf", {}},    {"Sprites/Sprite 3.swf", thing},
        {"Sprites/Sprite 3/Frame 0.swf", thing}, {"Sprites/Sprite 5.swf", {}},
        {"Sprites/Sprite 5/Frame 0.swf", {}},
    };
    std::map<std::string, std::vector<std::string>> carried;
    for (const std::string& name : FilesBelow(dir.Path())) {
        const ReadMovie written(ReadBytes(dir / name));
        ASSERT_TRUE(written.ok) << name;
        carried[name] = Carried(*written.swf, {2});
    }
    EXPECT_EQ(carried, expected);
}

// Only a class registered for a sprite by its exported name makes an init clip the
// sprite's own: the init clip of another sprite that attaches the exported "TestAsset"
// (whose frame traces, stops and traces again) stays out of TestAsset's movie, which
// traces what TestAsset traces in the movie, once. The movies of the attaching sprite
// and of the frame its init clip runs in trace as the movie does.
TEST(FrameClasses, AnInitClipThatAttachesASpriteStaysOutOfTheSpritesMovie)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const std::vector<std::string> asset = {"asset: stopping", "asset: stopped"};
    const Bytes original = movie({
        define_sprite(
            1, {do_action(R"(push "asset: stopping"; trace; stop; push "asset: stopped"; trace)"), show_frame()}),
        export_assets({{1, "TestAsset"}}),
        define_sprite(2, {show_frame()}),
        do_init(2, R"(push "Attaching asset"; trace
push 1, "asset", "TestAsset", 3; push "_root"; getVariable; push "attachMovie"; callMethod; pop)"),
        show_frame(),
    });
    const ReadMovie whole(original);
    ASSERT_TRUE(whole.ok);
    std::vector<std::string> traced = {"Attaching asset"};
    traced.insert(traced.end(), asset.begin(), asset.end());
    EXPECT_EQ(RunOf(*whole.swf, true).trace, traced);

    TempDir dir;
    RecordingInterface log;
    ASSERT_TRUE(Extract(original, Codes({{resource_kind::sprites, 0}, {resource_kind::frames, 0}}), dir.Path(), log));
    EXPECT_EQ(log.warnings, std::vector<std::string>{});
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Sprites/Sprite 1.swf", asset},
        {"Sprites/Sprite 2.swf", traced},
        {"Frames/Frame 0.swf", traced},
    };
    for (const auto& [name, lines] : expected) {
        const ReadMovie written(ReadBytes(dir / name));
        ASSERT_TRUE(written.ok) << name;
        EXPECT_EQ(RunOf(*written.swf, true).trace, lines) << name;
    }
}

// A name a script makes by joining strings begins with what may start a join: a string
// on the left of a +, or one the script keeps in a variable, where other scripts may
// join it too. A string the script only names ("m", a member; "s", a variable;
// "attachSound", a method) or only traces ("big") begins none, nor does one joined to
// a start with characters, and the sounds whose names begin with it stay out of the
// frame's movie: the third frame attaches "clip" and a number, and carries neither
// "bigsound" nor "music_theme".
TEST(FrameClasses, AMadeNameBeginsOnlyWithWhatMayStartAJoin)
{
    const char* const attachTail = R"(push 1, "s"; getVariable; push "attachSound"; callMethod; pop)";
    const SoundFormat format;
    const Bytes original = movie({
        define_sound(1, format, 8, Bytes(16, 1)),
        define_sound(2, format, 8, Bytes(16, 2)),
        define_sound(3, format, 8, Bytes(16, 3)),
        define_sound(4, format, 8, Bytes(16, 4)),
        define_sprite(5, {show_frame()}),
        export_assets({{1, "snd_jump"}, {2, "music_theme"}, {3, "step"}, {4, "bigsound"}, {5, "clip0"}}),
        do_action(std::string(R"(push "this"; getVariable; push "m", 1; setMember
push "s", 0, "Sound"; newObject; defineLocal
push "snd_", "word"; getVariable; add2; )") +
                  attachTail),
        show_frame(),
        do_action(std::string(R"(push "p", "mus"; defineLocal
push "s", 0, "Sound"; newObject; defineLocal
push "p"; getVariable; push "n"; getVariable; add2; )") +
                  attachTail),
        show_frame(),
        do_action(R"(push "big"; trace
push "i", 0; setVariable
push 1, "c", "clip", "i"; getVariable; add2; push 3; push "this"; getVariable; push "attachMovie"; callMethod; pop)"),
        show_frame(),
    });
    TempDir dir;
    RecordingInterface log;
    ASSERT_TRUE(Extract(original, Codes({{resource_kind::frames, 0}}), dir.Path(), log));
    EXPECT_EQ(log.warnings, std::vector<std::string>{});
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Frames/Frame 0.swf", {"sound 1", "export snd_jump"}},
        {"Frames/Frame 1.swf", {"sound 2", "export music_theme"}},
        {"Frames/Frame 2.swf", {"export clip0"}},
    };
    std::map<std::string, std::vector<std::string>> carried;
    for (const std::string& name : FilesBelow(dir.Path())) {
        const ReadMovie written(ReadBytes(dir / name));
        ASSERT_TRUE(written.ok) << name;
        carried[name] = Carried(*written.swf, {});
    }
    EXPECT_EQ(carried, expected);
}

// An obfuscated frame's strings start only what the player makes of them: a pool it
// never sets, jumped over or entered part way by a branch, starts no name, nor does a
// value under an action the player steps over or a frame handed to gotoAndStop. The
// sounds "aitem", "boo2" and "bigsound" stay out of every frame's movie; the frames
// that attach "clip" and a number carry "clip0" and, run, attach it as the movie does.
TEST(FrameClasses, PoolsAndActionsThePlayerNeverRunsStartNoNames)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const std::string attach = R"(push "i", 0; setVariable
push 1, "c", c:0, "i"; getVariable; add2; push 3, "this"; getVariable; push "attachMovie"; callMethod; pop)";
    const SoundFormat format;
    const std::vector<std::string> scripts = {
        R"(constantPool "A"; push c:0, 5; action 0x6F; setVariable; push c:0; getVariable; trace)",
        R"(constantPool "clip"; jump A; constantPool "A", "B"; A: )" + attach,
        // The decoy pool's bytes from the ninth on read as push c:0; pop.
        R"(constantPool "clip"; jump +9; action 0x88 02 00 "A" 00 "B" 00 96 02 00 08 00 17; )" + attach,
        R"(push "big", 1, "this"; getVariable; push "gotoAndStop"; callMethod; pop)",
    };
    std::vector<TagRecord> tags = {
        define_sound(1, format, 8, Bytes(16, 1)),
        define_sound(2, format, 8, Bytes(16, 2)),
        define_sound(3, format, 8, Bytes(16, 3)),
        define_sprite(4, {show_frame()}),
        export_assets({{1, "aitem"}, {2, "boo2"}, {3, "bigsound"}, {4, "clip0"}}),
    };
    for (const std::string& script : scripts) {
        tags.push_back(do_action(script));
        tags.push_back(show_frame());
    }
    TempDir dir;
    RecordingInterface log;
    ASSERT_TRUE(Extract(movie(tags), Codes({{resource_kind::frames, 0}}), dir.Path(), log));
    EXPECT_EQ(log.warnings, std::vector<std::string>{});
    const std::vector<std::string> attaches = {"sprite 4", "export clip0"};
    const std::vector<std::vector<std::string>> expected = {{}, attaches, attaches, {}};
    const Outcome attached{{}, {"_level0.c at depth 1: character 4 (clip0)"}};
    for (std::size_t f = 0; f < scripts.size(); ++f) {
        SCOPED_TRACE(scripts[f]);
        const ReadMovie frame(ReadBytes(dir / ("Frames/Frame " + std::to_string(f) + ".swf")));
        ASSERT_TRUE(frame.ok);
        EXPECT_EQ(Carried(*frame.swf, {4}), expected[f]);
        if (expected[f] == attaches) {
            EXPECT_EQ(RunOf(*frame.swf), attached);
            EXPECT_EQ(RunOf(*ReadMovie(movie({define_sprite(4, {show_frame()}), export_assets({{4, "clip0"}}),
                                              do_action(scripts[f]), show_frame()}))
                                 .swf),
                      attached);
        }
    }
}

// An obfuscated frame whose decoys stand behind conditions the player computes from
// literals: a value carried through a jump back decides a second branch over a decoy
// pool, and x ^ x never holds, so the player pops the decoy's index. The movie of the
// frame carries the clip "smoke1" the script attaches, and not the sound "boo2"; run,
// it traces what the whole movie traces.
TEST(FrameClasses, ConditionsAnObfuscatorMakesConstantLeaveItsDecoysOut)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const std::string attach = R"(push 3, "this"; getVariable; push "attachMovie"; callMethod; pop
push "chk: ", "this"; getVariable; push "c2"; getMember; typeOf; add2; trace)";
    const std::vector<std::string> scripts = {
        R"(push false, 1295334814, 1295334905; equals; not; if REAL
BACK: if L6; constantPool "A", "B"
L6: push 1, "c2", c:1, 1; add2; )" +
            attach + R"(; jump END
REAL: constantPool "_parent", "smoke"; pushDuplicate; not; jump BACK
END:)",
        R"(constantPool "B"; push c:0, 718859552; pushDuplicate; bitXor; if SKIP; pop
SKIP: push 1, "c2", "smoke", 1; add2; )" +
            attach,
    };
    const SoundFormat format;
    const Outcome ran{{"chk: movieclip", "ran:smoke1"}, {"_level0.c2 at depth 1: character 4 (smoke1)"}};
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        const Bytes original = movie({define_sound(2, format, 8, Bytes(40 * 1024, 2)),
                                      define_sprite(4, {do_action(R"(push "ran:smoke1"; trace)"), show_frame()}),
                                      export_assets({{2, "boo2"}, {4, "smoke1"}}), do_action(script), show_frame()});
        TempDir dir;
        RecordingInterface log;
        ASSERT_TRUE(Extract(original, Codes({{resource_kind::frames, 0}}), dir.Path(), log));
        EXPECT_EQ(log.warnings, std::vector<std::string>{});
        const ReadMovie frame(ReadBytes(dir / "Frames/Frame 0.swf"));
        ASSERT_TRUE(frame.ok);
        EXPECT_EQ(Carried(*frame.swf, {4}), (std::vector<std::string>{"sprite 4", "export smoke1"}));
        EXPECT_EQ(RunOf(*frame.swf, true), ran);
        EXPECT_EQ(RunOf(*ReadMovie(original).swf, true), ran);
    }
}

// Three ways to a name that the walk lost: a frame handed to a gotoAndStop method that
// an init clip defines, the way on past a with block a branch leaves, and a wait whose
// skip counts a with block, a function or a try statement as one action. The movie of
// each frame carries "clip2", which the frame attaches in the player.
TEST(FrameClasses, AFrameCarriesTheClipsItsWaysAttach)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const std::string holder = R"(push "_global"; getVariable; push "Holder"; defineFunction () { }; setMember
push "_global"; getVariable; push "Holder"; getMember; push "prototype"; getMember; push "METHOD"
defineFunction (n) { push 1, "c2", "n"; getVariable; push 2; add2; push 3, "_root"; getVariable; push "attachMovie"; callMethod; pop }
setMember)";
    const std::string call = R"(push "h", 0, "Holder"; newObject; setVariable
push "clip", 1, "h"; getVariable; push "METHOD"; callMethod; pop)";
    const std::string attach =
        R"(push 1, "c2", "clip", 2; add2; push 3, "this"; getVariable; push "attachMovie"; callMethod; pop)";
    const std::string skipped = R"(push "w1"; trace; push "w2"; trace)";
    const auto named = [](std::string text, const std::string& method) {
        for (std::size_t at; (at = text.find("METHOD")) != std::string::npos;)
            text.replace(at, 6, method);
        return text;
    };
    struct Case {
        const char* what;
        std::string init;
        std::string frame;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"a frame handed to a gotoAndStop method an init clip defines", named(holder, "gotoAndStop"),
         named(call, "gotoAndStop"), true},
        {"the same method named otherwise", named(holder, "show"), named(call, "show"), true},
        {"a jump out of a with block", "",
         R"(push "_root"; getVariable; with { jump L15 }
)" + attach + R"(
L15: push "end"; trace)",
         true},
        {"a wait that skips a with block and a jump", "",
         R"(push "_root"; getVariable; waitForFrame 65535, 2; with { )" + skipped + R"( }; jump L20
)" + attach + R"(
L20: push "end"; trace)",
         false},
        {"a wait that skips a function and a jump", "",
         R"(waitForFrame 65535, 2; defineFunction f() { )" + skipped + R"( }; jump L20
)" + attach + R"(
L20: push "end"; trace)",
         false},
        {"a wait that skips a try statement and a jump", "",
         R"(waitForFrame 65535, 2; try { push "w1"; trace } finally { push "w2"; trace }; jump L20
)" + attach + R"(
L20: push "end"; trace)",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TagRecord> tags = {define_sprite(1, {show_frame()}), define_sprite(2, {show_frame()}),
                                       export_assets({{1, "__Packages.Holder"}, {2, "clip2"}})};
        if (!c.init.empty())
            tags.push_back(do_init(1, c.init));
        tags.push_back(do_action(c.frame));
        tags.push_back(show_frame());
        const Bytes original = movie(tags);
        TempDir dir;
        RecordingInterface log;
        ASSERT_TRUE(Extract(original, Codes({{resource_kind::frames, 0}}), dir.Path(), log));
        const ReadMovie frame(ReadBytes(dir / "Frames/Frame 0.swf"));
        ASSERT_TRUE(frame.ok);
        const std::vector<std::string> carried = Carried(*frame.swf, {2});
        EXPECT_NE(std::find(carried.begin(), carried.end(), "export clip2"), carried.end())
            << ::testing::PrintToString(carried);
        // The runtime does not model a frame that is not loaded yet.
        if (c.runs) {
            const Outcome attached = RunOf(*ReadMovie(original).swf);
            EXPECT_EQ(attached.shown, std::vector<std::string>{"_level0.c2 at depth 1: character 2 (clip2)"});
            EXPECT_EQ(RunOf(*frame.swf), attached);
        }
    }
}

// A branch from outside into a function's body: the player runs the body's bytes in
// place and on past its end, where a zero it pushed takes the If after the function to
// the arm that sets the pool "pf" and attaches "fz9"; the code after both arms attaches
// c:0 + 2, "pf2" there. The movie of the frame carries both. Run, it does what the whole
// movie does; where the condition is known from literals, that is what the player does.
TEST(FrameClasses, ABranchIntoAFunctionsBodyCarriesWhatItsArmAttaches)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const auto attach = [](const std::string& depth, const std::string& name) {
        return "push " + depth + ", \"c" + depth + "\", " + name +
               "; add2; push 3, \"this\"; getVariable; push \"attachMovie\"; callMethod; pop";
    };
    const std::string arms =
        "if T; constantPool \"pf\", \"zzF\"; push \"arm:F\"; trace; " + attach("1", "\"fz\", \"9\"") +
        "; jump J\nT: constantPool \"pt\", \"zzT\"; push \"arm:T\"; trace; " + attach("1", "\"tq\", \"7\"") +
        "\nJ: push \"after:\", c:0; add2; trace; " + attach("2", "c:0, \"2\"");
    const std::string variable = R"(push "k", 1; setVariable; push "k"; getVariable; if INB; push 1
)";
    const std::string known = R"(push true; if INB; push 1
)";
    const struct {
        const char* what;
        std::string script;
        bool known;
    } cases[] = {
        {"a condition on a variable", variable + "defineFunction f() { push 0; INB: push 0 }\n" + arms, false},
        {"a function of the second kind", variable + "defineFunction2 f() regs=1 { push 0; INB: push 0 }\n" + arms,
         false},
        {"a condition known from literals", known + "defineFunction f() { push 0; INB: push 0 }\n" + arms, true},
        {"a jump out of the body", known + "defineFunction f() { push 0; INB: push 0; jump X }\npush 1; X: " + arms,
         true},
    };
    const Outcome player{{"arm:F", "after:pf"},
                         {"_level0.c1 at depth 1: character 1 (fz9)", "_level0.c2 at depth 2: character 3 (pf2)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes original =
            movie({define_sprite(1, {show_frame()}), define_sprite(2, {show_frame()}), define_sprite(3, {show_frame()}),
                   define_sprite(4, {show_frame()}), export_assets({{1, "fz9"}, {2, "tq7"}, {3, "pf2"}, {4, "pt2"}}),
                   do_action(c.script), show_frame()});
        TempDir dir;
        RecordingInterface log;
        ASSERT_TRUE(Extract(original, Codes({{resource_kind::frames, 0}}), dir.Path(), log));
        const ReadMovie frame(ReadBytes(dir / "Frames/Frame 0.swf"));
        ASSERT_TRUE(frame.ok);
        const std::vector<std::string> carried = Carried(*frame.swf, {});
        for (const char* name : {"export fz9", "export pf2"})
            EXPECT_NE(std::find(carried.begin(), carried.end(), name), carried.end())
                << name << " " << ::testing::PrintToString(carried);
        const Outcome whole = RunOf(*ReadMovie(original).swf);
        EXPECT_EQ(RunOf(*frame.swf), whole);
        if (c.known) {
            EXPECT_EQ(whole, player);
        }
    }
}

// Scripts made from every way, and every two ways one inside the other, of carrying
// the start of a name to where it is joined into the name of an export and attached:
// the runtime runs each movie to show which export its script asks for, and the movie
// of the frame carries that export and attaches it too.
TEST(FrameClasses, EveryNameAGeneratedScriptAttachesIsCarriedInItsFramesMovie)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    struct Script {
        std::string what;
        std::string pcode;
    };
    // The start comes pushed or from a constant pool; the name ends with a string, or
    // with a number kept in a variable.
    const auto script = [](const std::string& what, bool pooled, bool kept, const Passage& start) {
        std::string pcode = pooled ? "constantPool \"clip\"\n" : "";
        pcode += (kept ? "push \"n\", 2; setVariable\n" : "") + start.setup + "push 1, \"c\"; " + start.value +
                 (kept ? "; push \"n\"; getVariable" : "; push \"2\"") +
                 "; add2; push 3; push \"this\"; getVariable; push \"attachMovie\"; callMethod; pop";
        return Script{what + (pooled ? ", from a pool" : "") + (kept ? ", ending with a variable" : ""), pcode};
    };
    const Passage literal{"", "push \"clip\""};
    const Passage pooled{"", "push c:0"};
    std::vector<Script> scripts;
    for (const Way& way : Ways())
        for (int form = 0; form < 4; ++form)
            scripts.push_back(script(way.what, form & 1, form & 2, way.carry(form & 1 ? pooled : literal, "1")));
    int form = 0;
    for (const Way& inner : Ways())
        for (const Way& outer : Ways()) {
            if (inner.in_a_register && outer.in_a_function)
                continue;
            const bool pool = form & 1;
            scripts.push_back(script(std::string(outer.what) + " around " + inner.what, pool, form & 2,
                                     outer.carry(inner.carry(pool ? pooled : literal, "1"), "2")));
            form = (form + 1) % 4;
        }

    const Outcome attached{{}, {"_level0.c at depth 1: character 2 (clip2)"}};
    TempDir dir;
    std::vector<testing_support::MeaningMovie> movies;
    std::vector<std::vector<std::string>> carried;
    for (std::size_t k = 0; k < scripts.size(); ++k) {
        const Bytes original = movie({define_sprite(2, {show_frame()}), export_assets({{2, "clip2"}}),
                                      do_action(scripts[k].pcode), show_frame()});
        const ReadMovie whole(original);
        ASSERT_TRUE(whole.ok) << scripts[k].what;
        const auto out = dir / std::to_string(k);
        RecordingInterface log;
        ASSERT_TRUE(Extract(original, Codes({{resource_kind::frames, 0}}), out, log)) << scripts[k].what;
        const ReadMovie frame(ReadBytes(out / "Frames/Frame 0.swf"));
        ASSERT_TRUE(frame.ok) << scripts[k].what;
        movies.push_back(Described(*whole.swf));
        movies.push_back(Described(*frame.swf));
        carried.push_back(Carried(*frame.swf, {2}));
    }
    const auto results = testing_support::JudgeMeaning(movies);
    ASSERT_EQ(results.size(), movies.size());
    for (std::size_t k = 0; k < scripts.size(); ++k) {
        SCOPED_TRACE(scripts[k].what + "\n" + scripts[k].pcode);
        const auto& whole = results[2 * k];
        const auto& frame = results[2 * k + 1];
        EXPECT_EQ((Outcome{TraceOf(whole), whole.shown}), attached);
        EXPECT_EQ(carried[k], (std::vector<std::string>{"sprite 2", "export clip2"}));
        EXPECT_EQ((Outcome{TraceOf(frame), frame.shown}), attached);
    }
}

// A real movie that attaches a symbol in frame 0, before it exports it, and again in
// frame 1: the movies of its frames trace, one after the other, what the player traced.
TEST(FrameClasses, ACorpusMovieThatAttachesTracesAsThePlayerFrameByFrame)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const auto original = testing_support::CorpusPath("ruffle-avm1/attach_movie_export_not_yet_run/test.swf");
    const std::vector<std::string> expected = PlayerTrace(original);
    ASSERT_EQ(expected, (std::vector<std::string>{"undefined", "_level0.fromFrame2"}));
    EXPECT_EQ(TraceFrames(ReadBytes(original), 2), expected);
}

// Scripts that reach more than one movie carries: the frame's movie carries what
// fits, classes before symbols, each in the movie's order, and the warning names each
// class and symbol left out with its character id. Big's and Huge's sprites each start
// a sound of 3 MiB, so that one of them fits; the 1.5 MiB sound that a name made as the
// script runs reaches does not fit beside it. Frame 0, whose init clips run in it,
// carries the same classes.
TEST(FrameClassesBound, WhatPassesTheMoviesBoundIsLeftOutAndNamed)
{
    const SoundFormat format;
    const auto sound = [&format](std::uint16_t id, std::size_t bytes) {
        return define_sound(id, format, static_cast<std::uint32_t>(bytes / 2),
                            Bytes(bytes, static_cast<std::uint8_t>(id)));
    };
    const Bytes original = movie({
        sound(1, 3 << 19),
        sound(2, 3 << 20),
        sound(3, 3 << 20),
        define_sprite(4, {start_sound(2), show_frame()}),
        define_sprite(5, {start_sound(3), show_frame()}),
        export_assets({{1, "snd_a"}, {4, "__Packages.Big"}, {5, "__Packages.Huge"}}),
        do_init(4, R"(push "_global"; getVariable; push "Big"; defineFunction () { }; setMember)"),
        do_init(5, R"(push "_global"; getVariable; push "Huge"; defineFunction () { }; setMember)"),
        show_frame(),
        do_action(R"(push "b", 0, "Big"; newObject; defineLocal
push "h", 0, "Huge"; newObject; defineLocal
push "snd_", "a"; add2; pop)"),
        show_frame(),
    });
    TempDir dir;
    RecordingInterface log;
    ASSERT_TRUE(Extract(original, Codes({{resource_kind::frames, 0}}), dir.Path(), log));
    const std::string leftOut = ": left out, past the 4194304 bytes one movie carries of what its scripts reach: "
                                "class Huge (character 5)";
    EXPECT_EQ(log.warnings, (std::vector<std::string>{"Frames/Frame 0" + leftOut + ".",
                                                      "Frames/Frame 1" + leftOut + ", \"snd_a\" (character 1)."}));
    for (const char* name : {"Frames/Frame 0.swf", "Frames/Frame 1.swf"}) {
        const ReadMovie frame(ReadBytes(dir / name));
        ASSERT_TRUE(frame.ok) << name;
        EXPECT_EQ(Carried(*frame.swf, {4, 5}),
                  (std::vector<std::string>{"sound 2", "sprite 4", "export __Packages.Big", "init 4"}))
            << name;
    }
}

// The names a symbol is exported under count with it against the movie's bound: a
// sprite of a few bytes exported under 1,100 names of 4,000 characters, which a frame's
// script reaches by one of them, is left out with its 4.4 MB of names, and named.
TEST(FrameClassesBound, ASymbolsExportedNamesCountWithIt)
{
    std::vector<std::pair<std::uint16_t, std::string>> names;
    for (int k = 0; k < 1100; ++k)
        names.emplace_back(1, std::string(4000, static_cast<char>('a' + k % 26)) + std::to_string(k));
    const Bytes original = movie({
        define_sprite(1, {show_frame()}),
        export_assets(names),
        do_action("push \"" + names.front().second + "\"; pop"),
        show_frame(),
    });
    TempDir dir;
    RecordingInterface log;
    ASSERT_TRUE(Extract(original, Codes({{resource_kind::frames, 0}}), dir.Path(), log));
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings.front(), "Frames/Frame 0: left out, past the 4194304 bytes one movie carries of what its "
                                    "scripts reach: \"" + names.front().second + "\" (character 1).");
    const ReadMovie frame(ReadBytes(dir / "Frames/Frame 0.swf"));
    ASSERT_TRUE(frame.ok);
    EXPECT_EQ(Carried(*frame.swf, {1}), std::vector<std::string>{});
}

// Over a job, the movies of one resource carry at most 256 MiB of what their scripts
// reach: a sound of nearly 4 MiB that each of 70 frames attaches goes into the movies
// of the first 64 frames, and the warning of each later frame names it.
TEST(FrameClassesBoundLong, TheMoviesOfAJobCarryNoMoreThanTheJobsBound)
{
    constexpr std::size_t bytes = (std::size_t{4} << 20) - 1024;
    std::vector<TagRecord> tags = {
        define_sound(1, SoundFormat{}, static_cast<std::uint32_t>(bytes / 2), Bytes(bytes, 7)),
        export_assets({{1, "big"}}),
    };
    constexpr int frames = 70;
    for (int f = 0; f < frames; ++f) {
        tags.push_back(do_action(R"(push "big", 1, 0, "Sound"; newObject; push "attachSound"; callMethod; pop)"));
        tags.push_back(show_frame());
    }
    TempDir dir;
    RecordingInterface log;
    ASSERT_TRUE(Extract(movie(tags), Codes({{resource_kind::frames, 0}}), dir.Path(), log));
    std::vector<std::string> expected;
    for (int f = 64; f < frames; ++f)
        expected.push_back("Frames/Frame " + std::to_string(f) +
                           ": left out, past the 268435456 bytes the movies of one extraction carry of what their "
                           "scripts reach: \"big\" (character 1).");
    EXPECT_EQ(log.warnings, expected);
    for (const int f : {0, 63, 64, frames - 1}) {
        const ReadMovie frame(ReadBytes(dir / ("Frames/Frame " + std::to_string(f) + ".swf")));
        ASSERT_TRUE(frame.ok) << f;
        EXPECT_EQ(Carried(*frame.swf, {}),
                  f < 64 ? (std::vector<std::string>{"sound 1", "export big"}) : std::vector<std::string>{})
            << f;
    }
}

// The warnings of a job name at most 65,536 classes and symbols left out, and count the
// others: a sound of 4 MiB with its name "big" fills the movie of each of 34 frames,
// which leaves out the 2,000 small sprites that each frame also reaches by a name it
// makes. The warnings of the first 32 frames name 64,000 of them, that of frame 32
// names 1,536 and counts 464, that of frame 33 counts 2,000.
TEST(FrameClassesBoundLong, TheWarningsOfAJobNameSoManyLeftOutAndCountTheOthers)
{
    constexpr std::size_t bytes = (std::size_t{4} << 20) - 13 - 6;
    constexpr std::uint16_t small = 2000;
    std::vector<TagRecord> tags = {
        define_sound(1, SoundFormat{}, static_cast<std::uint32_t>(bytes / 2), Bytes(bytes, 7))};
    std::vector<std::pair<std::uint16_t, std::string>> names = {{1, "big"}};
    for (std::uint16_t id = 2; id < 2 + small; ++id) {
        tags.push_back(define_sprite(id, {show_frame()}));
        names.emplace_back(id, "big_" + std::to_string(id));
    }
    tags.push_back(export_assets(names));
    constexpr int frames = 34;
    for (int f = 0; f < frames; ++f) {
        tags.push_back(do_action(R"(push "big", 1; add2; pop)"));
        tags.push_back(show_frame());
    }
    TempDir dir;
    RecordingInterface log;
    ASSERT_TRUE(Extract(movie(tags), Codes({{resource_kind::frames, 0}}), dir.Path(), log));
    ASSERT_EQ(log.warnings.size(), static_cast<std::size_t>(frames));
    const std::string reason = "left out, past the 4194304 bytes one movie carries of what its scripts reach: ";
    const std::string counted = " more, past the 65536 the warnings of one extraction name.";
    std::size_t named = 0;
    for (int f = 0; f < frames; ++f) {
        const std::string& w = log.warnings[static_cast<std::size_t>(f)];
        SCOPED_TRACE(f);
        EXPECT_EQ(w.rfind("Frames/Frame " + std::to_string(f) + ": " + reason, 0), 0u) << w.substr(0, 200);
        std::size_t here = 0;
        for (std::size_t at = w.find("(character "); at != std::string::npos; at = w.find("(character ", at + 1))
            ++here;
        EXPECT_EQ(here, f < 32 ? 2000u : f == 32 ? 1536u : 0u);
        named += here;
        if (f < 32)
            EXPECT_EQ(w.find(" more, "), std::string::npos);
        else
            EXPECT_EQ(w.substr(w.size() - counted.size() - 4), (f == 32 ? " 464" : "2000") + counted);
    }
    EXPECT_EQ(named, 65536u);
}

// A movie of a published game's shape (scripts/game_movie.py): 150 sprites, most
// without scripts, shown over 120 frames, five exported sounds of 1 MiB, classes
// game.Actor and game.Hero defined by init clips, frame scripts that reach nothing, and
// a component: the class game.Menu, whose script joins strings and names a member "m",
// registered for the sprite "MenuClip", shown over frames 90 to 99, beside three music
// tracks exported as "music_1"... The movies of its frames and sprites carry classes
// and exports only where a script reaches them: frame 0 and the classes' own sprites,
// whose init clips run; frame 20, which attaches "Thing" (and the runtime attaches it);
// frame 40, which makes a game.Hero, whose method attaches "snd_jump" and whose class
// extends game.Actor; frame 60, which plays every sound by a name it makes, and
// carries what fits in a movie, the warning naming the two sounds left out; the frames
// that show MenuClip, with its class. Only frame 60 carries the music tracks: it keeps
// the words of its names, "music" among them, in an array other scripts may read,
// whose elements may then begin a name. The class holding "m" carries none.
TEST(GameMovie, OnlyFramesWhoseScriptsReachClassesAndExportsCarryThem)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    TempDir dir;
    const auto made = testing_support::RunCommand({testing_support::SystemPython(),
                                                   (testing_support::SourceDir() / "scripts/game_movie.py").string(),
                                                   (dir / "game.swf").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    RecordingInterface log;
    ASSERT_TRUE(Extract(ReadBytes(dir / "game.swf"), Codes({{resource_kind::sprites, 0}, {resource_kind::frames, 0}}),
                        dir / "out", log));
    EXPECT_EQ(log.warnings, std::vector<std::string>{
                                "Frames/Frame 60: left out, past the 4194304 bytes one movie carries of what its "
                                "scripts reach: \"snd_hit\" (character 803), \"snd_win\" (character 804)."});

    const std::vector<std::string> classes = {"sprite 700",
                                              "sprite 701",
                                              "sound 801",
                                              "export snd_jump",
                                              "export __Packages.game.Actor",
                                              "export __Packages.game.Hero",
                                              "init 700",
                                              "init 701"};
    const std::vector<std::string> menu = {"sprite 703",      "sprite 702", "export __Packages.game.Menu",
                                           "export MenuClip", "init 702",   "init 703"};
    std::map<std::string, std::vector<std::string>> expected = {
        {"Frames/Frame 0.swf",
         {"sprite 700", "sprite 701", "sprite 702", "sprite 703", "sound 801", "export snd_jump",
          "export __Packages.game.Actor", "export __Packages.game.Hero", "export __Packages.game.Menu",
          "export MenuClip", "init 700", "init 701", "init 702", "init 703"}},
        {"Frames/Frame 20.swf", {"sprite 900", "export Thing"}},
        {"Frames/Frame 40.swf", classes},
        {"Frames/Frame 60.swf",
         {"sound 800", "sound 801", "sound 802", "sound 810", "sound 811", "sound 812", "export snd_music",
          "export snd_jump", "export snd_coin", "export music_1", "export music_2", "export music_3"}},
        {"Sprites/Sprite 700.swf", {"sprite 700", "export __Packages.game.Actor", "init 700"}},
        {"Sprites/Sprite 701.swf",
         {"sprite 701", "sprite 700", "sound 801", "export snd_jump", "export __Packages.game.Actor",
          "export __Packages.game.Hero", "init 700", "init 701"}},
        {"Sprites/Sprite 702.swf", {"sprite 702", "export __Packages.game.Menu", "init 702"}},
        {"Sprites/Sprite 703.swf", menu},
        {"Sprites/Sprite 900.swf", {"sprite 900"}},
    };
    for (int f = 90; f < 100; ++f)
        expected["Frames/Frame " + std::to_string(f) + ".swf"] = menu;
    std::map<std::string, std::vector<std::string>> carried;
    std::size_t movies = 0;
    for (const std::string& name : FilesBelow(dir / "out")) {
        const ReadMovie written(ReadBytes(dir / "out" / name));
        ASSERT_TRUE(written.ok) << name;
        ++movies;
        if (auto held = Carried(*written.swf, {700, 701, 702, 703, 900}); !held.empty())
            carried[name] = std::move(held);
    }
    // 120 frames, 155 sprites and their 605 frames.
    EXPECT_EQ(movies, 880u);
    EXPECT_EQ(carried, expected);

    const ReadMovie attaching(ReadBytes(dir / "out/Frames/Frame 20.swf"));
    ASSERT_TRUE(attaching.ok);
    EXPECT_EQ(RunOf(*attaching.swf),
              (Outcome{{"_level0.thing"}, {"_level0.thing at depth 100: character 900 (Thing)"}}));
}
