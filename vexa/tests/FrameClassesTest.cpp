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

// The main timeline of a movie as the runtime takes it, its init-clip scripts with it.
testing_support::MeaningMovie Described(const CSWF& movie)
{
    testing_support::MeaningMovie described = testing_support::DescribeTimeline(movie, true);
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

Outcome RunOf(const CSWF& movie)
{
    const auto results = testing_support::JudgeMeaning({Described(movie)});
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

} // namespace

// Classes defined in frame 0 by sprites exported under their package names, a class
// defined in frame 2: the movie of frame 1 holds the classes of frames 0 and 1 with
// their sprites, the sprites exported up to it and their exports, in the movie's
// order, and traces what the movie traces up to that frame; frame 2 holds all three.
// Frame 0, whose only scripts are its init clips, runs them. A frame without scripts
// stays without classes.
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
    EXPECT_EQ(TagCodes(*frame1.swf),
              (std::vector<std::uint16_t>{SwfTag::DefineSprite, SwfTag::DefineSprite, SwfTag::DefineSprite,
                                          SwfTag::ExportAssets, SwfTag::DoInitAction, SwfTag::DoInitAction,
                                          SwfTag::DoAction, SwfTag::ShowFrame}));
    const auto* exports = dyn_cast<const CExportAssetsTag>(frame1.swf->m_Tags->GetTag(3));
    ASSERT_NE(exports, nullptr);
    std::vector<std::pair<int, std::string>> names;
    for (int i = 0; i < exports->m_Assets->GetSize(); ++i) {
        const auto* asset = static_cast<const CAssetItem*>(exports->m_Assets->GetItem(i));
        names.emplace_back(asset->m_CharacterID, asset->GetStr());
    }
    EXPECT_EQ(names, (std::vector<std::pair<int, std::string>>{
                         {1, "__Packages.Greeter"}, {2, "__Packages.Sub"}, {4, "unused"}}));

    const ReadMovie frame2(ReadBytes(dir / "Frames/Frame 2.swf"));
    ASSERT_TRUE(frame2.ok);
    EXPECT_EQ(Trace(*frame2.swf), (std::vector<std::string>{"init Greeter", "init Sub", "init Late", "frame 2"}));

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

// A crafted movie with 1,100 classes, or 1,100 exported symbols, and a script in each
// of 2,000 frames: the frames' movies carry them until they would carry more than
// 2^21 init-clip scripts and exported names together; the frames past that are not
// written, each with the reason, and the job ends.
TEST(FrameClassesCap, ThousandsOfClassesInThousandsOfFramesStopAtTheCap)
{
    constexpr std::uint16_t classes = 1100;
    constexpr int frames = 2000;
    for (const bool exported : {false, true}) {
        SCOPED_TRACE(exported ? "exported symbols" : "classes");
        std::vector<TagRecord> tags;
        std::vector<std::pair<std::uint16_t, std::string>> names;
        for (std::uint16_t id = 1; id <= classes; ++id) {
            tags.push_back(define_sprite(id, {show_frame()}));
            if (exported)
                names.emplace_back(id, "symbol" + std::to_string(id));
            else
                tags.push_back(do_init(id, ""));
        }
        if (exported)
            tags.push_back(export_assets(names));
        for (int f = 0; f < frames; ++f) {
            tags.push_back(do_action("play"));
            tags.push_back(show_frame());
        }
        TempDir dir;
        RecordingInterface log;
        ASSERT_TRUE(Extract(movie(tags), Codes({{resource_kind::frames, 0}}), dir.Path(), log));
        const std::size_t carried = vexa::tree::swf::max_class_tags / classes;
        ASSERT_EQ(log.warnings.size(), frames - carried + 1);
        EXPECT_EQ(log.warnings.front(), "Frames/Frame " + std::to_string(carried) +
                                            " was not written: the movies of the frames would carry more than "
                                            "2097152 init-clip scripts and exported names together.");
        EXPECT_EQ(log.warnings.back(), std::to_string(frames - carried) + " of " + std::to_string(frames) +
                                           " resources " + (frames - carried == 1 ? "was" : "were") + " not written.");
        EXPECT_EQ(FilesBelow(dir.Path()).size(), carried);
    }
}
