#include "flaer/tests/FlaerTestSupport.h"

#include "fla/instance/PlaceSymbol.h"
#include "fla/placement/PicShape.h"
#include "fla/timeline/PicFrame.h"
#include "flaer/convert/Convert.h"
#include "flaer/options/Tuning.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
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

// The keyframe of the layer that holds frame `n`, and the frame it starts on; the
// layer's frame count past its end.
std::size_t KeyframeAt(const Fla::CPicLayer& layer, int n, int& start)
{
    start = 0;
    for (std::size_t k = 0; k < layer.GetFrameCount(); start += layer.GetFrame(k++)->m_Duration)
        if (n < start + layer.GetFrame(k)->m_Duration)
            return k;
    return layer.GetFrameCount();
}

// The drawings the keyframe `k` of the layer, starting on `start`, shows at frame `n`:
// a shape tween steps them evenly to the next keyframe's.
std::vector<Box> DrawingsAt(const Fla::CPicLayer& layer, std::size_t k, int start, int n)
{
    const Fla::CPicFrame& frame = *layer.GetFrame(k);
    std::vector<Box> drawings = DrawingsOf(frame);
    if (frame.GetTweenType() == Fla::ShapeTween && n > start) {
        const std::vector<Box> next =
            k + 1 < layer.GetFrameCount() ? DrawingsOf(*layer.GetFrame(k + 1)) : std::vector<Box>{};
        if (next.size() != drawings.size()) {
            ADD_FAILURE() << "a shape tween at frame " << start << " without its end";
            return {};
        }
        for (std::size_t d = 0; d < drawings.size(); ++d)
            drawings[d] = Between(drawings[d], next[d], double(n - start) / frame.m_Duration);
    }
    return drawings;
}

// A drawing seen, without colour, name or events.
Seen Drawn(const Box& box)
{
    Seen seen;
    seen.box = box;
    return seen;
}

// The clips a keyframe places, with their symbols; anything but a drawing or a clip of
// the document fails the test.
std::vector<std::pair<const Fla::CPicSprite*, const Fla::CSymbol*>> ClipsOf(const Fla::CPicFrame& frame,
                                                                            const Fla::CFla& document)
{
    std::vector<std::pair<const Fla::CPicSprite*, const Fla::CSymbol*>> clips;
    for (std::size_t p = 0; p < frame.m_Placements.GetSize(); ++p) {
        const Fla::CPlaceObject* placed = frame.m_Placements[p];
        if (dynamic_cast<const Fla::CPicShape*>(placed))
            continue;
        const auto* clip = dynamic_cast<const Fla::CPicSprite*>(placed);
        const Fla::CSymbol* symbol = clip ? SymbolOf(document, *clip) : nullptr;
        if (symbol)
            clips.emplace_back(clip, symbol);
        else
            ADD_FAILURE() << "a keyframe places what is not a clip of the document";
    }
    return clips;
}

// What an instance of `symbol` placed as `clip` shows on the clip's frame `inside`.
void SeenThrough(const Fla::CPicSprite& clip, const Fla::CSymbol& symbol, int inside, const Fla::CFla& document,
                 std::vector<Seen>& seen)
{
    std::vector<Seen> shown;
    SeenIn(symbol.m_Timeline.GetLayers(), inside, document, shown);
    for (Seen s : shown) {
        s.box = Through(Of(clip.m_Matrix), s.box);
        s.alpha = s.alpha * clip.m_ColorTransform.m_AlphaMultiplier / 256;
        s.name = clip.m_InstanceName;
        s.events = !clip.m_Script.m_Source.empty();
        seen.push_back(s);
    }
}

