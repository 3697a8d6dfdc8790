#include "flaer/tests/FlaerTestSupport.h"

#include "fla/instance/PlaceSymbol.h"
#include "fla/placement/PicShape.h"
#include "fla/timeline/PicFrame.h"
#include "flaer/distiller/Distiller.h"
#include "flaer/distiller/MorphLayerDetector.h"
#include "flaer/distiller/MotionDetector.h"
#include "flaer/distiller/TimeLine.h"
#include "flaer/migrators/MorphEndShape.h"
#include "flaer/migrators/MorphMigrator.h"
#include "flaer/model/Library.h"
#include "flaer/model/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>

using flaer_testing::Converted;
using flaer_testing::CRecordingInterface;
using flaer_testing::EvenRatios;
using flaer_testing::LengthOf;
using flaer_testing::MorphBuilder;
using flaer_testing::MovieBuilder;
using flaer_testing::Placement;
using flaer_testing::ShapeBuilder;

namespace {

// The keyframes of a layer as "duration:tween" texts: "9:1" is a motion tween of nine
// frames, "1:0" a plain keyframe of one.
std::vector<std::string> Keyframes(const Fla::CPicLayer& layer)
{
    std::vector<std::string> frames;
    for (std::size_t f = 0; f < layer.GetFrameCount(); ++f) {
        const Fla::CPicFrame& frame = *layer.GetFrame(f);
        frames.push_back(std::to_string(frame.m_Duration) + ":" + std::to_string(frame.GetTweenType()));
    }
    return frames;
}

using Frames = std::vector<std::string>;

// A sprite at depth 1 whose matrix goes through `matrices`, one a frame.
struct Step {
    float scaleX = 1, rotate0 = 0, rotate1 = 0, scaleY = 1;
    std::int32_t x = 0, y = 0;
    int alphaMultiplier = -1;   // -1: no colour transform
};

// The placement of depth 1 at one step: the first places sprite 7, the others move it.
testing_support::TagRecord StepPlacement(const Step& s, bool first)
{
    return Placement([&](CPlaceObject2Tag& tag) {
        tag.m_Depth = 1;
        if (first) {
            tag.SetID(7);
            tag.m_HasCharacter = 1;
        } else {
            tag.m_Move = 1;
        }
        tag.SetHasMatrix(true);
        tag.GetMatrix()->m_ScaleX = Fixed16::FromDouble(s.scaleX);
        tag.GetMatrix()->m_ScaleY = Fixed16::FromDouble(s.scaleY);
        tag.GetMatrix()->m_RotateSkew0 = Fixed16::FromDouble(s.rotate0);
        tag.GetMatrix()->m_RotateSkew1 = Fixed16::FromDouble(s.rotate1);
        tag.GetMatrix()->m_TranslateX = s.x;
        tag.GetMatrix()->m_TranslateY = s.y;
        if (s.alphaMultiplier >= 0) {
            tag.SetHasColorTransform(true);
            CCXFormItem& cx = *tag.GetColorTransform();
            cx.m_HasAlpha = true;
            cx.m_RedMultTerm = cx.m_GreenMultTerm = cx.m_BlueMultTerm = 256;
            cx.m_AlphaMultTerm = s.alphaMultiplier;
        }
    });
}

MovieBuilder SpriteMoving(const std::vector<Step>& steps)
{
    MovieBuilder movie;
    movie.Sprite(7, {});
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const testing_support::TagRecord tag = StepPlacement(steps[i], i == 0);
        movie.Tag(tag.code, tag.body).Show();
    }
    return movie;
}

std::vector<Step> Slide(std::initializer_list<std::int32_t> xs)
{
    std::vector<Step> steps;
    for (std::int32_t x : xs)
        steps.push_back(Step{.x = x});
    return steps;
}

} // namespace

// The Part's own cases and the edges of the comparison: linear means strictly below the
// allowed deviation, and a deviation that is not a number is not linear.
TEST(MotionFrameDetector, IsLinearWeighsTheDeviationFromTheLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const float justAbove = std::nextafter(0.375f, 1.0f);
    const struct {
        std::vector<double> values;
        float lengthFactor;
        float allowed;
        bool linear;
    } cases[] = {
        {{}, 1, 0.005f, true},
        {{3}, 1, 0.005f, true},
        {{0, 1000}, 1, 0.005f, true},                   // two frames never break a run
        {{0, 10, 20, 30}, 1, 0.005f, true},              // even steps: no deviation
        {{5, 5, 5, 5, 5}, 1, 0.005f, true},
        {{0, 1, 0}, 1, 0.375f, false},                   // 1.5 x 2 / 2^3 = 0.375: strictly below fails
        {{0, 1, 0}, 1, justAbove, true},
        {{0, 1, 0}, 0, 0.3f, true},                      // no length weight: 0.25
        {{0, 1, 0}, 1, 0.3f, false},                     // weight 1.5: 0.375
        {{0, 20, 40, 60, 80, 60}, 1, 0.005f, false},     // a turn at small steps: 0.291
        {{0, 200, 400, 600, 800, 600}, 1, 0.005f, true}, // the same turn at ten times the step: 0.0037
        {{0, 200, 400, 600, 800, 600, 400}, 1, 0.005f, false},
        {{0, nan, 2}, 1, 0.005f, false},
        {{0, inf, 0}, 1, 0.005f, false},
        {{0, 1, inf}, 1, 0.005f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values) + " length factor " + std::to_string(c.lengthFactor));
        EXPECT_EQ(Tavro::CMotionFrameDetector::IsLinear(c.values.data(), c.values.size(), c.lengthFactor, c.allowed),
                  c.linear);
    }
}

