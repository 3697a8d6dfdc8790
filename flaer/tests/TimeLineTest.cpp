#include "flaer/tests/FlaerTestSupport.h"

#include "fla/document/Fla.h"
#include "fla/timeline/PicLayer.h"
#include "flaer/distiller/Distiller.h"
#include "flaer/distiller/LayerDetectors.h"
#include "flaer/distiller/Registries.h"
#include "flaer/distiller/TimeLine.h"
#include "flaer/model/RavuRizaSwf.h"

#include <gtest/gtest.h>

#include <sstream>

using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using Tavro::CDistiller;
using Tavro::CFrame;
using Tavro::CLayer;
using Tavro::CTimeLine;

namespace {

// Spans of a layer as "start-end" words; "*" marks a frame with content.
std::string Spans(const CLayer& layer)
{
    std::string text;
    for (std::size_t i = 0; i < layer.GetFrameCount(); ++i) {
        const CFrame& f = layer.GetFrame(i);
        text += (text.empty() ? "" : " ") + std::to_string(f.m_StartFrame) + "-" + std::to_string(f.m_EndFrame) +
                (f.m_Content ? "*" : "");
    }
    return text;
}

struct Fixture {
    CRecordingInterface messages;
    Tavro::Tuning tuning;
    std::unique_ptr<CDistiller> distiller;
    RavuRiza::CFrame content;   // stands for any frame of the model

    Fixture() { Reset(); }
    void Reset() { distiller = std::make_unique<CDistiller>(tuning, &messages); }
    std::unique_ptr<CFrame> Frame(std::uint16_t start, std::uint16_t end, bool withContent = true)
    {
        auto frame = std::make_unique<CFrame>(distiller.get(), start, end);
        if (withContent)
            frame->m_Content = &content;
        return frame;
    }
    // A layer made of frames of the given spans, all with content.
    std::unique_ptr<CLayer> Layer(const std::vector<std::pair<int, int>>& spans)
    {
        auto layer = std::make_unique<CLayer>(distiller.get());
        for (const auto& [start, end] : spans)
            layer->AddFrame(Frame(static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(end)));
        return layer;
    }
};

// The timeline of a movie's main scene, parsed.
struct Parsed {
    std::unique_ptr<testing_support::ReadMovie> read;
    Fixture f;
    RavuRiza::CRavuRizaSwf model;
    CTimeLine timeline;
    bool ok;

