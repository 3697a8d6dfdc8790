#include "flaer/tests/FlaerTestSupport.h"

#include "fla/instance/PlaceSymbol.h"
#include "fla/placement/PicShape.h"
#include "fla/timeline/PicFrame.h"
#include "flaer/convert/Convert.h"
#include "flaer/options/Tuning.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using flaer_testing::Converted;
using flaer_testing::EvenRatios;
using flaer_testing::LengthOf;
using flaer_testing::MorphBuilder;
using flaer_testing::MovieBuilder;
using flaer_testing::Placement;

namespace {

// Morph 1: a 1000 x 1000 twip rectangle at the origin that grows to 3000 x 2000.
MorphBuilder GrowingRectangle()
{
    MorphBuilder morph(1);
    morph.Solid(10, 200);
    morph.Styles(0, -1, 1, -1).MoveTo(0, 0, 0).Edge(0, 1000, 0).Edge(0, 0, 1000).Edge(0, -1000, 0).Edge(0, 0, -1000);
    morph.MoveTo(1, 0, 0).Edge(1, 3000, 0).Edge(1, 0, 2000).Edge(1, -3000, 0).Edge(1, 0, -2000);
    return morph;
}

struct Box {
    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    void Take(double x, double y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

Box Between(const Box& from, const Box& to, double t)
{
    return {from.left + (to.left - from.left) * t, from.top + (to.top - from.top) * t,
            from.right + (to.right - from.right) * t, from.bottom + (to.bottom - from.bottom) * t};
}

// A placement's matrix, as both the movie and the document keep it:
// x' = scaleX x + skew1 y + x, y' = skew0 x + scaleY y + y.
struct Matrix {
    double scaleX = 1, skew0 = 0, skew1 = 0, scaleY = 1;
    double x = 0, y = 0;
};

Matrix Of(const Fla::CMatrix& m)
{
    return {m.m_ScaleX, m.m_RotateSkew0, m.m_RotateSkew1, m.m_ScaleY, double(m.m_TranslateX), double(m.m_TranslateY)};
}

// `inner` placed inside `outer`.
Matrix Then(const Matrix& inner, const Matrix& outer)
{
    return {outer.scaleX * inner.scaleX + outer.skew1 * inner.skew0,
            outer.skew0 * inner.scaleX + outer.scaleY * inner.skew0,
            outer.scaleX * inner.skew1 + outer.skew1 * inner.scaleY,
            outer.skew0 * inner.skew1 + outer.scaleY * inner.scaleY,
            outer.scaleX * inner.x + outer.skew1 * inner.y + outer.x,
            outer.skew0 * inner.x + outer.scaleY * inner.y + outer.y};
}

Box Through(const Matrix& m, const Box& box)
{
    Box out;
    for (const double x : {box.left, box.right})
        for (const double y : {box.top, box.bottom})
            out.Take(m.scaleX * x + m.skew1 * y + m.x, m.skew0 * x + m.scaleY * y + m.y);
    return out;
}

// What a frame shows of the morph: where it is, how opaque (in 1/256), under which
// instance name, and whether clip events go with it.
struct Seen {
    Box box;
    int alpha = 256;
    std::string name;
    bool events = false;
};

std::string Describe(const std::vector<Seen>& seen)
{
    std::ostringstream text;
    for (const Seen& s : seen)
        text << "[" << s.box.left << "," << s.box.top << " to " << s.box.right << "," << s.box.bottom << " alpha "
             << s.alpha << " name '" << s.name << "'" << (s.events ? " with events" : "") << "]";
    return seen.empty() ? "nothing" : text.str();
}

Box BoundsOf(const Fla::CShape& shape)
{
    Box box;
    double x = 0;
    double y = 0;
    for (const Fla::CEdge& edge : shape.m_Edges) {
        x += edge.m_MoveX;
        y += edge.m_MoveY;
        box.Take(x, y);
        x += edge.m_ControlDx + edge.m_AnchorDx;
        y += edge.m_ControlDy + edge.m_AnchorDy;
        box.Take(x, y);
    }
    return box;
}

// The drawings of a keyframe, through their matrices: its own and those placed as objects.
std::vector<Box> DrawingsOf(const Fla::CPicFrame& frame)
{
    std::vector<Box> boxes;
    if (!frame.m_Shape.m_Edges.empty())
        boxes.push_back(Through(Of(frame.m_Matrix), BoundsOf(frame.m_Shape)));
    for (std::size_t p = 0; p < frame.m_Placements.GetSize(); ++p)
        if (const auto* shape = dynamic_cast<const Fla::CPicShape*>(frame.m_Placements[p]))
            boxes.push_back(Through(Of(shape->m_Matrix), BoundsOf(shape->m_Shape)));
    return boxes;
}

const Fla::CSymbol* SymbolOf(const Fla::CFla& document, const Fla::CPlaceSymbol& instance)
{
    for (const auto& symbol : document.m_Symbols)
        if (instance.m_Symbol == &symbol->m_Resource)
            return symbol.get();
    return nullptr;
}

bool HoldsClip(const Fla::CPicFrame& frame, const Fla::CPlaceSymbol& instance)
{
    for (std::size_t p = 0; p < frame.m_Placements.GetSize(); ++p)
        if (const auto* clip = dynamic_cast<const Fla::CPicSprite*>(frame.m_Placements[p]);
            clip && clip->m_Symbol == instance.m_Symbol)
            return true;
    return false;
}

void SeenIn(const Fla::CPicLayerList& layers, int n, const Fla::CFla& document, std::vector<Seen>& seen);

// What the layer shows at frame `n`, as the document plays: a shape tween steps its
// drawings evenly to the next keyframe's; a clip plays from its first frame where it is
// placed and loops, and goes on where the keyframes after it on the layer hold the same
// symbol, as the player keeps one instance there.
void SeenIn(const Fla::CPicLayer& layer, int n, const Fla::CFla& document, std::vector<Seen>& seen)
{
    SeenIn(layer.GetChildren(), n, document, seen);
    int start = 0;
    for (std::size_t k = 0; k < layer.GetFrameCount(); start += layer.GetFrame(k++)->m_Duration) {
        const Fla::CPicFrame& frame = *layer.GetFrame(k);
        if (n >= start + frame.m_Duration)
            continue;
        std::vector<Box> drawings = DrawingsOf(frame);
        if (frame.GetTweenType() == Fla::ShapeTween && n > start) {
            const std::vector<Box> next =
                k + 1 < layer.GetFrameCount() ? DrawingsOf(*layer.GetFrame(k + 1)) : std::vector<Box>{};
            if (next.size() != drawings.size()) {
                ADD_FAILURE() << "a shape tween at frame " << start << " without its end";
                return;
            }
            for (std::size_t d = 0; d < drawings.size(); ++d)
                drawings[d] = Between(drawings[d], next[d], double(n - start) / frame.m_Duration);
        }
        for (const Box& box : drawings)
            seen.push_back({box});
        for (std::size_t p = 0; p < frame.m_Placements.GetSize(); ++p) {
            const Fla::CPlaceObject* placed = frame.m_Placements[p];
            if (dynamic_cast<const Fla::CPicShape*>(placed))
                continue;
            const auto* clip = dynamic_cast<const Fla::CPicSprite*>(placed);
            const Fla::CSymbol* symbol = clip ? SymbolOf(document, *clip) : nullptr;
            if (!symbol) {
                ADD_FAILURE() << "frame " << n << " places what is not a clip of the document";
                continue;
            }
            int placedAt = start;
            for (std::size_t j = k; j > 0 && HoldsClip(*layer.GetFrame(j - 1), *clip); --j)
                placedAt -= layer.GetFrame(j - 1)->m_Duration;
            const Fla::CPicLayerList& inner = symbol->m_Timeline.GetLayers();
            const int length = LengthOf(inner);
            std::vector<Seen> inside;
            if (length > 0)
                SeenIn(inner, (n - placedAt) % length, document, inside);
            for (Seen s : inside) {
                s.box = Through(Of(clip->m_Matrix), s.box);
                s.alpha = s.alpha * clip->m_ColorTransform.m_AlphaMultiplier / 256;
                s.name = clip->m_InstanceName;
                s.events = !clip->m_Script.m_Source.empty();
                seen.push_back(s);
            }
        }
        return;
    }
}

void SeenIn(const Fla::CPicLayerList& layers, int n, const Fla::CFla& document, std::vector<Seen>& seen)
{
    for (std::size_t l = 0; l < layers.GetSize(); ++l)
        SeenIn(*layers[l], n, document, seen);
}

// One frame of the movie at depth 1: the ratio the morph is shown at and its placement.
struct Shown {
    std::uint16_t ratio = 0;
    Matrix matrix;
    int alpha = -1; // the alpha multiplier in 1/256; -1: no colour transform
};

std::vector<Shown> Held(std::uint16_t ratio, int frames, Matrix matrix = {.x = 1000})
{
    return std::vector<Shown>(static_cast<std::size_t>(frames), Shown{ratio, matrix});
}

std::vector<Shown> AtRatios(const std::vector<std::uint16_t>& ratios, Matrix matrix = {.x = 1000}, int alpha = -1)
{
    std::vector<Shown> frames;
    for (std::uint16_t r : ratios)
        frames.push_back({r, matrix, alpha});
    return frames;
}

std::vector<Shown> operator+(std::vector<Shown> a, const std::vector<Shown>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The placements of depth 1 that show `frames`, one frame each: the first places the
// morph, under `name` and with clip events when asked, the others move it.
std::vector<testing_support::TagRecord> Timeline(const std::vector<Shown>& frames, const char* name, bool events)
{
    MovieBuilder timeline;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const Shown& s = frames[f];
        testing_support::TagRecord tag = Placement([&](CPlaceObject2Tag& place) {
            place.m_Depth = 1;
            if (f == 0) {
                place.SetID(1);
                place.m_HasCharacter = 1;
            } else {
                place.m_Move = 1;
            }
            place.SetHasMatrix(true);
            MatrixFields& m = *place.GetMatrix();
            m.m_ScaleX = Fixed16::FromDouble(s.matrix.scaleX);
            m.m_ScaleY = Fixed16::FromDouble(s.matrix.scaleY);
            m.m_RotateSkew0 = Fixed16::FromDouble(s.matrix.skew0);
            m.m_RotateSkew1 = Fixed16::FromDouble(s.matrix.skew1);
            m.m_TranslateX = static_cast<std::int32_t>(s.matrix.x);
            m.m_TranslateY = static_cast<std::int32_t>(s.matrix.y);
            place.m_HasRatio = 1;
            place.m_Ratio = s.ratio;
            if (s.alpha >= 0) {
                place.SetHasColorTransform(true);
                CCXFormItem& cx = *place.GetColorTransform();
                cx.m_HasAlpha = true;
                cx.m_RedMultTerm = cx.m_GreenMultTerm = cx.m_BlueMultTerm = 256;
                cx.m_AlphaMultTerm = s.alpha;
            }
        });
        // The name and the clip events are the record's last fields.
        if (f == 0 && name) {
            tag.body[0] |= 0x20;
            tag.body.insert(tag.body.end(), name, name + std::strlen(name) + 1);
        }
        if (f == 0 && events) {
            // One stop() on load: the events of every record, then the record.
            tag.body[0] |= 0x80;
            tag.body.insert(tag.body.end(), {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0x07, 0x00, 0, 0, 0, 0});
        }
        timeline.Tag(tag.code, tag.body).Show();
    }
    return timeline.m_Tags;
}

// What the movie shows at a frame: the rectangle at its ratio, through its matrix.
Seen Expected(const Shown& s, const char* name, bool events)
{
    const double t = s.ratio / 65535.0;
    Box box;
    box.Take(0, 0);
    box.Take(1000 + 2000 * t, 1000 + 1000 * t);
    return {Through(s.matrix, box), s.alpha < 0 ? 256 : s.alpha, name ? name : "", events};
}

bool Alike(const Seen& a, const Seen& b)
{
    constexpr double kTwips = 2.0; // the rounding of drawn coordinates and of the matrices' fixed point
    return std::abs(a.box.left - b.box.left) <= kTwips && std::abs(a.box.top - b.box.top) <= kTwips &&
           std::abs(a.box.right - b.box.right) <= kTwips && std::abs(a.box.bottom - b.box.bottom) <= kTwips &&
           std::abs(a.alpha - b.alpha) <= 1 && a.name == b.name && a.events == b.events;
}

} // namespace

// A morph placed with a matrix, a colour transform or a name goes into the document as
// clips. Every frame of the document, played as the document plays, shows the morph
// where the movie shows it, at the ratio the movie shows, with its colour, name and
// clip events: held at one ratio, at ratios that step unevenly, moving while it morphs,
// tweened evenly under one matrix, in a sprite, with every layer algorithm. The log
// says what was done, and nothing that is not so.
TEST(MorphDetector, EveryFrameOfAMovedMorphShowsWhatTheMovieShows)
{
    std::vector<Shown> travelling;
    for (int f = 0; f < 6; ++f)
        travelling.push_back({static_cast<std::uint16_t>(f * 13107), Matrix{.x = 1000.0 + 300 * f}});
    const Matrix turned{.scaleX = 0.8, .skew0 = 0.6, .skew1 = -0.6, .scaleY = 0.8, .x = 4000, .y = 500};
    const Matrix halved{.scaleX = 0.5, .scaleY = 0.5, .x = 2000, .y = 2000};
    const struct {
        const char* what;
        std::vector<Shown> frames;
        const char* name;
        bool events;
        bool inSprite;
        bool clips; // shown by clips of its ratios, as the log says
    } cases[] = {
        {"held at its start", Held(0, 6), nullptr, false, false, true},
        {"held half way", Held(32768, 6), nullptr, false, false, true},
        {"at ratios 0, 1/3, 2/3, 1, 1, 1", AtRatios({0, 21845, 43690, 65535, 65535, 65535}), nullptr, false, false,
         true},
        {"moving while it morphs evenly", travelling, nullptr, false, false, true},
        {"tweened evenly to its end", AtRatios(EvenRatios(6, true)), nullptr, false, false, false},
        {"tweened evenly, stopping short of its end", AtRatios(EvenRatios(4, false)), nullptr, false, false, false},
        {"two tweens of other lengths, the second moved",
         AtRatios(EvenRatios(4, true)) + AtRatios(EvenRatios(6, true), {.x = 3000}), nullptr, false, false, false},
        {"two tweens stopping short, the second moved",
         AtRatios(EvenRatios(4, false)) + AtRatios(EvenRatios(4, false), {.x = 3000}), nullptr, false, false, true},
        {"turned, at uneven ratios", AtRatios({0, 30000, 31000, 65535}, turned), nullptr, false, false, true},
        {"faded and named, at uneven ratios", AtRatios({0, 10000, 50000, 50000, 60000}, {.x = 1000}, 128), "blob",
         false, false, true},
        {"named, with clip events, tweened evenly", AtRatios(EvenRatios(5, true)), "blob", true, false, true},
        {"in a sprite, held and then tweened", Held(16384, 3, halved) + AtRatios(EvenRatios(4, true), halved), nullptr,
         false, true, true},
        {"in a sprite, moving while it morphs", travelling, "blob", false, true, true},
    };
    for (const auto& c : cases) {
        const auto timeline = Timeline(c.frames, c.name, c.events);
        MovieBuilder movie;
        movie.Tag(GrowingRectangle().Record().code, GrowingRectangle().Record().body);
        if (c.inSprite)
            movie.Sprite(5, timeline).Place(1, 5).Show(static_cast<int>(c.frames.size()));
        else
            movie.m_Tags.insert(movie.m_Tags.end(), timeline.begin(), timeline.end());
        for (const std::uint8_t algorithm : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", algorithm " + std::to_string(algorithm));
            Tavro::Tuning tuning;
            tuning.morph.morphAlgorithm = algorithm;
            const Converted converted(movie, tuning);
            const Fla::CPicLayerList* layers = converted.TimelineLayers(c.inSprite);
            ASSERT_TRUE(layers);
            EXPECT_EQ(LengthOf(*layers), static_cast<int>(c.frames.size()));
            for (std::size_t n = 0; n < c.frames.size(); ++n) {
                std::vector<Seen> seen;
                SeenIn(*layers, static_cast<int>(n), *converted.fla, seen);
                const Seen expected = Expected(c.frames[n], c.name, c.events);
                EXPECT_TRUE(seen.size() == 1 && Alike(seen[0], expected))
                    << "frame " << n << " shows " << Describe(seen) << ", the movie " << Describe({expected});
            }
            std::vector<std::string> said;
            if (c.clips)
                said.push_back("Morph #1 is placed as a clip at ratios of its own: each ratio it holds is a clip of "
                               "that ratio, and each run of ratios that step evenly a clip of that tween.");
            EXPECT_EQ(converted.messages.Texts("warning"), said);
        }
    }
}

// The clips of a moved morph are symbols that the independent readers open: a morph at
// ratios 0, 1/3, 2/3, 1, 1, 1 gives the tween over the whole morph, four frames long,
// and the clip that holds its end.
TEST(MorphDetector, TheClipsOfAMovedMorphOpenInTheReaders)
{
    MovieBuilder movie;
    movie.Tag(GrowingRectangle().Record().code, GrowingRectangle().Record().body);
    const auto timeline = Timeline(AtRatios({0, 21845, 43690, 65535, 65535, 65535}), "blob", false);
    movie.m_Tags.insert(movie.m_Tags.end(), timeline.begin(), timeline.end());
    const auto read = movie.Read();
    testing_support::TempDir out;
    flaer_testing::CRecordingInterface messages;
    ASSERT_TRUE(ConvertSwfToFla(read->swf.get(), out.Path().c_str(), "moved.fla", Tavro::Tuning(), &messages))
        << messages.All();
    std::string error;
    auto facts = flaer_testing::ReadFacts(out / "moved.fla", &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(facts["symbols"], "2");
    EXPECT_EQ(facts["library.kinds"], "clip:2");
    EXPECT_EQ(facts["tweens.symbols"], "shape:0-2");
    EXPECT_EQ(flaer_testing::UnreadTimelines({out / "moved.fla"}), std::vector<std::string>{});
}