// What the layer shows at frame `n` of a timeline played from its first frame without
// a stop: a clip plays from its first frame where it is placed and loops, and goes on
// where the keyframes after it on the layer hold the same symbol, as the player keeps
// one instance there.
void SeenIn(const Fla::CPicLayer& layer, int n, const Fla::CFla& document, std::vector<Seen>& seen)
{
    SeenIn(layer.GetChildren(), n, document, seen);
    int start = 0;
    const std::size_t k = KeyframeAt(layer, n, start);
    if (k == layer.GetFrameCount())
        return;
    for (const Box& box : DrawingsAt(layer, k, start, n))
        seen.push_back(Drawn(box));
    for (const auto& [clip, symbol] : ClipsOf(*layer.GetFrame(k), document)) {
        int placedAt = start;
        for (std::size_t j = k; j > 0 && HoldsClip(*layer.GetFrame(j - 1), *clip); --j)
            placedAt -= layer.GetFrame(j - 1)->m_Duration;
        const int length = LengthOf(symbol->m_Timeline.GetLayers());
        if (length > 0)
            SeenThrough(*clip, *symbol, (n - placedAt) % length, document, seen);
    }
}

void SeenIn(const Fla::CPicLayerList& layers, int n, const Fla::CFla& document, std::vector<Seen>& seen)
{
    for (std::size_t l = 0; l < layers.GetSize(); ++l)
        SeenIn(*layers[l], n, document, seen);
}

// A keyframe's script holds the timeline's stop(), not another object's.
bool Stops(const Fla::CPicFrame& frame)
{
    static const std::regex stop(R"((^|[^.\w$])stop\s*\(\s*\))");
    return std::regex_search(frame.m_Script.m_Source, stop);
}

void LeavesOf(const Fla::CPicLayerList& layers, std::vector<const Fla::CPicLayer*>& leaves)
{
    for (std::size_t l = 0; l < layers.GetSize(); ++l) {
        LeavesOf(layers[l]->GetChildren(), leaves);
        leaves.push_back(layers[l]);
    }
}

// Some layer of the timeline has a keyframe starting on frame `n` whose script stops it.
bool StopsOn(const std::vector<const Fla::CPicLayer*>& leaves, int n)
{
    for (const Fla::CPicLayer* layer : leaves) {
        int start = 0;
        const std::size_t k = KeyframeAt(*layer, n, start);
        if (k < layer->GetFrameCount() && start == n && Stops(*layer->GetFrame(k)))
            return true;
    }
    return false;
}

// A timeline of the document played as a player plays it, a frame a tick. The timeline
// shows its frames in turn and its first again after its last; a keyframe whose script
// says stop() holds it on the frame it enters, and so does each frame of `told`, the
// scripts the model does not read (this.stop(), a goto, a clip event's or another
// timeline's stop): on entering the frame, the timeline goes to the frame it is told
// and holds there. A clip placed on it is an instance with a playhead of its own that
// steps on, and loops, every tick whatever the timeline does, until a keyframe of the
// clip's own says stop(). The instance goes on into the next keyframe of its layer
// where that holds the same symbol; when the timeline loops, only an instance placed
// on the first frame goes on, as the player removes those placed later; after a goto,
// only an instance whose keyframe the timeline stays in; any other keyframe replaces
// it, and a frame that holds nothing removes it.
class Player {
public:
    Player(const Fla::CPicLayerList& layers, const Fla::CFla& document, std::map<int, int> told = {})
        : m_Document(document), m_Length(LengthOf(layers)), m_Told(std::move(told))
    {
        std::vector<const Fla::CPicLayer*> leaves;
        LeavesOf(layers, leaves);
        for (const Fla::CPicLayer* layer : leaves)
            m_Tracks.emplace_back(layer);
    }

    // Shows the next frame, the first at the first tick.
    void Tick()
    {
        const int from = m_Frame;
        Move move = Move::Next;
        if (m_Frame < 0) {
            m_Frame = 0;
        } else if (!m_Stopped && ++m_Frame >= m_Length) {
            m_Frame = 0;
            move = Move::Loop;
        }
        std::vector<const Fla::CPicLayer*> leaves;
        for (Track& track : m_Tracks) {
            leaves.push_back(track.layer);
            Step(track, move);
        }
        if (m_Frame == from)
            return;
        if (const auto told = m_Told.find(m_Frame); told != m_Told.end()) {
            m_Stopped = true;
            if (told->second != m_Frame) {
                m_Frame = told->second;
                for (Track& track : m_Tracks)
                    Step(track, Move::Jump);
            }
        }
        if (StopsOn(leaves, m_Frame))
            m_Stopped = true;
    }