    explicit Parsed(const MovieBuilder& movie)
        : read(movie.Read()), timeline(f.distiller.get()), ok(model.Load(read->swf.get()) && timeline.Parse(model.m_Scene))
    {
    }
};

TEST(TimeLineTest, AddedFramesWinOverWhatTheyCover)
{
    struct Case {
        std::vector<std::pair<int, int>> layer;
        std::pair<int, int> added;
        const char* expected;
    };
    const Case cases[] = {
        {{}, {3, 4}, "0-2 3-4*"},                              // an empty layer gets a leading gap
        {{{0, 9}}, {2, 4}, "0-1* 2-4* 5-9*"},                  // inside one frame: split around it
        {{{0, 4}, {5, 9}}, {8, 12}, "0-4* 5-7* 8-9* 10-12*"},  // past the end: a clone, then the rest
        {{{0, 4}}, {7, 8}, "0-4* 5-6 7-8*"},                   // after a gap
        {{{0, 4}, {5, 9}}, {5, 9}, "0-4* 5-9*"},               // the same span replaces
        {{{0, 1}, {2, 3}, {4, 9}}, {1, 5}, "0-0* 1-1* 2-3* 4-5* 6-9*"},   // over several frames
    };
    for (const Case& c : cases) {
        Fixture f;
        auto layer = f.Layer(c.layer);
        layer->AddFrame(f.Frame(static_cast<std::uint16_t>(c.added.first), static_cast<std::uint16_t>(c.added.second)));
        EXPECT_EQ(Spans(*layer), c.expected);
    }
}

TEST(TimeLineTest, FindExtractAndDeleteFrames)
{
    Fixture f;
    auto layer = f.Layer({{0, 2}, {3, 5}, {6, 9}});
    EXPECT_EQ(layer->FindFrame(4), 1u);
    EXPECT_EQ(layer->FindFrame(10), 3u);
    auto taken = layer->ExtractFrame(1);
    EXPECT_EQ(Spans(*layer), "0-2* 3-5 6-9*");
    EXPECT_EQ(taken->m_StartFrame, 3);
    layer->DeleteFrame(2);
    EXPECT_EQ(Spans(*layer), "0-2* 3-9");
    layer->DeleteFrame(0);
    EXPECT_EQ(Spans(*layer), "0-2 3-9");

    // The killer leaves one empty frame of every run of them.
    auto runs = f.Layer({{0, 0}, {4, 4}, {8, 9}});
    runs->AddFrame(f.Frame(1, 1, false));
    runs->AddFrame(f.Frame(2, 3, false));
    EXPECT_EQ(Spans(*runs), "0-0* 1-1 2-3 4-4* 5-7 8-9*");
    Tavro::CEmptyFrameKiller()(*runs);
    EXPECT_EQ(Spans(*runs), "0-0* 1-3 4-4* 5-7 8-9*");
}

TEST(TimeLineTest, ParseFillsGapsAndNamesLayers)
{
    MovieBuilder movie;
    movie.Shape(1).Show(3).Place(1, 1).Stop().Stop().Label("a").Show(3).Remove(1).Show(4);
    const Parsed parsed(movie);
    ASSERT_TRUE(parsed.ok);
    const CTimeLine& timeline = parsed.timeline;
    const CLayer& visible = timeline.GetGroup(CTimeLine::kVisibleGroup);
    ASSERT_EQ(visible.GetChildCount(), 1u);
    EXPECT_EQ(visible.GetChild(0).GetLayerName(), "Layer 1");
    EXPECT_EQ(Spans(visible.GetChild(0)), "0-2 3-5* 6-9");
    const CLayer& scripts = timeline.GetGroup(CTimeLine::kScriptGroup);
    ASSERT_EQ(scripts.GetChildCount(), 3u);
    // Script layers come last first, then the labels.
    EXPECT_EQ(scripts.GetChild(0).GetLayerName(), "Script 1");
    EXPECT_EQ(scripts.GetChild(1).GetLayerName(), "Script 0");
    EXPECT_EQ(scripts.GetChild(2).GetLayerName(), "Labels Layer");
    EXPECT_EQ(Spans(scripts.GetChild(2)), "0-2 3-9*");
}

TEST(TimeLineTest, PlacedLayersAreFoldedAsTheyAreParsedAndCountAsIfAllWereParsedFirst)
{
    // Two objects moving in equal steps for ten frames, and a script on the first.
    MovieBuilder movie;
    movie.Shape(1).Place(1, 1, 0).Place(2, 1, 0).Stop().Show();
    for (int i = 1; i < 10; ++i)
        movie.Move(1, 10 * i).Move(2, 20 * i).Show();
    auto read = movie.Read();
    Fixture f;
    RavuRiza::CRavuRizaSwf model;
    ASSERT_TRUE(model.Load(read->swf.get()));
    // A symbol's timeline is parsed while the one placing it is built: 100 frames of
    // that one are built and alive.
    Tavro::CProgress& progress = f.distiller->GetProgress();
    progress.m_Total = progress.m_Built = progress.m_BuiltAlive = 100;
    CTimeLine timeline(f.distiller.get());
    ASSERT_TRUE(timeline.Parse(model.m_Scene));

    const CLayer& visible = timeline.GetGroup(CTimeLine::kVisibleGroup);
    ASSERT_EQ(visible.GetChildCount(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_EQ(Spans(visible.GetChild(c)), "0-8* 9-9*");
        EXPECT_EQ(visible.GetChild(c).GetFrame(0).m_TweenType, Fla::MotionTween);
    }
    // Ten frames per placed layer and two on the script layer were made; the frames
    // that went took from the frames alive, not from the total.
    EXPECT_EQ(progress.m_Total, 100 + 2 * 10 + 2);
    // Every frame that went was told against the total of every layer parsed, as when
    // no layer was folded before all were parsed.
    EXPECT_EQ(f.messages.m_Percents, (std::vector<int>{100 * 100 / (100 + 2 * 10 + 2)}));
}

TEST(TimeLineTest, ScriptAndLabelKeyframesHoldUntilTheNextOne)
{
    // Frames of the movie: a number shows that many frames, "s" a script, "l" a label.
    struct Case {
        const char* movie;
        const char* scripts;
        const char* labels;
    };
    const Case cases[] = {
        {"s 4", "0-3*", ""},                       // no blank keyframe after a script
        {"s l 2 s 2", "0-1* 2-3*", "0-3*"},
        {"2 s l 2", "0-1 2-3*", "0-1 2-3*"},       // nothing before the first one
        {"s 1 1 s 1 1", "0-1* 2-3*", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movie);
        MovieBuilder movie;
        std::istringstream words(c.movie);
        for (std::string word; words >> word;) {
            if (word == "s")
                movie.Stop();
            else if (word == "l")
                movie.Label("a");
            else
                movie.Show(std::stoi(word));
        }
        const Parsed parsed(movie);
        ASSERT_TRUE(parsed.ok);
        std::string scripts, labels;
        const CLayer& group = parsed.timeline.GetGroup(CTimeLine::kScriptGroup);
        for (std::size_t i = 0; i < group.GetChildCount(); ++i)
            (group.GetChild(i).m_Numbered ? scripts : labels) += Spans(group.GetChild(i));
        EXPECT_EQ(scripts, c.scripts);
        EXPECT_EQ(labels, c.labels);
    }
}

// The names of a page's layers, children in brackets after their parent.
std::string Names(const Fla::CPicLayerList& list)
{
    std::string text;
    for (std::size_t i = 0; i < list.GetSize(); ++i) {
        const Fla::CPicLayer& layer = *list[i];
        text += (text.empty() ? "" : ", ") + layer.m_Name;
        if (!layer.GetChildren().IsEmpty())
            text += " [" + Names(layer.GetChildren()) + "]";
    }
    return text;
}

std::string BuildPage(Fixture& f, const MovieBuilder& movie)
{
    auto read = movie.Read();
    f.Reset();
    RavuRiza::CRavuRizaSwf model;
    model.Load(read->swf.get());
    Fla::CFla document;
    CTimeLine timeline(f.distiller.get());
    EXPECT_TRUE(timeline.Migrate(model.m_Scene, &document.GetFirstPage()->m_Timeline));
    return Names(document.GetFirstPage()->m_Timeline.GetLayers());
}

TEST(TimeLineTest, GroupsAreBuiltAsFoldersWhenAsked)
{
    MovieBuilder movie;
    movie.Shape(1).Place(1, 1).Place(3, 1).Stop().Label("a").Show(2);
    Fixture f;
    EXPECT_EQ(BuildPage(f, movie), "Layer 1, Layer 3, Script 0, Labels Layer");
    f.tuning.script.createFolderForScript = true;
    f.tuning.visibleLayer.createFolderForVisibleLayers = true;
    EXPECT_EQ(BuildPage(f, movie), "Visible Layers [Layer 1, Layer 3], Scripts [Script 0, Labels Layer]");
    f.tuning.visibleLayer.buildVisibleLayers = false;
    EXPECT_EQ(BuildPage(f, movie), "Scripts [Script 0, Labels Layer]");
}

TEST(TimeLineTest, BuiltFramesCarryDurationTweenAndProgress)
{
    Fixture f;
    Fla::CFla document;
    CTimeLine timeline(f.distiller.get());
    auto layer = f.Layer({{0, 4}, {5, 5}});
    layer->GetFrame(0).m_TweenType = Fla::MotionTween;
    layer->m_Name = "Layer";
    layer->m_Number = 7;
    layer->m_Numbered = true;
    layer->m_LayerType = Tavro::kMaskLayerType;
    layer->AppendChild(f.Layer({{0, 5}}));
    ASSERT_TRUE(timeline.BuildLayer(*layer, document.GetFirstPage()->m_Timeline.GetLayers()));
    const Fla::CPicLayer& built = *document.GetFirstPage()->m_Timeline.GetLayers()[0];
    EXPECT_EQ(built.m_Name, "Layer 7");
    EXPECT_EQ(built.GetLayerType(), 4u);
    EXPECT_TRUE(built.m_Flags & Fla::CPicLayer::Flag2);
    ASSERT_EQ(built.GetFrameCount(), 2u);
    EXPECT_EQ(built.GetFrame(0)->m_Duration, 5);
    EXPECT_EQ(built.GetFrame(0)->m_Tween, 0x31);
    EXPECT_EQ(built.GetFrame(1)->m_Tween, 0);
    EXPECT_EQ(built.GetChildren().GetSize(), 1u);
    // Three frames exist and all three are built.
    ASSERT_FALSE(f.messages.m_Percents.empty());
    EXPECT_EQ(f.messages.m_Percents.back(), 100);
}

TEST(TimeLineTest, EmptyLayersGoAndRegistrationsAreFirstComeFirstServed)
{
    Fixture f;
    CTimeLine timeline(f.distiller.get());
    CLayer& group = timeline.GetGroup(CTimeLine::kEventSoundGroup);
    group.AppendChild(std::make_unique<CLayer>(f.distiller.get()));
    group.AppendChild(f.Layer({{0, 1}}));
    ASSERT_TRUE(timeline.ApplyDetectors());
    ASSERT_EQ(group.GetChildCount(), 1u);
    EXPECT_EQ(Spans(group.GetChild(0)), "0-1*");

    EXPECT_TRUE(Tavro::CEmptyLayerDetector::m_bRegistered);
    EXPECT_TRUE(Tavro::CEmptyFrameDetector::m_bRegistered);
    auto& registry = Tavro::CLayerDetectorRegistry::GetInstance();
    EXPECT_FALSE(registry.RegisterDetectorCreator(Tavro::kEmptyFrameDetector, &Tavro::CEmptyFrameDetector::Create));
}

} // namespace