TEST(MotionFrameDetector, EvenStepsBecomeOneTweenAndATurnStartsTheNext)
{
    const struct {
        const char* what;
        std::vector<Step> steps;
        Frames keyframes;
    } cases[] = {
        {"ten even steps", Slide({0, 20, 40, 60, 80, 100, 120, 140, 160, 180}), {"9:1", "1:1"}},
        {"there and back", Slide({0, 20, 40, 60, 80, 60, 40, 20, 0}), {"4:1", "4:1", "1:1"}},
        {"two frames", Slide({0, 20}), {"1:0", "1:0"}},
        {"a jump back", Slide({0, 20, 40, 60, 0}), {"3:1", "1:1", "1:0"}},
        // After even steps of 20 twips a step of 60 passes the linearity (0.00498), but
        // a tween from 0 to 100 would show 33 and 67 where the movie shows 20 and 40.
        {"a longer step", Slide({0, 20, 40, 100}), {"2:1", "1:1", "1:0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Converted converted(SpriteMoving(c.steps));
        const Fla::CPicLayer& layer = converted.Layer("Layer 1");
        EXPECT_EQ(Keyframes(layer), c.keyframes);
        // Each keyframe holds the instance where the movie has it at that frame.
        std::size_t frame = 0;
        for (std::size_t k = 0; k < layer.GetFrameCount(); ++k) {
            const Fla::CPicFrame& key = *layer.GetFrame(k);
            ASSERT_EQ(key.m_Placements.GetSize(), 1u);
            EXPECT_EQ(key.m_Placements[0]->m_Matrix.m_TranslateX, c.steps[frame].x);
            frame += key.m_Duration;
        }
    }
}

// Turning clockwise past 45 and 90 degrees, and fading in from no colour transform,
// are even steps too: the axis lengths and the multipliers keep their units throughout.
TEST(MotionFrameDetector, TurnsAndFadesAreEvenSteps)
{
    std::vector<Step> turn;
    for (int i = 0; i <= 12; ++i) {
        const double angle = -10.0 * i * M_PI / 180.0;
        turn.push_back(Step{.scaleX = float(std::cos(angle)), .rotate0 = float(std::sin(angle)),
                            .rotate1 = float(-std::sin(angle)), .scaleY = float(std::cos(angle)), .x = 200, .y = 200});
    }
    EXPECT_EQ(Keyframes(Converted(SpriteMoving(turn)).Layer("Layer 1")), (Frames{"12:1", "1:1"}));

    std::vector<Step> fade = Slide({0, 0, 0, 0, 0});
    for (std::size_t i = 1; i < fade.size(); ++i)
        fade[i].alphaMultiplier = static_cast<int>(256 - 32 * i);
    EXPECT_EQ(Keyframes(Converted(SpriteMoving(fade)).Layer("Layer 1")), (Frames{"4:1", "1:1"}));
}

TEST(MotionFrameDetector, OptionsDecideWhatIsATween)
{
    const std::vector<Step> slide = Slide({0, 20, 40, 60, 80, 60, 40, 20, 0});
    Tavro::Tuning off;
    off.motion.motionEnabled = false;
    EXPECT_EQ(Keyframes(Converted(SpriteMoving(slide), off).Layer("Layer 1")), Frames(9, "1:0"));
    // However large the deviation allowed, a tween from 0 back to 0 would hold the
    // sprite still where the movie moves it by 80 twips: the turn still ends the tween.
    Tavro::Tuning lax;
    lax.motion.allowedDeviation = 8;
    EXPECT_EQ(Keyframes(Converted(SpriteMoving(slide), lax).Layer("Layer 1")), (Frames{"4:1", "4:1", "1:1"}));
    // Within its share of the way the tween goes, a frame may stray: 8 twips off a
    // slide of 400 is too far at the default share (1 + 0.005 x 400 = 3 twips), not at
    // the largest (13.5 twips).
    const std::vector<Step> wobble = Slide({0, 100, 208, 300, 400});
    EXPECT_EQ(Keyframes(Converted(SpriteMoving(wobble)).Layer("Layer 1")), Frames(5, "1:0"));
    Tavro::Tuning widest;
    widest.motion.allowedDeviation = Tavro::CMotionTuning::MAX_DEVIATION;
    EXPECT_EQ(Keyframes(Converted(SpriteMoving(wobble), widest).Layer("Layer 1")), (Frames{"4:1", "1:1"}));
    // Without the length weight the same turn still breaks the run where it turns.
    Tavro::Tuning unweighted;
    unweighted.motion.lengthFactor = 0;
    EXPECT_EQ(Keyframes(Converted(SpriteMoving(slide), unweighted).Layer("Layer 1")), (Frames{"4:1", "4:1", "1:1"}));
}

namespace {

// What one frame shows of the sprite, as this test reads a matrix: the angle and length
// of each axis, the translation, and the alpha multiplier.
struct Pose {
    double angleX = 0, angleY = 0, lengthX = 1, lengthY = 1, x = 0, y = 0, alpha = 256;
};

Pose PoseOf(double a, double b, double c, double d, double x, double y, double alpha)
{
    // The x axis goes to (a, b), the y axis to (c, d).
    return Pose{std::atan2(b, a), std::atan2(-c, d), std::hypot(a, b), std::hypot(c, d), x, y, alpha};
}

Pose PoseOf(const Step& s)
{
    return PoseOf(s.scaleX, s.rotate0, s.rotate1, s.scaleY, s.x, s.y, s.alphaMultiplier < 0 ? 256 : s.alphaMultiplier);
}

Pose PoseOf(const Fla::CPicFrame& keyframe)
{
    const auto* instance = dynamic_cast<const Fla::CPlaceSymbol*>(keyframe.m_Placements[0]);
    const Fla::CMatrix& m = instance->m_Matrix;
    return PoseOf(m.m_ScaleX, m.m_RotateSkew0, m.m_RotateSkew1, m.m_ScaleY, m.m_TranslateX, m.m_TranslateY,
                  instance->m_ColorTransform.m_AlphaMultiplier);
}

double Between(double from, double to, double t)
{
    return from + (to - from) * t;
}

// Plays the document's layer as a motion tween plays: between a tweened keyframe and
// the next one every value goes in equal steps. Compares each frame with the movie's
// and answers the differences, one line each, "" when every frame is within the bounds
// the allowed deviation gives: a twip, a thousandth of a radian or of a scale and a
// unit of alpha, and beyond them the share of the way the tween goes.
std::string FramesThatStray(const Fla::CPicLayer& layer, const std::vector<Step>& movie, double share)
{
    std::string stray;
    std::size_t n = 0;
    for (std::size_t k = 0; k < layer.GetFrameCount(); ++k) {
        const Fla::CPicFrame& key = *layer.GetFrame(k);
        if (key.m_Placements.GetSize() != 1)
            return "keyframe " + std::to_string(k) + " does not show the sprite once";
        const Pose from = PoseOf(key);
        const bool tween = key.GetTweenType() == Fla::MotionTween && k + 1 < layer.GetFrameCount();
        const Pose to = tween ? PoseOf(*layer.GetFrame(k + 1)) : from;
        for (int j = 0; j < key.m_Duration; ++j, ++n) {
            if (n >= movie.size())
                return "the document is longer than the movie's " + std::to_string(movie.size()) + " frames";
            const double t = double(j) / key.m_Duration;
            const Pose shown{Between(from.angleX, to.angleX, t), Between(from.angleY, to.angleY, t),
                             Between(from.lengthX, to.lengthX, t), Between(from.lengthY, to.lengthY, t),
                             Between(from.x, to.x, t), Between(from.y, to.y, t), Between(from.alpha, to.alpha, t)};
            const Pose seen = PoseOf(movie[n]);
            const auto check = [&](const char* what, double ours, double theirs, double unit, double way) {
                if (std::fabs(ours - theirs) > unit + share * way + 1e-6)
                    stray += "frame " + std::to_string(n) + " shows " + what + " " + std::to_string(ours) +
                             " where the movie shows " + std::to_string(theirs) + "\n";
            };
            check("x", shown.x, seen.x, 1, std::hypot(to.x - from.x, to.y - from.y));
            check("y", shown.y, seen.y, 1, std::hypot(to.x - from.x, to.y - from.y));
            check("the x axis at", shown.angleX, seen.angleX, 1e-3, std::fabs(to.angleX - from.angleX));
            check("the y axis at", shown.angleY, seen.angleY, 1e-3, std::fabs(to.angleY - from.angleY));
            check("the x axis", shown.lengthX, seen.lengthX, 1e-3, std::fabs(to.lengthX - from.lengthX));
            check("the y axis", shown.lengthY, seen.lengthY, 1e-3, std::fabs(to.lengthY - from.lengthY));
            check("alpha", shown.alpha, seen.alpha, 1, std::fabs(to.alpha - from.alpha));
        }
    }
    if (n != movie.size())
        stray += "the document has " + std::to_string(n) + " frames, the movie " + std::to_string(movie.size()) + "\n";
    return stray;
}

} // namespace

// The judge of the motion tweens: movies with jumps, steps and curves, converted at the
// smallest share that still tweens, the default and the largest; every frame of the
// document, played as its tweens play, shows the sprite where the movie shows it.
TEST(MotionFrameDetector, EveryFrameOfTheDocumentShowsWhatTheMovieShows)
{
    const auto px = [](std::initializer_list<int> xs) {
        std::vector<Step> steps;
        for (int x : xs)
            steps.push_back(Step{.x = 20 * x});
        return steps;
    };
    std::vector<Step> circle, speeding, turning, fading;
    for (int i = 0; i <= 24; ++i) {
        const double a = i * M_PI / 12;
        circle.push_back(Step{.x = std::int32_t(std::lround(4000 + 2000 * std::cos(a))),
                              .y = std::int32_t(std::lround(4000 + 2000 * std::sin(a)))});
    }
    for (int i = 0; i <= 12; ++i) {
        speeding.push_back(Step{.x = 8000 * i * i / 144});
        // Turning ever faster while growing.
        const double angle = 0.02 * i * i;
        const double grow = 1 + 0.01 * i * i;
        turning.push_back(Step{.scaleX = float(grow * std::cos(angle)), .rotate0 = float(grow * std::sin(angle)),
                               .rotate1 = float(-grow * std::sin(angle)), .scaleY = float(grow * std::cos(angle)),
                               .x = 2000, .y = 2000});
        fading.push_back(Step{.x = 100 * i, .alphaMultiplier = 256 - 256 * i * i / 144});
    }
    // Curves bend: where they are tweened depends on the share, so only the movies with
    // even runs are held to having tweens.
    const struct {
        const char* what;
        std::vector<Step> steps;
        bool evenRuns;
    } movies[] = {
        {"a jump within a slide", px({0, 10, 20, 30, 250, 260, 270, 280}), true},
        {"steps and stops", px({0, 0, 0, 100, 200, 300, 300, 300, 310, 320, 330}), true},
        {"a slide that stops short", px({0, 40, 80, 120, 130, 140}), true},
        {"a circle", circle, false},
        {"speeding up", speeding, false},
        {"turning and growing", turning, false},
        {"fading out while sliding", fading, false},
    };
    for (const float share : {Tavro::CMotionTuning::MAX_DEVIATION / 100, Tavro::CMotionTuning::DEFAULT_DEVIATION,
                              Tavro::CMotionTuning::MAX_DEVIATION}) {
        Tavro::Tuning tuning;
        tuning.motion.allowedDeviation = share;
        for (const auto& movie : movies) {
            SCOPED_TRACE(std::string(movie.what) + " at a share of " + std::to_string(share));
            const Converted converted(SpriteMoving(movie.steps), tuning);
            const Fla::CPicLayer& layer = converted.Layer("Layer 1");
            EXPECT_EQ(FramesThatStray(layer, movie.steps, share), "");
            // Where the moves are even, they still are tweens.
            bool tweened = false;
            for (std::size_t k = 0; k < layer.GetFrameCount(); ++k)
                tweened = tweened ||
                          (layer.GetFrame(k)->GetTweenType() == Fla::MotionTween && layer.GetFrame(k)->m_Duration > 1);
            EXPECT_TRUE(tweened || !movie.evenRuns) << "no frame of the document is a tween";
        }
    }
}

// Every frame added to a run tests the whole run again; runs are cut into tweens of
// at most kMaxRun frames, so a long even motion stays quick and still comes back whole.
TEST(MotionFrameDetector, LongRunsAreCutIntoTweensOfBoundedLength)
{
    std::vector<Step> steps;
    for (std::int32_t i = 0; i < 1100; ++i)
        steps.push_back(Step{.x = 3 * i});
    const Converted converted(SpriteMoving(steps));
    EXPECT_EQ(Keyframes(converted.Layer("Layer 1")), (Frames{"1023:1", "76:1", "1:1"}));
    static_assert(Tavro::CMotionFrameDetector::kMaxRun == 1024);
}

namespace {

// Morph 1 (or `id`): a red square growing from 100 to 200 twips, with a line.
MorphBuilder Growing(std::uint16_t id = 1)
{
    MorphBuilder morph(id);
    morph.Solid(10, 200).Line(20, 40);
    morph.Styles(0, -1, 1, 1).MoveTo(0, 0, 0).Square(0, 100);
    morph.MoveTo(1, 0, 0).Square(1, 200);
    return morph;
}

MovieBuilder& Add(MovieBuilder& movie, const testing_support::TagRecord& tag)
{
    return movie.Tag(tag.code, tag.body);
}

// The drawings placed as objects in a frame.
std::vector<const Fla::CShape*> Drawings(const Fla::CPicFrame& frame)
{
    std::vector<const Fla::CShape*> shapes;
    for (std::size_t p = 0; p < frame.m_Placements.GetSize(); ++p)
        if (const auto* shape = dynamic_cast<const Fla::CPicShape*>(frame.m_Placements[p]))
            shapes.push_back(&shape->m_Shape);
    return shapes;
}

Tavro::Tuning Algorithm(std::uint8_t algorithm)
{
    Tavro::Tuning tuning;
    tuning.morph.morphAlgorithm = algorithm;
    return tuning;
}

} // namespace

// A morph shown for ten frames is a shape tween with its end keyframe after it (after
// its last frame with algorithm 0); the end keyframe closes the tween, as in the
// authoring tool's own documents, and both keyframes hold the drawings of the morph.
TEST(MorphLayerDetector, AMorphShownForTenFramesIsAShapeTweenWithItsEndKeyframe)
{
    MovieBuilder movie;
    Add(movie, Growing().Record()).Place(1, 1).Show();
    for (int f = 1; f < 10; ++f)
        movie.Ratio(1, static_cast<std::uint16_t>(f * 65535 / 9)).Show();
    for (const auto& [algorithm, keyframes] :
         std::vector<std::pair<int, Frames>>{{2, {"9:2", "1:0"}}, {1, {"9:2", "1:0"}}, {0, {"9:2", "1:0"}}}) {
        SCOPED_TRACE("algorithm " + std::to_string(algorithm));
        const Converted c(movie, Algorithm(static_cast<std::uint8_t>(algorithm)));
        const Fla::CPicLayer& layer = c.Layer("Layer 1");
        EXPECT_EQ(Keyframes(layer), keyframes);
        ASSERT_EQ(layer.GetFrameCount(), 2u);
        const auto start = Drawings(*layer.GetFrame(0));
        const auto end = Drawings(*layer.GetFrame(1));
        ASSERT_EQ(start.size(), 1u);
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(start[0]->m_FillStyles.at(0).m_Color.m_Red, 10);
        EXPECT_EQ(end[0]->m_FillStyles.at(0).m_Color.m_Red, 200);
        EXPECT_EQ(start[0]->m_LineStyles.at(0).m_Width, 20);
        EXPECT_EQ(end[0]->m_LineStyles.at(0).m_Width, 40);
        ASSERT_EQ(start[0]->m_Edges.size(), 4u);
        ASSERT_EQ(end[0]->m_Edges.size(), 4u);
        EXPECT_EQ(start[0]->m_Edges[0].m_AnchorDx, 100);
        EXPECT_EQ(end[0]->m_Edges[0].m_AnchorDx, 200);
        EXPECT_TRUE(c.SymbolNames().empty()) << "a morph drawn into frames needs no symbol, not even in the library pass";
    }
}

// The frames of a tween over a whole morph: ratios that step evenly from its start to
// its end, as the tool publishes a shape tween.
MovieBuilder& Tween(MovieBuilder& movie, std::uint16_t depth, std::uint16_t id, int frames, std::int32_t x = 0)
{
    movie.Place(depth, id, x).Show();
    for (int f = 1; f < frames; ++f)
        movie.Ratio(depth, static_cast<std::uint16_t>(f * 65535 / (frames - 1))).Show();
    return movie;
}

// Morph 1 for frames 0-4, nothing for 5-6, morph 2 for 7-9: with algorithm 2 the
// frames after a morph go to a new layer until an empty frame brings them back, with 1
// they stay there, with 0 everything stays on one layer; every morph becomes a tween,
// the last one of a layer too. The layers the split adds are named after the depth
// they came from, and one left with nothing to show goes.
TEST(MorphLayerDetector, EachAlgorithmGivesEveryMorphATween)
{
    MovieBuilder movie;
    Add(movie, Growing(1).Record());
    Add(movie, Growing(2).Record());
    Tween(movie, 1, 1, 5).Remove(1).Show(2);
    Tween(movie, 1, 2, 3);
    const struct {
        std::uint8_t algorithm;
        std::vector<Frames> layers;   // the layers of the page, in order
    } cases[] = {
        {2, {{"4:2", "1:0", "2:0", "2:2", "1:0"}}},   // the layer the split left empty goes
        {1, {{"4:2", "1:0", "5:0"}, {"7:0", "2:2", "1:0"}}},
        {0, {{"4:2", "1:0", "2:0", "2:2", "1:0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("algorithm " + std::to_string(c.algorithm));
        const Converted converted(movie, Algorithm(c.algorithm));
        std::vector<Frames> layers;
        for (std::size_t l = 0; l < converted.Layers().GetSize(); ++l) {
            layers.push_back(Keyframes(*converted.Layers()[l]));
            EXPECT_EQ(converted.Layers()[l]->m_Name, "Layer 1");
        }
        EXPECT_EQ(layers, c.layers);
        EXPECT_TRUE(converted.messages.Texts("warning").empty()) << converted.messages.All();
    }
}

namespace {

// What a drawing of the growing square shows: where its left side is, how wide it is
// and the red of the fill its edges use.
struct Picture {
    double left = 0;
    double width = 0;
    double red = 0;
};

std::string Describe(const std::vector<Picture>& pictures)
{
    std::string text;
    for (const Picture& p : pictures)
        text += "[left " + std::to_string(p.left) + " width " + std::to_string(p.width) + " red " +
                std::to_string(p.red) + "]";
    return text.empty() ? "nothing" : text;
}

std::optional<Picture> PictureOf(const Fla::CShape& shape)
{
    std::int64_t x = 0;
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    int red = -1;
    for (const Fla::CEdge& edge : shape.m_Edges) {
        x += edge.m_MoveX;
        low = std::min(low, x);
        high = std::max(high, x);
        x += edge.m_ControlDx + edge.m_AnchorDx;
        low = std::min(low, x);
        high = std::max(high, x);
        const std::uint16_t fill = edge.m_FillStyle0 ? edge.m_FillStyle0 : edge.m_FillStyle1;
        if (red < 0 && (edge.m_Flags & Fla::CEdge::StylesApply) && fill && fill <= shape.m_FillStyles.size())
            red = shape.m_FillStyles[fill - 1].m_Color.m_Red;
    }
    if (shape.m_Edges.empty() || red < 0)
        return std::nullopt;
    return Picture{double(low), double(high - low), double(red)};
}

// Every drawing of a keyframe, where its matrix moves it: those placed as objects and
// the frame's own.
std::vector<Picture> PicturesOf(const Fla::CPicFrame& frame)
{
    std::vector<std::pair<const Fla::CShape*, const Fla::CMatrix*>> shapes;
    for (std::size_t p = 0; p < frame.m_Placements.GetSize(); ++p)
        if (const auto* shape = dynamic_cast<const Fla::CPicShape*>(frame.m_Placements[p]))
            shapes.emplace_back(&shape->m_Shape, &shape->m_Matrix);
    if (!frame.m_Shape.m_Edges.empty())
        shapes.emplace_back(&frame.m_Shape, &frame.m_Matrix);
    std::vector<Picture> pictures;
    for (const auto& [shape, matrix] : shapes) {
        auto picture = PictureOf(*shape);
        EXPECT_TRUE(picture) << "a drawing that shows no filled square";
        if (!picture)
            continue;
        picture->left += matrix->m_TranslateX;
        pictures.push_back(*picture);
    }
    return pictures;
}

std::vector<Picture> ShownBy(const Fla::CPicLayer& layer, int n, const Fla::CFla* document = nullptr);

// What the clips a keyframe places show `elapsed` frames after it, where their matrices
// move them: a clip plays from its first frame when placed, and loops.
std::vector<Picture> ClipPictures(const Fla::CPicFrame& frame, int elapsed, const Fla::CFla& document)
{
    std::vector<Picture> pictures;
    for (std::size_t p = 0; p < frame.m_Placements.GetSize(); ++p) {
        const auto* clip = dynamic_cast<const Fla::CPicSprite*>(frame.m_Placements[p]);
        if (!clip)
            continue;
        for (const auto& symbol : document.m_Symbols) {
            if (clip->m_Symbol != &symbol->m_Resource)
                continue;
            const Fla::CPicLayerList& layers = symbol->m_Timeline.GetLayers();
            int length = 0;
            for (std::size_t l = 0; l < layers.GetSize(); ++l)
                for (std::size_t k = 0, at = 0; k < layers[l]->GetFrameCount(); ++k)
                    length = std::max(length, int(at += layers[l]->GetFrame(k)->m_Duration));
            for (std::size_t l = 0; length > 0 && l < layers.GetSize(); ++l)
                for (Picture picture : ShownBy(*layers[l], elapsed % length, &document)) {
                    picture.left += clip->m_Matrix.m_TranslateX;
                    pictures.push_back(picture);
                }
        }
    }
    return pictures;
}

// What frame `n` of a layer shows: the drawings of the keyframe that holds it or,
// inside a shape tween, each drawing on its way to the one of the next keyframe; with
// the document, what the clips it places show too.
std::vector<Picture> ShownBy(const Fla::CPicLayer& layer, int n, const Fla::CFla* document)
{
    int start = 0;
    for (std::size_t k = 0; k < layer.GetFrameCount(); ++k) {
        const Fla::CPicFrame& frame = *layer.GetFrame(k);
        if (n >= start + frame.m_Duration) {
            start += frame.m_Duration;
            continue;
        }
        std::vector<Picture> here = PicturesOf(frame);
        if (document)
            for (const Picture& picture : ClipPictures(frame, n - start, *document))
                here.push_back(picture);
        if (frame.GetTweenType() != Fla::ShapeTween || n == start)
            return here;
        if (k + 1 >= layer.GetFrameCount()) {
            ADD_FAILURE() << "a shape tween at frame " << start << " without an end keyframe";
            return here;
        }
        const std::vector<Picture> next = PicturesOf(*layer.GetFrame(k + 1));
        if (next.size() != here.size()) {
            ADD_FAILURE() << "a shape tween at frame " << start << " between " << here.size() << " and " << next.size()
                          << " drawings";
            return here;
        }
        const double t = double(n - start) / frame.m_Duration;
        for (std::size_t d = 0; d < here.size(); ++d) {
            here[d].left += (next[d].left - here[d].left) * t;
            here[d].width += (next[d].width - here[d].width) * t;
            here[d].red += (next[d].red - here[d].red) * t;
        }
        return here;
    }
    return {};
}

// What frame `n` of a layer shows of the growing square, when it shows one drawing:
// its side and the red of its fill.
std::optional<std::pair<double, double>> ShownAt(const Fla::CPicLayer& layer, int n)
{
    const std::vector<Picture> shown = ShownBy(layer, n);
    if (shown.size() != 1)
        return std::nullopt;
    return std::pair{shown[0].width, shown[0].red};
}

} // namespace

// A morph shown at ratios that do not step from its start to its end evenly shows, in
// every frame of the document, the shape the movie shows there: the morph interpolated
// at that frame's ratio. Each ratio is a keyframe, and where the ratios step evenly a
// shape tween joins two keyframes. The log says so once per morph.
TEST(MorphLayerDetector, FramesShowTheMorphAtTheRatiosTheMovieShows)
{
    const struct {
        std::vector<std::uint16_t> ratios;   // one per frame
        Frames keyframes;
    } cases[] = {
        {{0, 0, 30000, 65535, 65535}, {"2:0", "1:0", "2:0"}},
        {{0, 10000, 20000, 40000, 60000, 65535}, {"2:2", "2:2", "1:0", "1:0"}},
        {{30000, 30000, 30000, 30000}, {"4:0"}},
        {{65535, 32768, 0}, {"2:2", "1:0"}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (std::uint16_t r : c.ratios)
            shown += std::to_string(r) + " ";
        SCOPED_TRACE("ratios " + shown);
        MovieBuilder movie;
        Add(movie, Growing().Record()).Place(1, 1);
        for (std::uint16_t r : c.ratios)
            movie.Ratio(1, r).Show();
        for (const std::uint8_t algorithm : {0, 2}) {
            SCOPED_TRACE("algorithm " + std::to_string(algorithm));
            const Converted converted(movie, Algorithm(algorithm));
            ASSERT_EQ(converted.Layers().GetSize(), 1u) << "the keyframes of one morph stay on its layer";
            const Fla::CPicLayer& layer = converted.Layer("Layer 1");
            EXPECT_EQ(Keyframes(layer), c.keyframes);
            for (std::size_t n = 0; n < c.ratios.size(); ++n) {
                const double share = c.ratios[n] / 65535.0;
                const auto seen = ShownAt(layer, static_cast<int>(n));
                ASSERT_TRUE(seen) << "frame " << n;
                EXPECT_NEAR(seen->first, 100 + 100 * share, 1.0) << "the side of the square at frame " << n;
                EXPECT_NEAR(seen->second, 10 + 190 * share, 1.0) << "the red of its fill at frame " << n;
            }
            EXPECT_EQ(converted.messages.Texts("warning"),
                      std::vector<std::string>{"Morph #1 is shown at ratios that do not step evenly from its start to "
                                               "its end: each ratio it shows is a keyframe of its own, with shape "
                                               "tweens only where the ratios step evenly."});
            EXPECT_TRUE(converted.SymbolNames().empty());
        }
    }
}

namespace {

// The drawings that frame `n` shows on every layer of `layers`: drawings placed as
// objects and the frame's own.
std::size_t DrawingsAt(const Fla::CPicLayerList& layers, int n)
{
    std::size_t drawings = 0;
    for (std::size_t l = 0; l < layers.GetSize(); ++l) {
        int start = 0;
        for (std::size_t k = 0; k < layers[l]->GetFrameCount(); ++k) {
            const Fla::CPicFrame& frame = *layers[l]->GetFrame(k);
            if (n >= start && n < start + frame.m_Duration)
                drawings += Drawings(frame).size() + (frame.m_Shape.m_Edges.empty() ? 0 : 1);
            start += frame.m_Duration;
        }
    }
    return drawings;
}

} // namespace

// The authoring tool publishes a shape tween of four frames as the morph at ratios
// 0, 1/4, 2/4 and 3/4 and its end keyframe as a drawing of its own in the fifth frame.
// The document keeps the movie's six frames and draws one shape in each: the morph at
// the ratio the movie shows, then the drawing, never the morph's end beside it; on the
// main timeline and in a sprite alike, with every algorithm.
TEST(MorphLayerDetector, ATweenPublishedWithItsEndDrawingKeepsTheMoviesFrames)
{
    ShapeBuilder end(3, 2);
    end.Solid(200, 0, 0).Styles(-1, 1, -1).MoveTo(0, 0).Edge(200, 0).Edge(0, 200).Edge(-200, 0).Edge(0, -200);
    MovieBuilder timeline;
    timeline.Place(1, 1).Show();
    for (int f = 1; f < 4; ++f)
        timeline.Ratio(1, static_cast<std::uint16_t>(f * 65535 / 4)).Show();
    timeline.Remove(1).Place(1, 2).Show(2);
    for (const bool inSprite : {false, true}) {
        MovieBuilder movie;
        Add(movie, Growing().Record());
        Add(movie, end.Record());
        if (inSprite)
            movie.Sprite(5, timeline.m_Tags).Place(1, 5).Show(6);
        else
            movie.m_Tags.insert(movie.m_Tags.end(), timeline.m_Tags.begin(), timeline.m_Tags.end());
        for (const std::uint8_t algorithm : {0, 1, 2}) {
            SCOPED_TRACE(std::string(inSprite ? "in a sprite" : "on the main timeline") + ", algorithm " +
                         std::to_string(algorithm));
            const Converted converted(movie, Algorithm(algorithm));
            const Fla::CPicLayerList* layers = converted.TimelineLayers(inSprite);
            ASSERT_TRUE(layers);
            EXPECT_EQ(LengthOf(*layers), 6);
            for (int n = 0; n < 6; ++n)
                EXPECT_EQ(DrawingsAt(*layers, n), 1u) << "frame " << n;
            const Fla::CPicLayer& morphLayer = *(*layers)[0];
            for (int n = 0; n < 4; ++n) {
                const auto seen = ShownAt(morphLayer, n);
                ASSERT_TRUE(seen) << "frame " << n;
                EXPECT_NEAR(seen->first, 100 + 25 * n, 1.0) << "the side of the square at frame " << n;
            }
            EXPECT_TRUE(converted.messages.Texts("warning").empty()) << converted.messages.All();
        }
    }
}

namespace {

// The timeline of a movie at depth 1: the growing square of morph 1 placed at `x`
// and shown at `ratios` from frame 0, then `gap` frames of nothing, `drawn` frames of
// shape `shape` placed at `x` + `shift`, and `tail` frames of nothing.
std::vector<testing_support::TagRecord> MorphThenDrawing(const std::vector<std::uint16_t>& ratios, std::int32_t x,
                                                          int gap, int drawn, std::uint16_t shape, std::int32_t shift,
                                                          int tail)
{
    MovieBuilder timeline;
    timeline.Place(1, 1, x);
    for (std::uint16_t r : ratios)
        timeline.Ratio(1, r).Show();
    if (gap + drawn + tail > 0)
        timeline.Remove(1);
    if (gap > 0)
        timeline.Show(gap);
    if (drawn > 0)
        timeline.Place(1, shape, x + shift).Show(drawn);
    if (tail > 0)
        timeline.Remove(1).Show(tail);
    return timeline.m_Tags;
}

} // namespace

// Whether a morph's ratios reach its end on its last frame or stop one step short of it,
// every frame of the document shows what the movie shows, one picture at a time, and
// the document is as long as the movie. A morph that stops short and is followed at
// its depth, on the very next frame and in its place, by a shape that draws its end (in
// the morph's own form or as the authoring tool publishes it: edges from another
// corner, the other way round, the fill named from the other side, unused styles) is
// the tween the author made: over every frame of the morph, ending on that drawing on
// the morph's layer, which is then no second layer. Where nothing such follows, the
// tween ends on a keyframe at the last ratio the movie shows.
TEST(MorphLayerDetector, ATweenEndsWhereTheMovieShowsTheMorphsEnd)
{
    // Morph 1's end, drawn as the morph draws it.
    ShapeBuilder same(3, 2);
    same.Solid(200, 255, 255, 255).Line(40).Styles(-1, 1, 1).MoveTo(0, 0).Edge(200, 0).Edge(0, 200).Edge(-200, 0).Edge(
        0, -200);
    // Morph 1's end as the authoring tool publishes it.
    ShapeBuilder published(3, 3);
    published.Solid(0, 255, 0).Solid(200, 255, 255, 255).Line(20).Line(40);
    published.MoveTo(200, 200).Styles(2, -1, 2).Edge(0, -200).Edge(-200, 0).Edge(0, 200).Edge(200, 0);
    // The same square without the line.
    ShapeBuilder unlined(3, 4);
    unlined.Solid(200, 255, 255, 255).Styles(-1, 1, -1).MoveTo(0, 0).Edge(200, 0).Edge(0, 200).Edge(-200, 0).Edge(
        0, -200);
    for (ShapeBuilder* shape : {&same, &published}) {
        auto* line = static_cast<CLineStyleItem*>(
            shape->Tag().m_ShapeWithStyle->m_LineStyles->GetItem(shape == &same ? 0 : 1));
        line->m_Color->m_Green = 20;   // the morph's end line
    }
    const Picture square{0, 200, 200};   // every drawing that follows shows it
    const struct {
        const char* name;
        std::vector<std::uint16_t> ratios;
        std::int32_t x;   // where the morph is placed: elsewhere than 0 it becomes a clip
        int gap;
        int drawn;
        std::uint16_t shape;
        std::int32_t shift;   // where the drawing is placed, from the morph
        int tail;
        std::vector<Frames> layers;   // with the default algorithm
    } cases[] = {
        {"reaching the end", EvenRatios(5, true), 0, 0, 0, 0, 0, 2, {{"4:2", "1:0", "2:0"}}},
        {"reaching the end, then its drawing", EvenRatios(5, true), 0, 0, 2, 2, 0, 0,
         {{"4:2", "1:0", "2:0"}, {"5:0", "2:0"}}},
        {"short of the end, then its drawing", EvenRatios(4, false), 0, 0, 2, 2, 0, 1, {{"4:2", "2:0", "1:0"}}},
        {"short of the end, then its drawing as published", EvenRatios(4, false), 0, 0, 3, 3, 0, 0,
         {{"4:2", "3:0"}}},
        {"short of the end, two frames", EvenRatios(2, false), 0, 0, 1, 2, 0, 0, {{"2:2", "1:0"}}},
        {"short of the end, then nothing", EvenRatios(4, false), 0, 0, 0, 0, 0, 2, {{"3:2", "1:0", "2:0"}}},
        {"short of the end at the movie's end", EvenRatios(4, false), 0, 0, 0, 0, 0, 0, {{"3:2", "1:0"}}},
        {"short of the end, then another drawing", EvenRatios(4, false), 0, 0, 2, 4, 0, 0,
         {{"3:2", "1:0", "2:0"}, {"4:0", "2:0"}}},
        {"short of the end, then its drawing elsewhere", EvenRatios(4, false), 0, 0, 2, 2, 30, 0,
         {{"3:2", "1:0", "2:0"}, {"4:0", "2:0"}}},
        {"short of the end, then its drawing after a gap", EvenRatios(4, false), 0, 1, 2, 2, 0, 0,
         {{"3:2", "1:0", "1:0", "2:0"}}},
        {"moved, reaching the end", EvenRatios(5, true), 300, 0, 0, 0, 0, 2, {{"5:0", "2:0"}}},
        {"moved, short of the end, then nothing", EvenRatios(4, false), 300, 0, 0, 0, 0, 2, {{"4:0", "2:0"}}},
        {"moved, short of the end, then its drawing", EvenRatios(4, false), 300, 0, 2, 2, 0, 0,
         {{"4:0", "2:0"}, {"4:0", "2:0"}}},
    };
    for (const auto& c : cases) {
        const auto timeline = MorphThenDrawing(c.ratios, c.x, c.gap, c.drawn, c.shape, c.shift, c.tail);
        // What the movie shows at each frame.
        std::vector<std::vector<Picture>> movieFrames;
        for (std::uint16_t r : c.ratios) {
            const double share = r / 65535.0;
            movieFrames.push_back({Picture{double(c.x), 100 + 100 * share, 10 + 190 * share}});
        }
        movieFrames.resize(movieFrames.size() + c.gap);
        for (int f = 0; f < c.drawn; ++f)
            movieFrames.push_back({Picture{double(c.x + c.shift), square.width, square.red}});
        movieFrames.resize(movieFrames.size() + c.tail);
        for (const bool inSprite : {false, true}) {
            MovieBuilder movie;
            Add(movie, Growing().Record());
            // Only the drawing shown: the library keeps a symbol of any other.
            for (ShapeBuilder* shape : {&same, &published, &unlined})
                if (shape->Tag().m_ShapeId == c.shape)
                    Add(movie, shape->Record());
            if (inSprite)
                movie.Sprite(5, timeline).Place(1, 5).Show(static_cast<int>(movieFrames.size()));
            else
                movie.m_Tags.insert(movie.m_Tags.end(), timeline.begin(), timeline.end());
            for (const std::uint8_t algorithm : {2, 1, 0}) {
                SCOPED_TRACE(std::string(c.name) + (inSprite ? ", in a sprite" : ", on the main timeline") +
                             ", algorithm " + std::to_string(algorithm));
                const Converted converted(movie, Algorithm(algorithm));
                const Fla::CPicLayerList* layers = converted.TimelineLayers(inSprite);
                ASSERT_TRUE(layers);
                if (algorithm == 2) {
                    std::vector<Frames> keyframes;
                    for (std::size_t l = 0; l < layers->GetSize(); ++l)
                        keyframes.push_back(Keyframes(*(*layers)[l]));
                    EXPECT_EQ(keyframes, c.layers);
                }
                EXPECT_EQ(LengthOf(*layers), static_cast<int>(movieFrames.size()));
                for (std::size_t n = 0; n < movieFrames.size(); ++n) {
                    std::vector<Picture> shown;
                    for (std::size_t l = 0; l < layers->GetSize(); ++l)
                        for (const Picture& p : ShownBy(*(*layers)[l], static_cast<int>(n), converted.fla.get()))
                            shown.push_back(p);
                    const std::vector<Picture>& expected = movieFrames[n];
                    bool alike = shown.size() == expected.size();
                    for (std::size_t p = 0; alike && p < shown.size(); ++p)
                        alike = std::abs(shown[p].left - expected[p].left) <= 1 &&
                               std::abs(shown[p].width - expected[p].width) <= 1 &&
                               std::abs(shown[p].red - expected[p].red) <= 1;
                    EXPECT_TRUE(alike) << "frame " << n << " shows " << Describe(shown) << ", the movie "
                                      << Describe(expected);
                }
                std::set<std::string> symbols;
                if (c.x != 0)
                    symbols.insert("Morph 1");
                if (inSprite)
                    symbols.insert("Sprite 5");
                const std::vector<std::string> names = converted.SymbolNames();
                EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), symbols)
                    << "no symbol for a drawing the document holds";
                EXPECT_TRUE(converted.messages.Texts("warning").empty()) << converted.messages.All();
            }
        }
    }
}

// With morphs left out, the drawing that follows a morph stopping short of its end
// still shows where the movie shows it.
TEST(MorphLayerDetector, WithoutMorphsTheDrawingAfterOneStillShows)
{
    ShapeBuilder end(3, 2);
    end.Solid(200, 255, 255, 255).Line(40).Styles(-1, 1, 1).MoveTo(0, 0).Edge(200, 0).Edge(0, 200).Edge(-200, 0).Edge(
        0, -200);
    static_cast<CLineStyleItem*>(end.Tag().m_ShapeWithStyle->m_LineStyles->GetItem(0))->m_Color->m_Green = 20;
    MovieBuilder movie;
    Add(movie, Growing().Record());
    Add(movie, end.Record());
    const auto timeline = MorphThenDrawing(EvenRatios(4, false), 0, 0, 2, 2, 0, 0);
    movie.m_Tags.insert(movie.m_Tags.end(), timeline.begin(), timeline.end());
    Tavro::Tuning off;
    off.morph.morphsEnabled = false;
    const Converted converted(movie, off);
    for (int n = 0; n < 6; ++n) {
        std::vector<Picture> shown;
        for (std::size_t l = 0; l < converted.Layers().GetSize(); ++l)
            for (const Picture& p : ShownBy(*converted.Layers()[l], n))
                shown.push_back(p);
        ASSERT_EQ(shown.size(), n < 4 ? 0u : 1u) << "frame " << n << " shows " << Describe(shown);
        if (n >= 4) {
            EXPECT_EQ(shown[0].width, 200) << "frame " << n;
        }
    }
}

namespace {

// The square of morph 1's end (side 200, fill red 200, line 40), drawn by `draw`
// between the styles and the records, with the line coloured as the morph's.
ShapeBuilder EndSquare(int version, const std::function<void(ShapeBuilder&)>& draw)
{
    ShapeBuilder shape(version, 2);
    draw(shape);
    const CShapeWithStyleItem& drawing = *shape.Tag().m_ShapeWithStyle;
    std::vector<CLineStyleArrayItem*> lists = {drawing.m_LineStyles.get()};
    for (int r = 0; r < drawing.m_ShapeRecords->GetSize(); ++r)
        if (CSWFItem* record = drawing.m_ShapeRecords->GetItem(r); record->GetClassID() == ID_CStyleChangeRecordItem)
            lists.push_back(static_cast<CStyleChangeRecordItem*>(record)->m_LineStyles.get());
    for (CLineStyleArrayItem* lines : lists)
        for (int i = 0; lines && i < lines->GetSize(); ++i)
            static_cast<CLineStyleItem*>(lines->GetItem(i))->m_Color->m_Green = 20;
    return shape;
}

ShapeBuilder& Square(ShapeBuilder& shape, std::int32_t side)
{
    return shape.Edge(side, 0).Edge(0, side).Edge(-side, 0).Edge(0, -side);
}

} // namespace

// A shape draws a morph's end when its edges lie where the end outline's lie and carry
// styles of the values the morph reaches at its end, however the records are ordered,
// whichever corner and way round an outline is walked, on whichever side its fill is
// named, and whatever styles no edge uses. Any change to the picture is told apart.
TEST(MorphEndShape, AShapeDrawsAMorphsEndWhenItsPictureIsTheSame)
{
    MorphBuilder morph = Growing();
    const struct {
        const char* name;
        int version;
        std::function<void(ShapeBuilder&)> draw;
        bool drawsEnd;
    } cases[] = {
        {"as the morph draws it", 3,
         [](ShapeBuilder& s) { Square(s.Solid(200, 255, 255).Line(40).Styles(-1, 1, 1).MoveTo(0, 0), 200); }, true},
        {"as published: from another corner, the other way round, the fill on the other side, unused styles", 1,
         [](ShapeBuilder& s) {
             s.Solid(0, 255, 0).Solid(200, 255, 255).Line(20).Line(40).MoveTo(200, 200).Styles(2, -1, 2);
             s.Edge(0, -200).Edge(-200, 0).Edge(0, 200).Edge(200, 0);
         },
         true},
        {"line and fill drawn apart over the same edges", 3,
         [](ShapeBuilder& s) {
             Square(s.Solid(200, 255, 255).Line(40).Styles(-1, -1, 1).MoveTo(0, 0), 200);
             Square(s.Styles(-1, 1, 0).MoveTo(0, 0), 200);
             Square(s.Styles(-1, -1, 1).MoveTo(0, 0), 200);
         },
         true},
        {"in styles the shape brings in on the way", 3,
         [](ShapeBuilder& s) {
             s.Solid(1, 2, 3).NewStyles().Solid(200, 255, 255).Line(40);
             Square(s.Styles(-1, 1, 1).MoveTo(0, 0), 200);
         },
         true},
        {"with the second line form at its plain settings", 4,
         [](ShapeBuilder& s) { Square(s.Solid(200, 255, 255).Line(40).Styles(-1, 1, 1).MoveTo(0, 0), 200); }, true},
        {"without its line", 3,
         [](ShapeBuilder& s) { Square(s.Solid(200, 255, 255).Styles(-1, 1, -1).MoveTo(0, 0), 200); }, false},
        {"with a line of another width", 3,
         [](ShapeBuilder& s) { Square(s.Solid(200, 255, 255).Line(39).Styles(-1, 1, 1).MoveTo(0, 0), 200); }, false},
        {"with square caps", 4,
         [](ShapeBuilder& s) { Square(s.Solid(200, 255, 255).Line(40, 2, 2).Styles(-1, 1, 1).MoveTo(0, 0), 200); },
         false},
        {"filled with another red", 3,
         [](ShapeBuilder& s) { Square(s.Solid(201, 255, 255).Line(40).Styles(-1, 1, 1).MoveTo(0, 0), 200); }, false},
        {"half transparent", 3,
         [](ShapeBuilder& s) { Square(s.Solid(200, 255, 255, 128).Line(40).Styles(-1, 1, 1).MoveTo(0, 0), 200); },
         false},
        {"filled with a gradient", 3,
         [](ShapeBuilder& s) { Square(s.Gradient(0x10).Line(40).Styles(-1, 1, 1).MoveTo(0, 0), 200); }, false},
        {"one step bigger", 3,
         [](ShapeBuilder& s) { Square(s.Solid(200, 255, 255).Line(40).Styles(-1, 1, 1).MoveTo(0, 0), 201); }, false},
        {"moved", 3,
         [](ShapeBuilder& s) { Square(s.Solid(200, 255, 255).Line(40).Styles(-1, 1, 1).MoveTo(10, 0), 200); }, false},
        {"with a side bent", 3,
         [](ShapeBuilder& s) {
             s.Solid(200, 255, 255).Line(40).Styles(-1, 1, 1).MoveTo(0, 0).Curve(100, 10, 100, -10);
             s.Edge(0, 200).Edge(-200, 0).Edge(0, -200);
         },
         false},
        {"with a side missing", 3,
         [](ShapeBuilder& s) { s.Solid(200, 255, 255).Line(40).Styles(-1, 1, 1).MoveTo(0, 0).Edge(200, 0).Edge(0, 200).Edge(-200, 0); },
         false},
        {"with a stroke more", 3,
         [](ShapeBuilder& s) { Square(s.Solid(200, 255, 255).Line(40).Styles(-1, 1, 1).MoveTo(0, 0), 200).Edge(200, 200); },
         false},
        {"with nothing drawn", 3, [](ShapeBuilder& s) { s.Solid(200, 255, 255).Line(40); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeBuilder shape = EndSquare(c.version, c.draw);
        EXPECT_EQ(Tavro::DrawsMorphEnd(shape.Tag(), morph.Tag()), c.drawsEnd);
    }

    // A gradient is compared at the matrix, ratios and colours the morph ends with.
    MorphBuilder graded;
    graded.Gradient(0x10).Styles(0, -1, 1, -1).MoveTo(0, 0, 0).Square(0, 100);
    graded.MoveTo(1, 0, 0).Square(1, 200);
    for (const bool atEnd : {true, false}) {
        ShapeBuilder shape(3, 2);
        shape.Gradient(0x10);
        auto* gradient = static_cast<CFillGradientItem*>(
            static_cast<CFillStyleItem*>(shape.Tag().m_ShapeWithStyle->m_FillStyles->GetItem(0))->m_FillStyleObject.get());
        gradient->m_GradientMatrix->m_ScaleX = Fixed16::FromDouble(atEnd ? 2.0 : 0.5);
        for (int r = 0; r < 2; ++r) {
            auto* record = static_cast<CGradRecordItem*>(gradient->m_Gradient->GetItem(r));
            record->m_Ratio = static_cast<std::uint8_t>(r * 127);
            record->m_Color->m_Red = 255;
            record->m_Color->m_Blue = static_cast<std::uint8_t>(r * 255);
        }
        Square(shape.Styles(-1, 1, -1).MoveTo(0, 0), 200);
        EXPECT_EQ(Tavro::DrawsMorphEnd(shape.Tag(), graded.Tag()), atEnd) << (atEnd ? "the end's matrix" : "the start's");
    }
}

// createFolderForMorph puts the layers that show morphs, those the split added too,
// into a folder layer of the options' name, where they were; other layers stay.
TEST(MorphLayerDetector, MorphLayersGoIntoAFolderWhenAsked)
{
    MovieBuilder movie;
    Add(movie, Growing(1).Record()).Shape(2);
    movie.Place(1, 1).Place(2, 2).Show().Ratio(1, 32767).Show().Ratio(1, 65535).Show().Remove(1).Show();
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "no folder");
        Tavro::Tuning tuning;
        tuning.morph.createFolderForMorph = folder;
        tuning.morph.folderNameForMorph = "Tweens";
        const Converted converted(movie, tuning);
        std::vector<std::string> top;
        std::vector<std::string> inside;
        for (std::size_t l = 0; l < converted.Layers().GetSize(); ++l) {
            const Fla::CPicLayer& layer = *converted.Layers()[l];
            top.push_back(layer.m_Name);
            for (std::size_t c = 0; c < layer.GetChildren().GetSize(); ++c)
                inside.push_back(layer.GetChildren()[c]->m_Name);
            if (layer.GetLayerType() == Fla::kFolderLayer) {
                EXPECT_EQ(layer.GetFrameCount(), 0u);
            }
        }
        if (folder) {
            EXPECT_EQ(top, (std::vector<std::string>{"Tweens", "Layer 2"}));
            EXPECT_EQ(inside, (std::vector<std::string>{"Layer 1"}));
            EXPECT_EQ(Keyframes(*converted.Layers()[0]->GetChildren()[0]), (Frames{"2:2", "1:0", "1:0"}));
        } else {
            EXPECT_EQ(top, (std::vector<std::string>{"Layer 1", "Layer 2"}));
            EXPECT_TRUE(inside.empty());
        }
    }
}

TEST(MorphDetector, MorphsThatCannotBeDrawnIntoFramesBecomeSymbols)
{
    MovieBuilder moved;
    Tween(Add(moved, Growing().Record()), 1, 1, 4, 300);
    const Converted c(moved);
    EXPECT_EQ(c.SymbolNames(), std::vector<std::string>{"Morph 1"});
    const Fla::CPicLayer& layer = c.Layer("Layer 1");
    EXPECT_EQ(Keyframes(layer), (Frames{"4:0"})) << "one instance shows the clip for as long as the movie shows the morph";
    const auto* instance = dynamic_cast<const Fla::CPicSprite*>(layer.GetFrame(0)->m_Placements[0]);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->m_Matrix.m_TranslateX, 300);
    const Fla::CSymbol& symbol = **c.fla->m_Symbols.begin();
    EXPECT_EQ(symbol.m_Entry.m_SymbolType, Fla::CDocumentPage::MovieClip);
    const Fla::CPicLayer& inner = *symbol.m_Timeline.GetLayers()[0];
    EXPECT_EQ(Keyframes(inner), (Frames{"3:2", "1:0"})) << "the clip reaches the end on the frame's last frame";
    EXPECT_EQ(Drawings(*inner.GetFrame(1)).at(0)->m_FillStyles.at(0).m_Color.m_Red, 200);
    ASSERT_NE(symbol.m_Entry.m_Entry.m_Parent, nullptr);

    // The library option keeps even an unmoved morph a symbol, here a clip of the one
    // ratio the movie holds; its library folder is the one the options name.
    MovieBuilder placed;
    Add(placed, Growing().Record()).Place(1, 1).Show(4);
    Tavro::Tuning toLibrary;
    toLibrary.morph.morphToLibrary = true;
    toLibrary.morph.folderNameForMorphInLib = "Tweens";
    const Converted library(placed, toLibrary);
    EXPECT_EQ(library.SymbolNames(), std::vector<std::string>{"Morph 1 at ratio 0"});
    ASSERT_EQ(library.fla->m_Folders.GetSize(), 1u);
    EXPECT_EQ((*library.fla->m_Folders.begin())->m_Name, "Tweens");

    // A morph no frame shows becomes a symbol of the library pass, its tween as long as
    // a symbol's can be.
    MovieBuilder unplaced;
    Add(unplaced, Growing(3).Record()).Show();
    const Converted pass(unplaced);
    ASSERT_EQ(pass.SymbolNames(), std::vector<std::string>{"Morph 3"});
    EXPECT_EQ(Keyframes(*(*pass.fla->m_Symbols.begin())->m_Timeline.GetLayers()[0]), (Frames{"32767:2", "1:0"}));

    Tavro::Tuning off;
    off.morph.morphsEnabled = false;
    const Converted none(placed, off);
    EXPECT_TRUE(none.SymbolNames().empty());
    EXPECT_TRUE(Drawings(*none.Layer("Layer 1").GetFrame(0)).empty());
}

// A tween that runs to the last frame number there is ends there like any other: its
// end keyframe takes its last frame, nothing wraps round to frame 0.
TEST(MorphLayerDetector, ATweenToTheLastFrameNumberEndsOnIt)
{
    CRecordingInterface messages;
    Tavro::CDistiller distiller(Tavro::Tuning(), &messages);
    RavuRiza::CLib library;
    RavuRiza::CMorphLibItem morph(&library);
    morph.m_ID = 1;
    RavuRiza::CFrame content;
    content.m_Item = &morph;
    content.m_StartFrame = 0xFFF0;
    content.m_EndFrame = 0xFFFF;
    Tavro::CLayer layer(&distiller);
    layer.AddFrame(std::make_unique<Tavro::CFrame>(&distiller, &content));
    Tavro::CMorphLayerDetector::CMorphFrameDetector()(layer);
    ASSERT_EQ(layer.GetFrameCount(), 3u);
    EXPECT_EQ(layer.GetFrame(1).m_StartFrame, 0xFFF0);
    EXPECT_EQ(layer.GetFrame(1).m_EndFrame, 0xFFFE);
    EXPECT_EQ(layer.GetFrame(1).m_TweenType, Fla::ShapeTween);
    EXPECT_EQ(layer.GetFrame(2).m_StartFrame, 0xFFFF);
    EXPECT_EQ(layer.GetFrame(2).m_EndFrame, 0xFFFF);
    EXPECT_TRUE(messages.Texts("warning").empty()) << messages.All();
}

namespace {

// One morph drawn straight into two frames of a layer of its own.
struct Drawn {
    CRecordingInterface messages;
    Tavro::CDistiller distiller{Tavro::Tuning(), &messages};
    Fla::CPicLayer layer;
    std::vector<const Fla::CShape*> start;
    std::vector<const Fla::CShape*> end;

    explicit Drawn(MorphBuilder& morph, const RavuRiza::CPlaceObject* placement = nullptr)
    {
        Fla::CPicFrame* first = layer.AddFrame();
        Fla::CPicFrame* last = layer.AddFrame();
        Tavro::CMorphMigrator::Migrate(&distiller, &morph.Tag(), {first, last}, {placement, placement});
        start = Drawings(*first);
        end = Drawings(*last);
    }
};

std::vector<std::int32_t> AnchorsX(const Fla::CShape& shape)
{
    std::vector<std::int32_t> xs;
    for (const Fla::CEdge& edge : shape.m_Edges)
        xs.push_back(edge.m_AnchorDx);
    return xs;
}

} // namespace

TEST(MorphMigrator, OutlinesAreDrawnEdgeForEdge)
{
    // Lists of unequal length stop at the shorter.
    MorphBuilder unequal;
    unequal.Solid(1, 2).Styles(0, -1, 1, -1).Square(0, 100).Edge(0, 50, 0);
    unequal.Square(1, 200);
    const Drawn cut(unequal);
    ASSERT_EQ(cut.start.size(), 1u);
    EXPECT_EQ(cut.start[0]->m_Edges.size(), 4u);
    EXPECT_EQ(cut.end[0]->m_Edges.size(), 4u);

    // An edge of no length on one side is kept with its partner; a pair of them goes.
    MorphBuilder zero;
    zero.Solid(1, 2).Styles(0, -1, 1, -1).Edge(0, 0, 0).Edge(0, 100, 0).Edge(0, 0, 0).Edge(0, 0, 100);
    zero.Edge(1, 30, 0).Edge(1, 200, 0).Edge(1, 0, 0).Edge(1, 0, 200);
    const Drawn paired(zero);
    EXPECT_EQ(AnchorsX(*paired.start[0]), (std::vector<std::int32_t>{0, 100, 0}));
    EXPECT_EQ(AnchorsX(*paired.end[0]), (std::vector<std::int32_t>{30, 200, 0}));
    EXPECT_TRUE(paired.start[0]->m_Edges[0].m_Flags & Fla::CEdge::StylesApply);
    EXPECT_TRUE(paired.end[0]->m_Edges[0].m_Flags & Fla::CEdge::StylesApply);

    // A placement's translation moves both drawings; its scale does not.
    RavuRiza::CPlaceObject placement;
    CMatrixItem matrix(nullptr, 2);
    matrix.m_TranslateX = 100;
    matrix.m_TranslateY = 200;
    matrix.m_ScaleX = Fixed16::Whole(3);
    placement.m_Matrix = &matrix;
    MorphBuilder square;
    square.Solid(1, 2).Styles(0, -1, 1, -1).MoveTo(0, 10, 20).Square(0, 100).MoveTo(1, 30, 40).Square(1, 100);
    const Drawn moved(square, &placement);
    EXPECT_EQ(moved.start[0]->m_Edges[0].m_MoveX, 110);
    EXPECT_EQ(moved.start[0]->m_Edges[0].m_MoveY, 220);
    EXPECT_EQ(moved.end[0]->m_Edges[0].m_MoveX, 130);
    EXPECT_EQ(moved.end[0]->m_Edges[0].m_MoveY, 240);
    EXPECT_EQ(moved.start[0]->m_Edges[1].m_AnchorDy, 100);
}

// Every change of the start outline's styles starts a new pair of drawings, each with
// all the morph's styles; the fill of a clockwise outline goes on the edges' second
// side, where the shape migration and the authoring tool put it, whichever side the
// movie names it from.
TEST(MorphMigrator, StyleChangesStartNewDrawingsWithEveryStyle)
{
    MorphBuilder morph;
    morph.Solid(1, 2).Solid(3, 4).Line(20, 40);
    morph.Styles(0, -1, 1, 1).MoveTo(0, 0, 0).Square(0, 100).Styles(0, -1, 2, -1).Square(0, 100);
    morph.MoveTo(1, 0, 0).Square(1, 100).Square(1, 100);
    const Drawn drawn(morph);
    ASSERT_EQ(drawn.start.size(), 2u);
    ASSERT_EQ(drawn.end.size(), 2u);
    for (const auto* shape : {drawn.start[0], drawn.start[1], drawn.end[0], drawn.end[1]}) {
        EXPECT_EQ(shape->m_FillStyles.size(), 2u);
        EXPECT_EQ(shape->m_LineStyles.size(), 1u);
        EXPECT_EQ(shape->m_Edges.size(), 4u);
    }
    const Fla::CEdge& first = drawn.start[0]->m_Edges[0];
    EXPECT_EQ(first.m_LineStyle, 1);
    // The square runs clockwise on screen with its fill as fill 1: the winding test
    // keeps the sides.
    EXPECT_EQ(first.m_FillStyle0, 0);
    EXPECT_EQ(first.m_FillStyle1, 1);
    EXPECT_EQ(drawn.start[1]->m_Edges[0].m_FillStyle1, 2);
    EXPECT_FALSE(drawn.start[0]->m_Edges[1].m_Flags & Fla::CEdge::StylesApply);

    // The authoring tool's morphs name that fill fill 0 (as DefineMorphShape-MX.swf
    // does): the winding test swaps the sides, and the fill lands on the same side.
    MorphBuilder named0;
    named0.Solid(1, 2).Line(20, 40).Styles(0, 1, -1, 1).MoveTo(0, 0, 0).Square(0, 100);
    named0.MoveTo(1, 0, 0).Square(1, 100);
    const Drawn swapped(named0);
    ASSERT_EQ(swapped.start.size(), 1u);
    EXPECT_EQ(swapped.start[0]->m_Edges[0].m_FillStyle0, 0);
    EXPECT_EQ(swapped.start[0]->m_Edges[0].m_FillStyle1, 1);
    EXPECT_EQ(swapped.end[0]->m_Edges[0].m_FillStyle1, 1);
}

TEST(MorphMigrator, StylesKeepTheirStartAndEndValues)
{
    // A reflected gradient keeps its spread mode at both ends; the focal points need
    // authoring version 8, which the default negotiation grants.
    MorphBuilder gradients;
    gradients.Gradient(0x10, 1).Gradient(0x13, 0, 0.5f, -0.25f).Styles(0, -1, 1, -1).Square(0, 100).Square(1, 100);
    Drawn drawn(gradients);
    const Fla::CFillStyle& linearStart = drawn.start[0]->m_FillStyles.at(0);
    const Fla::CFillStyle& linearEnd = drawn.end[0]->m_FillStyles.at(0);
    EXPECT_EQ(linearStart.m_SpreadMode, 1);
    EXPECT_EQ(linearEnd.m_SpreadMode, 1);
    EXPECT_EQ(linearStart.m_Matrix.m_ScaleX, 0.5);
    EXPECT_EQ(linearEnd.m_Matrix.m_ScaleX, 2.0);
    ASSERT_EQ(linearEnd.m_Gradient.size(), 2u);
    EXPECT_EQ(linearStart.m_Gradient[1].m_Ratio, 255);
    EXPECT_EQ(linearEnd.m_Gradient[1].m_Ratio, 127);
    EXPECT_EQ(linearEnd.m_Gradient[1].m_Color.m_Blue, 255);
    EXPECT_EQ(drawn.start[0]->m_FillStyles.at(1).m_Kind, Fla::kFocalRadialGradientFill);
    EXPECT_EQ(drawn.start[0]->m_FillStyles.at(1).m_FocalPoint, 0.5);
    EXPECT_EQ(drawn.end[0]->m_FillStyles.at(1).m_FocalPoint, -0.25);
    EXPECT_EQ(drawn.distiller.GetEnquirer().GetCurrent(), Fla::CStream::Version3);

    // Lines of a DefineMorphShape2 whose caps differ warn once per line.
    MorphBuilder caps(1, true);
    caps.Solid(1, 2).Line(20, 40, 2, 0).Styles(0, -1, 1, 1).Square(0, 100).Square(1, 100);
    const Drawn lines(caps);
    EXPECT_EQ(lines.start[0]->m_LineStyles.at(0).m_Cap, 2u);
    EXPECT_EQ(lines.end[0]->m_LineStyles.at(0).m_Width, 40);
    EXPECT_EQ(lines.messages.Texts("warning").size(), 1u) << lines.messages.All();

    // A style index the morph does not define draws without a style, with a warning.
    MorphBuilder wrong;
    wrong.Solid(1, 2).Styles(0, -1, 5, -1).Square(0, 100).Square(1, 100);
    const Drawn indexed(wrong);
    EXPECT_EQ(indexed.start[0]->m_Edges[0].m_FillStyle0, 0);
    EXPECT_EQ(indexed.messages.Texts("warning").size(), 1u);
}