    int Frame() const { return m_Frame; }

    std::vector<Seen> Shown() const
    {
        std::vector<Seen> seen;
        for (const Track& track : m_Tracks) {
            if (track.keyframe == track.layer->GetFrameCount())
                continue;
            for (const Box& box : DrawingsAt(*track.layer, track.keyframe, track.start, m_Frame))
                seen.push_back(Drawn(box));
            for (const Instance& instance : track.instances)
                SeenThrough(*instance.clip, *instance.symbol, instance.playhead, m_Document, seen);
        }
        return seen;
    }

private:
    // How the timeline came to the frame it shows: the next frame, its first after its
    // last, or a goto in the tick that has stepped the clips already.
    enum class Move { Next, Loop, Jump };

    struct Instance {
        const Fla::CPicSprite* clip; // its placement on the keyframe shown
        const Fla::CSymbol* symbol;
        int placedAt; // the timeline's frame that placed it
        int playhead = 0;
        bool stopped = false;
    };
    struct Track {
        explicit Track(const Fla::CPicLayer* shows) : layer(shows) {}

        const Fla::CPicLayer* layer;
        std::size_t keyframe = 0; // shown now; the frame count where nothing is
        int start = 0;
        std::vector<Instance> instances;
    };

    // The clip's own timeline stops on entering its frame `n`.
    static bool ClipStopsOn(const Fla::CSymbol& symbol, int n)
    {
        std::vector<const Fla::CPicLayer*> leaves;
        LeavesOf(symbol.m_Timeline.GetLayers(), leaves);
        return StopsOn(leaves, n);
    }

    void Step(Track& track, Move move)
    {
        const std::size_t before = track.keyframe;
        std::vector<Instance> going = std::move(track.instances);
        track.instances.clear();
        track.keyframe = KeyframeAt(*track.layer, m_Frame, track.start);
        if (track.keyframe == track.layer->GetFrameCount())
            return;
        for (const auto& placed : ClipsOf(*track.layer->GetFrame(track.keyframe), m_Document)) {
            const Fla::CPicSprite* clip = placed.first;
            const Fla::CSymbol* symbol = placed.second;
            const auto goesOn = [&](const Instance& instance) {
                if (instance.symbol != symbol)
                    return false;
                if (move == Move::Loop)
                    return instance.placedAt == 0;
                return track.keyframe == before || (move == Move::Next && track.keyframe == before + 1);
            };
            const auto kept = std::find_if(going.begin(), going.end(), goesOn);
            const int length = std::max(1, LengthOf(symbol->m_Timeline.GetLayers()));
            if (kept == going.end()) {
                Instance instance{clip, symbol, m_Frame};
                instance.stopped = ClipStopsOn(*symbol, 0);
                track.instances.push_back(instance);
                continue;
            }
            Instance instance = *kept;
            going.erase(kept);
            instance.clip = clip;
            if (!instance.stopped && move != Move::Jump) {
                instance.playhead = (instance.playhead + 1) % length;
                instance.stopped = ClipStopsOn(*symbol, instance.playhead);
            }
            track.instances.push_back(instance);
        }
    }

    const Fla::CFla& m_Document;
    int m_Length;
    std::map<int, int> m_Told;
    int m_Frame = -1;
    bool m_Stopped = false;
    std::vector<Track> m_Tracks;
};

// One frame of the movie at depth 1: the ratio the morph is shown at and its placement.
struct Shown {
    std::uint16_t ratio = 0;
    Matrix matrix;
    int alpha = -1; // the alpha multiplier in 1/256; -1: no colour transform
    bool shown = true; // false: the depth holds nothing
};

std::vector<Shown> Held(std::uint16_t ratio, int frames, Matrix matrix = {.x = 1000})
{
    return std::vector<Shown>(static_cast<std::size_t>(frames), Shown{ratio, matrix});
}

// `frames` frames in which the depth holds nothing.
std::vector<Shown> Gone(int frames)
{
    Shown nothing;
    nothing.shown = false;
    return std::vector<Shown>(static_cast<std::size_t>(frames), nothing);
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

// Gives the placement clip events: `script` on load. The clip events are the record's
// last field: the events of every record, then the one record, then the end.
void OnLoad(testing_support::TagRecord& tag, const std::vector<std::uint8_t>& script)
{
    tag.body[0] |= 0x80;
    tag.body.insert(tag.body.end(), {0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    const auto size = static_cast<std::uint32_t>(script.size());
    for (int shift = 0; shift < 32; shift += 8)
        tag.body.push_back(static_cast<std::uint8_t>(size >> shift));
    tag.body.insert(tag.body.end(), script.begin(), script.end());
    tag.body.insert(tag.body.end(), {0, 0, 0, 0});
}

// The placement of depth 1 that shows `s`: one that places the morph anew, under
// `name` and with clip events when asked, or one that moves it.
testing_support::TagRecord PlacementOf(const Shown& s, bool placesAnew, const char* name, bool events)
{
    testing_support::TagRecord tag = Placement([&](CPlaceObject2Tag& place) {
        place.m_Depth = 1;
        if (placesAnew) {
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
    // The name goes before the clip events, the record's last field.
    if (placesAnew && name) {
        tag.body[0] |= 0x20;
        tag.body.insert(tag.body.end(), name, name + std::strlen(name) + 1);
    }
    if (placesAnew && events)
        OnLoad(tag, {0x07, 0x00});
    return tag;
}

// The frames of depth 1 that show `frames`, one frame each, with the tags `added` to
// the frames they are added to.
std::vector<testing_support::TagRecord>
Timeline(const std::vector<Shown>& frames, const char* name, bool events,
         const std::map<int, std::vector<testing_support::TagRecord>>& added = {})
{
    MovieBuilder timeline;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const bool placesAnew = f == 0 || !frames[f - 1].shown;
        if (frames[f].shown) {
            const testing_support::TagRecord tag = PlacementOf(frames[f], placesAnew, name, events);
            timeline.Tag(tag.code, tag.body);
        } else if (!placesAnew) {
            timeline.Remove(1);
        }
        if (const auto tags = added.find(static_cast<int>(f)); tags != added.end())
            for (const testing_support::TagRecord& tag : tags->second)
                timeline.Tag(tag.code, tag.body);
        timeline.Show();
    }
    return timeline.m_Tags;
}

// A frame script of the actions written in p-code.
testing_support::TagRecord Script(const std::string& pcode)
{
    return {12, testing_support::AssemblePcode(pcode).bytes};
}

// A script that says stop() on the frame `stop`; none for -1.
std::map<int, std::vector<testing_support::TagRecord>> StopOn(int stop)
{
    if (stop < 0)
        return {};
    return {{stop, {Script("stop")}}};
}

// The movie's frame at each of `ticks` ticks: it shows its `length` frames in turn and
// its first again after its last; on entering a frame of `holds`, it goes to the frame
// that says and holds there.
std::vector<int> MovieFrames(int length, const std::map<int, int>& holds, int ticks)
{
    std::vector<int> frames;
    bool held = false;
    for (int t = 0, frame = 0; t < ticks; ++t) {
        if (const auto hold = holds.find(frame); !held && hold != holds.end()) {
            frame = hold->second;
            held = true;
        }
        frames.push_back(frame);
        if (!held)
            frame = (frame + 1) % length;
    }
    return frames;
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

// What the keyframes that start on frame `n` say: their frame scripts, the clip events
// of what they place and what the clips they place say on their first frame.
std::string ScriptsOn(const Fla::CPicLayerList& layers, int n, const Fla::CFla& document)
{
    std::vector<const Fla::CPicLayer*> leaves;
    LeavesOf(layers, leaves);
    std::string said;
    for (const Fla::CPicLayer* layer : leaves) {
        int start = 0;
        const std::size_t k = KeyframeAt(*layer, n, start);
        if (k == layer->GetFrameCount() || start != n)
            continue;
        const Fla::CPicFrame& frame = *layer->GetFrame(k);
        said += frame.m_Script.m_Source;
        for (std::size_t p = 0; p < frame.m_Placements.GetSize(); ++p)
            if (const auto* clip = dynamic_cast<const Fla::CPicSprite*>(frame.m_Placements[p])) {
                said += clip->m_Script.m_Source;
                if (const Fla::CSymbol* symbol = SymbolOf(document, *clip))
                    said += ScriptsOn(symbol->m_Timeline.GetLayers(), 0, document);
            }
    }
    return said;
}

// A timeline of a movie: the frames depth 1 shows, whether it is Sprite 5's or the main
// one, and where it holds: on entering a frame of `holds`, it goes to the frame that
// says and holds there.
struct MovieTimeline {
    std::vector<Shown> frames;
    bool inSprite = false;
    std::map<int, int> holds;
    const char* name = nullptr;
    bool events = false;
};

// Converts the movie with each layer algorithm and plays the document's timeline tick
// by tick against the movie's: three times round, or held for twice the timeline's
// length, long enough for every clip to loop. The document's player is told the holds
// when `told`, for scripts it does not read. The log says the morph is shown by clips
// of its ratios when `clips`, and nothing else.
void ExpectPlaysAsTheMovie(const MovieBuilder& movie, const MovieTimeline& timeline, bool clips, bool told = false)
{
    const int length = static_cast<int>(timeline.frames.size());
    const std::vector<int> shown = MovieFrames(length, timeline.holds, 3 * length + 1);
    for (const std::uint8_t algorithm : {0, 1, 2}) {
        SCOPED_TRACE("algorithm " + std::to_string(algorithm));
        Tavro::Tuning tuning;
        tuning.morph.morphAlgorithm = algorithm;
        const Converted converted(movie, tuning);
        const Fla::CPicLayerList* layers = converted.TimelineLayers(timeline.inSprite);
        ASSERT_TRUE(layers);
        EXPECT_EQ(LengthOf(*layers), length);
        Player player(*layers, *converted.fla, told ? timeline.holds : std::map<int, int>{});
        for (std::size_t t = 0; t < shown.size(); ++t) {
            player.Tick();
            const int n = shown[t];
            EXPECT_EQ(player.Frame(), n) << "tick " << t;
            const std::vector<Seen> seen = player.Shown();
            std::vector<Seen> expected;
            if (timeline.frames[n].shown)
                expected.push_back(Expected(timeline.frames[n], timeline.name, timeline.events));
            EXPECT_TRUE(seen.size() == expected.size() && (seen.empty() || Alike(seen[0], expected[0])))
                << "tick " << t << ", frame " << n << " shows " << Describe(seen) << ", the movie "
                << Describe(expected);
        }
        std::vector<std::string> said;
        if (clips)
            said.push_back("Morph #1 is placed as a clip at ratios of its own: each ratio it holds is a clip of "
                           "that ratio, and each run of ratios that step evenly a clip of that tween.");
        EXPECT_EQ(converted.messages.Texts("warning"), said);
    }
}

} // namespace

// A morph placed with a matrix, a colour transform or a name goes into the document as
// clips. Every frame of the document, played tick by tick as a player plays it, shows
// the morph where the movie shows it, at the ratio the movie shows, with its colour,
// name and clip events: held at one ratio, at ratios that step unevenly, moving while
// it morphs, tweened evenly under one matrix, in a sprite, with every layer algorithm;
// and so on after the timeline loops, and after a stop() holds it, while the clips in
// it play on. The log says what was done, and nothing that is not so.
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
        int stop; // the frame whose script says stop(); -1 for none
        const char* name;
        bool events;
        bool inSprite;
        bool clips; // shown by clips of its ratios, as the log says
    } cases[] = {
        {"held at its start", Held(0, 6), -1, nullptr, false, false, true},
        {"held half way", Held(32768, 6), -1, nullptr, false, false, true},
        {"at ratios 0, 1/3, 2/3, 1, 1, 1", AtRatios({0, 21845, 43690, 65535, 65535, 65535}), -1, nullptr, false, false,
         true},
        {"moving while it morphs evenly", travelling, -1, nullptr, false, false, true},
        {"tweened evenly to its end", AtRatios(EvenRatios(6, true)), -1, nullptr, false, false, false},
        {"tweened evenly, stopping short of its end", AtRatios(EvenRatios(4, false)), -1, nullptr, false, false, true},
        {"two tweens of other lengths, the second moved",
         AtRatios(EvenRatios(4, true)) + AtRatios(EvenRatios(6, true), {.x = 3000}), -1, nullptr, false, false, false},
        {"two tweens stopping short, the second moved",
         AtRatios(EvenRatios(4, false)) + AtRatios(EvenRatios(4, false), {.x = 3000}), -1, nullptr, false, false, true},
        {"turned, at uneven ratios", AtRatios({0, 30000, 31000, 65535}, turned), -1, nullptr, false, false, true},
        {"faded and named, at uneven ratios", AtRatios({0, 10000, 50000, 50000, 60000}, {.x = 1000}, 128), -1, "blob",
         false, false, true},
        {"named, with clip events, tweened evenly", AtRatios(EvenRatios(5, true)), -1, "blob", true, false, true},
        {"in a sprite, held and then tweened", Held(16384, 3, halved) + AtRatios(EvenRatios(4, true), halved), -1,
         nullptr, false, true, true},
        {"in a sprite, moving while it morphs", travelling, -1, "blob", false, true, true},
        {"tweened evenly, stopped on its fifth frame", AtRatios(EvenRatios(6, true)), 4, nullptr, false, false, true},
        {"tweened evenly, stopped on its last frame", AtRatios(EvenRatios(6, true)), 5, nullptr, false, false, true},
        {"tweened evenly, stopped on its first frame", AtRatios(EvenRatios(6, true)), 0, nullptr, false, false, true},
        {"stopping short of its end, stopped half way", AtRatios(EvenRatios(4, false)), 2, nullptr, false, false, true},
        {"stopping short of its end, then removed", AtRatios(EvenRatios(4, false)) + Gone(2), -1, nullptr, false, false,
         false},
        {"stopping short of its end after a frame without it", Gone(1) + AtRatios(EvenRatios(4, false)), -1, nullptr,
         false, false, false},
        {"in a sprite, tweened evenly, stopped on its fourth frame", AtRatios(EvenRatios(6, true), halved), 3, nullptr,
         false, true, true},
        {"in a sprite, stopping short of its end", AtRatios(EvenRatios(4, false), halved), -1, nullptr, false, true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto timeline = Timeline(c.frames, c.name, c.events, StopOn(c.stop));
        MovieBuilder movie;
        movie.Tag(GrowingRectangle().Record().code, GrowingRectangle().Record().body);
        if (c.inSprite)
            movie.Sprite(5, timeline).Place(1, 5).Show(static_cast<int>(c.frames.size()));
        else
            movie.m_Tags.insert(movie.m_Tags.end(), timeline.begin(), timeline.end());
        std::map<int, int> holds;
        if (c.stop >= 0)
            holds[c.stop] = c.stop;
        ExpectPlaysAsTheMovie(movie, {c.frames, c.inSprite, holds, c.name, c.events}, c.clips);
    }
}

// The clips of a moved morph are symbols that the independent readers open: a morph at
// ratios 0, 1/3, 2/3, 1, 1, 1 gives the tween over the whole morph, four frames long,
// and the clip that holds its end; a morph tweened evenly over six frames whose fifth
// says stop() gives a tween over the first four, then a clip of one frame for each of
// the last two, and the stop() stays on its frame.
TEST(MorphDetector, TheClipsOfAMovedMorphOpenInTheReaders)
{
    const struct {
        std::vector<std::uint16_t> ratios;
        int stop;
        std::map<std::string, std::string> facts;
    } cases[] = {
        {{0, 21845, 43690, 65535, 65535, 65535},
         -1,
         {{"symbols", "2"}, {"library.kinds", "clip:2"}, {"tweens.symbols", "shape:0-2"}}},
        {EvenRatios(6, true),
         4,
         {{"symbols", "3"},
          {"library.kinds", "clip:3"},
          {"tweens.symbols", "shape:0-2"},
          {"keyframes.page.0", "0-3,4-4,5-5"},
          {"script.page.0.4", "stop();"}}},
    };
    for (const auto& c : cases) {
        MovieBuilder movie;
        movie.Tag(GrowingRectangle().Record().code, GrowingRectangle().Record().body);
        const auto timeline = Timeline(AtRatios(c.ratios), "blob", false, StopOn(c.stop));
        movie.m_Tags.insert(movie.m_Tags.end(), timeline.begin(), timeline.end());
        const auto read = movie.Read();
        testing_support::TempDir out;
        flaer_testing::CRecordingInterface messages;
        ASSERT_TRUE(ConvertSwfToFla(read->swf.get(), out.Path().c_str(), "moved.fla", Tavro::Tuning(), &messages))
            << messages.All();
        std::string error;
        auto facts = flaer_testing::ReadFacts(out / "moved.fla", &error);
        ASSERT_TRUE(error.empty()) << error;
        for (const auto& [key, value] : c.facts)
            EXPECT_EQ(facts[key], value) << key;
        EXPECT_EQ(flaer_testing::UnreadTimelines({out / "moved.fla"}), std::vector<std::string>{});
    }
}

// Where the timeline that places a moved morph holds, the document holds the morph at
// the ratio the movie holds, whatever form the stop takes: a call of stop on the
// timeline itself or on _root from the main timeline, a goto that stops (into the run,
// from its last frame, to a label, to a frame the code computes), a stop from a clip
// event or from another timeline, a stop through a computed name or inside a function.
// Each is played frame by frame against the movie; the document keeps the script that
// stops it where the movie has it. Where nothing can stop the timeline (a sprite whose
// script stops the main timeline, a frame that only says play), the morph stays the one
// clip of its tween.
TEST(MorphDetector, AMovedMorphHoldsWhereAnyFormOfStopHoldsItsTimeline)
{
    const std::vector<Shown> run = AtRatios(EvenRatios(6, true));
    const char* const thisStop = R"(push 0, "this"; getVariable; push "stop"; callMethod; pop)";
    const char* const rootStop = R"(push 0, "_root"; getVariable; push "stop"; callMethod; pop)";
    // Where the script runs: a frame script of the timeline on frame `on`, the load
    // event of a clip placed on it, or the first frame of a clip placed on it.
    enum class From { Frame, ClipEvent, Clip };
    const struct {
        const char* what;
        std::vector<Shown> frames;
        bool inSprite;
        const char* pcode;
        From from;
        int on;
        int holds;                   // the frame the movie holds from then on; -1 where it plays on
        int labelled;                // the frame labelled "rest"; -1 for none
        const char* kept;            // what the document's script says
        const char* first = nullptr; // a script of the timeline's first frame
    } cases[] = {
        {"this.stop() on its fifth frame", run, false, thisStop, From::Frame, 4, 4, -1, "this.stop();"},
        {"_root.stop() on its fifth frame", run, false, rootStop, From::Frame, 4, 4, -1, "_root.stop();"},
        {"gotoAndStop(3) into the run from a frame after it", run + Gone(2), false, "gotoFrame 2", From::Frame, 7, 2,
         -1, "gotoAndStop(3);"},
        {"gotoAndStop(3) from the run's last frame, a GotoFrame followed by a Stop", run, false, "gotoFrame 2; stop",
         From::Frame, 5, 2, -1, "gotoAndStop(3);"},
        {"gotoAndStop(5) on its second frame, a GotoFrame2 with its play flag clear", run, false, "push 5; gotoFrame2",
         From::Frame, 1, 4, -1, "gotoAndStop(5);"},
        {"this.gotoAndStop(4) on its last frame", run, false,
         R"(push 4, 1, "this"; getVariable; push "gotoAndStop"; callMethod; pop)", From::Frame, 5, 3, -1,
         "this.gotoAndStop(4);"},
        {"gotoAndStop to the label of its fourth frame, from its last", run, false, R"(gotoLabel "rest")", From::Frame,
         5, 3, 3, "gotoAndStop(\"rest\");"},
        {"gotoAndStop(n) to a frame it computes", run, false,
         R"(push "n", 4; setVariable; push "n"; getVariable; gotoFrame2)", From::Frame, 5, 3, -1, "gotoAndStop(n);"},
        {"stop() through a name it computes", run, false,
         R"(push 0, "_ro", "ot"; add2; getVariable; push "stop"; callMethod; pop)", From::Frame, 4, 4, -1, ".stop();"},
        {"_root.stop() inside a function the first frame defines and the fifth calls", run, false,
         R"(push 0, "halt"; callFunction; pop)", From::Frame, 4, 4, -1, "halt();",
         R"(defineFunction halt() { push 0, "_root"; getVariable; push "stop"; callMethod; pop })"},
        {"_parent.stop() in the load event of a clip placed on its fourth frame", run, false,
         R"(push 0, "_parent"; getVariable; push "stop"; callMethod; pop)", From::ClipEvent, 3, 3, -1,
         "_parent.stop();"},
        {"_root.stop() in the first frame of a clip placed on its third frame", run, false, rootStop, From::Clip, 2, 2,
         -1, "_root.stop();"},
        {"in a sprite, this.stop() on its fourth frame", run, true, thisStop, From::Frame, 3, 3, -1, "this.stop();"},
        {"in a sprite whose third frame stops the main timeline", run, true, rootStop, From::Frame, 2, -1, -1,
         "_root.stop();"},
        {"this.play() on its third frame", run, false, R"(push 0, "this"; getVariable; push "play"; callMethod; pop)",
         From::Frame, 2, -1, -1, "this.play();"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int, std::vector<testing_support::TagRecord>> added;
        MovieBuilder movie;
        movie.Tag(GrowingRectangle().Record().code, GrowingRectangle().Record().body);
        if (c.from == From::Frame) {
            added[c.on].push_back(Script(c.pcode));
        } else {
            // Sprite 7 shows nothing and says the script on its first frame, or its
            // placement says it on load.
            MovieBuilder clip;
            if (c.from == From::Clip)
                clip.Tag(12, testing_support::AssemblePcode(c.pcode).bytes);
            movie.Sprite(7, clip.Show().m_Tags);
            testing_support::TagRecord place = Placement([](CPlaceObject2Tag& p) {
                p.m_Depth = 2;
                p.SetID(7);
                p.m_HasCharacter = 1;
            });
            if (c.from == From::ClipEvent)
                OnLoad(place, testing_support::AssemblePcode(c.pcode).bytes);
            added[c.on].push_back(place);
        }
        if (c.labelled >= 0)
            added[c.labelled].push_back({43, {'r', 'e', 's', 't', 0}});
        if (c.first)
            added[0].push_back(Script(c.first));
        const auto timeline = Timeline(c.frames, nullptr, false, added);
        if (c.inSprite)
            movie.Sprite(5, timeline).Place(1, 5).Show(static_cast<int>(c.frames.size()));
        else
            movie.m_Tags.insert(movie.m_Tags.end(), timeline.begin(), timeline.end());
        const Converted converted(movie);
        const Fla::CPicLayerList* layers = converted.TimelineLayers(c.inSprite);
        ASSERT_TRUE(layers);
        const std::string scripts = ScriptsOn(*layers, c.on, *converted.fla);
        EXPECT_NE(scripts.find(c.kept), std::string::npos) << scripts;
        std::map<int, int> holds;
        if (c.holds >= 0)
            holds[c.on] = c.holds;
        ExpectPlaysAsTheMovie(movie, {c.frames, c.inSprite, holds}, c.holds >= 0, true);
    }
}
