#include "flaer/distiller/MorphLayerDetector.h"

#include "LowCore/shapes/Shapes.h"
#include "LowCoreBase/base/Interface.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/distiller/Distiller.h"
#include "flaer/distiller/LayerDetectors.h"
#include "flaer/distiller/TimeLine.h"
#include "flaer/distiller/TimelineStops.h"
#include "flaer/migrators/MorphDetector.h"
#include "flaer/migrators/MorphEndShape.h"
#include "flaer/model/Library.h"
#include "flaer/model/Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Tavro {

namespace {

constexpr char kShownAtRatios[] =
    "Morph #%u is shown at ratios that do not step evenly from its start to its end: each ratio it shows is a keyframe "
    "of its own, with shape tweens only where the ratios step evenly.";
constexpr char kShownByClips[] =
    "Morph #%u is placed as a clip at ratios of its own: each ratio it holds is a clip of that ratio, and each run of "
    "ratios that step evenly a clip of that tween.";
constexpr std::uint16_t kEndRatio = 0xFFFF;
// How far a published ratio may stray from an even step: the tool rounds each one.
constexpr double kRatioTolerance = 2.0;

bool ShowsMorph(const CFrame& frame)
{
    return frame.m_Content && frame.m_Content->m_Item && frame.m_Content->m_Item->GetType() == RavuRiza::kMorphItem;
}

bool IsMorphLayer(const CLayer& layer)
{
    if (layer.m_LayerType == kMaskLayerType)
        return false;
    for (std::size_t f = 0; f < layer.GetFrameCount(); ++f)
        if (ShowsMorph(layer.GetFrame(f)))
            return true;
    return false;
}

// Two frames in a row that show one morph in one state, whatever the ratio.
bool GoOn(const CFrame& a, const CFrame& b)
{
    return ShowsMorph(a) && ShowsMorph(b) && a.m_Content->m_Item == b.m_Content->m_Item &&
           static_cast<std::uint32_t>(a.m_EndFrame) + 1 == b.m_StartFrame &&
           a.m_Content->m_PlaceObject.IsEqualTo(b.m_Content->m_PlaceObject);
}

// The morph a frame shows goes into the document as a clip, not drawn into the frame.
bool ShownByClip(const CLayer& layer, std::size_t f)
{
    const CFrame& frame = layer.GetFrame(f);
    return !MayDrawMorphIntoFrames(layer.GetDistiller(), frame.m_Content->m_Item, &frame.m_Content->m_PlaceObject);
}

// The frame after `last` shows the same morph right after it, placed anew, as a clip.
bool ClipGoesOn(const CLayer& layer, std::size_t last)
{
    if (last + 1 >= layer.GetFrameCount())
        return false;
    const CFrame& frame = layer.GetFrame(last);
    const CFrame& next = layer.GetFrame(last + 1);
    return ShowsMorph(next) && next.m_Content->m_Item == frame.m_Content->m_Item &&
           static_cast<std::uint32_t>(frame.m_EndFrame) + 1 == next.m_StartFrame && ShownByClip(layer, last + 1);
}

std::uint16_t RatioOf(const CFrame& frame)
{
    return frame.m_Content->m_PlaceObject.m_Ratio;
}

// The last frame b (at least a + 2, before `limit`) up to which the ratios from frame a
// step evenly towards another ratio, so that a shape tween from a to b shows each of
// them; a when there is none. The slopes that the frames passed so far allow narrow
// down, so the walk stops as soon as no later frame can fit.
std::size_t EvenStepsFrom(const std::vector<std::uint16_t>& ratios, std::size_t a,
                          std::size_t limit = std::numeric_limits<std::size_t>::max())
{
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    std::size_t found = a;
    for (std::size_t b = a + 1; b < std::min(ratios.size(), limit); ++b) {
        const double rise = static_cast<double>(ratios[b]) - ratios[a];
        const double run = static_cast<double>(b - a);
        const double slope = rise / run;
        if (b >= a + 2 && ratios[b] != ratios[a] && slope >= low && slope <= high)
            found = b;
        low = std::max(low, (rise - kRatioTolerance) / run);
        high = std::min(high, (rise + kRatioTolerance) / run);
        if (low > high)
            break;
    }
    return found;
}

// The ratios step evenly from the morph's start to its end over every frame, reaching
// the end on the last frame: the tween over the whole morph shows them, its end
// keyframe on that last frame.
bool IsWholeTween(const std::vector<std::uint16_t>& ratios)
{
    const std::size_t n = ratios.size();
    if (n < 2 || ratios.front() != 0 || (n > 2 && EvenStepsFrom(ratios, 0) != n - 1))
        return false;
    return ratios.back() >= kEndRatio - kRatioTolerance;
}

// The ratios step evenly from the morph's start and stop one step short of its end, as
// the authoring tool publishes a shape tween whose end keyframe is a drawing of its own
// in the next frame. The movie never shows the morph's end: a tween to a keyframe at
// the last ratio shows what it shows.
bool StopsOneStepShort(const std::vector<std::uint16_t>& ratios)
{
    const std::size_t n = ratios.size();
    if (n < 2 || ratios.front() != 0 || (n > 2 && EvenStepsFrom(ratios, 0) != n - 1))
        return false;
    const double shortOfEnd = double{kEndRatio} * static_cast<double>(n - 1) / static_cast<double>(n);
    return std::abs(ratios.back() - shortOfEnd) <= kRatioTolerance;
}

// The frame right after a morph's run shows, in the morph's place and state, a shape
// that draws the morph's end: the drawing the authoring tool publishes for the end
// keyframe of its tween. A morph that becomes a symbol keeps its tween there, and one
// left out leaves the drawing to show itself.
const CShapeTag* EndDrawingAfter(CDistiller* distiller, const CFrame& morph, const CFrame& next)
{
    if (!distiller->GetTuning().morph.morphsEnabled || !next.m_Content || !next.m_Content->m_Item || next.m_Content->m_Item->GetType() != RavuRiza::kShapeItem ||
        next.m_TweenType != Fla::NoTween || static_cast<std::uint32_t>(morph.m_EndFrame) + 1 != next.m_StartFrame ||
        !next.m_Content->m_PlaceObject.IsEqualTo(morph.m_Content->m_PlaceObject) ||
        !MayDrawMorphIntoFrames(distiller, morph.m_Content->m_Item, &morph.m_Content->m_PlaceObject))
        return nullptr;
    const CShapeTag* shape = AsShapeTag(next.m_Content->m_Item->GetTag());
    const CDefineMorphShapeTag* tag = AsMorphShapeTag(morph.m_Content->m_Item->GetTag());
    return shape && tag && DrawsMorphEnd(*shape, *tag) ? shape : nullptr;
}

} // namespace

bool CMorphLayerDetector::CStops::At(std::uint32_t frame) const
{
    const RavuRiza::CScene* scene = m_Timeline.GetScene();
    return scene && m_Timeline.GetDistiller()->GetTimelineStops().MayStopOn(*scene, frame);
}

void CMorphLayerDetector::operator()(CTimeLine& timeline)
{
    const CMorphTuning& options = timeline.GetDistiller()->GetTuning().morph;
    const std::uint8_t algorithm = options.morphAlgorithm;
    CMorphFrameDetector frames;
    CStops stops(timeline);
    CLayer& group = timeline.GetGroup(CTimeLine::kVisibleGroup);
    ApplyToChildren(group, algorithm, frames, stops);
    if (options.createFolderForMorph)
        PutIntoFolders(group, options.folderNameForMorph);
}

void CMorphLayerDetector::ApplyToChildren(CLayer& parent, std::uint8_t algorithm, CMorphFrameDetector& frames,
                                          CStops& stops) const
{
    for (std::size_t c = 0; c < parent.GetChildCount(); ++c) {
        CLayer& child = parent.GetChild(c);
        if (child.m_LayerType != kNormalLayerType) {
            ApplyToChildren(child, algorithm, frames, stops);
        } else if (IsMorphLayer(child)) {
            ReadRatios(child, stops);
            c += Split(parent, c, algorithm);
        }
    }
    for (std::size_t c = 0; c < parent.GetChildCount(); ++c) {
        frames(parent.GetChild(c));
        CEmptyFrameKiller()(parent.GetChild(c));
    }
    // A layer the split gave nothing but empty frames shows nothing.
    DropEmptyLayers(parent);
}

void CMorphLayerDetector::ReadRatios(CLayer& layer, CStops& stops) const
{
    for (std::size_t f = 0; f < layer.GetFrameCount(); ++f) {
        if (!ShowsMorph(layer.GetFrame(f)))
            continue;
        std::size_t last = f;
        while (last + 1 < layer.GetFrameCount() && GoOn(layer.GetFrame(last), layer.GetFrame(last + 1)))
            ++last;
        const bool clipGoesOn = ClipGoesOn(layer, last) && ShownByClip(layer, f);
        f += KeyRatios(layer, f, last, clipGoesOn, stops) - 1;
        // The clips of one morph placed anew stay on its layer: the next keyframe replaces
        // the clip or, holding the same one, goes on with it.
        if (clipGoesOn)
            layer.GetFrame(f).m_MorphRunGoesOn = true;
    }
}

std::size_t CMorphLayerDetector::KeyRatios(CLayer& layer, std::size_t first, std::size_t last, bool clipGoesOn,
                                           CStops& stops) const
{
    // The ratio of every frame number, and the frame of the layer that shows it.
    std::vector<std::uint16_t> ratios;
    std::vector<std::size_t> shownBy;
    for (std::size_t f = first; f <= last; ++f) {
        const CFrame& frame = layer.GetFrame(f);
        ratios.insert(ratios.end(), frame.GetLength(), RatioOf(frame));
        shownBy.insert(shownBy.end(), frame.GetLength(), f);
    }
    const CFrame& start = layer.GetFrame(first);
    const bool byClip = ShownByClip(layer, first);
    // A clip plays on while its timeline stands still: the frames the timeline may stop
    // on, by their place in the run, hold their ratio in clips of one frame.
    std::vector<bool> held(ratios.size());
    bool stopsInside = false;
    for (std::size_t at = 0; byClip && at < ratios.size(); ++at) {
        held[at] = stops.At(start.m_StartFrame + at);
        stopsInside = stopsInside || held[at];
    }
    // Placed on the timeline's first frame and shown up to its last, the clip goes on
    // through the loop: only a clip as long as the run starts again with it.
    const bool goesOnThroughLoop = start.m_StartFrame == 0 && last + 1 == layer.GetFrameCount();
    if (IsWholeTween(ratios) && !stopsInside) {
        layer.DeleteFrames(first + 1, last - first);
        if (byClip) {
            layer.GetFrame(first).m_MorphRatio = 0;
            layer.GetFrame(first).m_MorphLastRatio = kEndRatio;
        }
        return 1;
    }
    CDistiller* distiller = layer.GetDistiller();
    RavuRiza::CLibItem* item = start.m_Content->m_Item;
    if (StopsOneStepShort(ratios) && byClip && !clipGoesOn && !stopsInside && !goesOnThroughLoop) {
        // The morph becomes a symbol that plays its tween while one frame shows it:
        // a tween one frame longer than that frame, so that it never shows the end.
        // The same clip on the next keyframe, or after the loop, would go on to that end.
        if (last > first)
            layer.DeleteFrames(first + 1, last - first);
        layer.GetFrame(first).m_MorphStopsShort = true;
        return 1;
    }
    if (last + 1 < layer.GetFrameCount() && StopsOneStepShort(ratios)) {
        const CFrame& next = layer.GetFrame(last + 1);
        if (const CShapeTag* shape = EndDrawingAfter(distiller, layer.GetFrame(last), next)) {
            // The tween spans every frame of the morph and ends on the drawing, as the
            // author made it: its end keyframe draws the morph's end, which is that
            // drawing, for as long as the movie shows the drawing.
            std::vector<CLayer::FramePtr> frames;
            frames.push_back(layer.GetFrame(first).Clone());
            frames.push_back(layer.GetFrame(first).Clone());
            frames[0]->m_EndFrame = layer.GetFrame(last).m_EndFrame;
            frames[0]->m_MorphRunGoesOn = true;
            frames[1]->m_StartFrame = next.m_StartFrame;
            frames[1]->m_EndFrame = next.m_EndFrame;
            for (const auto& frame : frames)
                frame->m_TweenType = Fla::ShapeTween;
            // The document holds the shape as that end keyframe: the library needs no
            // symbol of it.
            distiller->m_DrawnIntoFrames.insert(shape->m_ShapeId);
            layer.ReplaceFrames(first, last - first + 2, std::move(frames));
            return 2;
        }
    }
    const auto id = static_cast<std::uint16_t>(item->GetID());
    if (byClip) {
        if (distiller->m_MorphsAsClips.insert(id).second)
            distiller->GetInterface()->SendWarning(kShownByClips, unsigned{id});
    } else if (!StopsOneStepShort(ratios) && distiller->m_MorphsAtRatios.insert(id).second) {
        distiller->GetInterface()->SendWarning(kShownAtRatios, unsigned{id});
    }
    // A clip holds its tween inside, where nothing of the movie's keeps it from tweening.
    const bool tweens = byClip || CanInsertToFrame(distiller, item, Fla::NoTween);
    std::vector<CLayer::FramePtr> keyframes;
    // The first held frame from `at` on; it only moves forward, so that a long run of
    // keyframes is walked once.
    std::size_t nextStop = 0;
    for (std::size_t at = 0; at < ratios.size();) {
        nextStop = std::max(nextStop, at);
        while (nextStop < held.size() && !held[nextStop])
            ++nextStop;
        std::size_t end = tweens && !held[at] ? EvenStepsFrom(ratios, at, nextStop) : at;
        const bool tween = end > at;
        if (tween) {
            // The tween's last frame; its end keyframe starts the next step. A clip holds
            // its end keyframe itself.
            if (!byClip)
                --end;
        } else {
            while (end + 1 < ratios.size() && ratios[end + 1] == ratios[at])
                ++end;
        }
        std::unique_ptr<CFrame> keyframe = layer.GetFrame(shownBy[at]).Clone();
        keyframe->m_StartFrame = static_cast<std::uint16_t>(start.m_StartFrame + at);
        keyframe->m_EndFrame = static_cast<std::uint16_t>(start.m_StartFrame + end);
        keyframe->m_TweenType = tween && !byClip ? Fla::ShapeTween : Fla::NoTween;
        keyframe->m_MorphRatio = ratios[at];
        if (byClip && ratios[end] != ratios[at])
            keyframe->m_MorphLastRatio = ratios[end];
        keyframe->m_MorphRunGoesOn = end + 1 < ratios.size();
        keyframes.push_back(std::move(keyframe));
        at = end + 1;
    }
    const std::size_t made = keyframes.size();
    layer.ReplaceFrames(first, last - first + 1, std::move(keyframes));
    return made;
}

std::size_t CMorphLayerDetector::Split(CLayer& parent, std::size_t position, std::uint8_t algorithm) const
{
    if (algorithm != 1 && algorithm != 2)
        return 0;
    CLayer& first = parent.GetChild(position);
    std::size_t inserted = 0;
    std::size_t target = 0;   // 0 is the first layer, k the k-th layer inserted after it
    for (std::size_t f = 0; f < first.GetFrameCount(); ++f) {
        const CFrame& frame = first.GetFrame(f);
        // The keyframes of one morph shown at its own ratios stay together.
        const bool morphEnds = ShowsMorph(frame) && !frame.m_MorphRunGoesOn;
        const bool empty = !frame.m_Content;
        if (target > 0) {
            if (target > inserted) {
                // Named as the layer it came from: it holds what that depth showed.
                auto layer = std::make_unique<CLayer>(parent.GetDistiller());
                layer->m_Name = first.m_Name;
                layer->m_Numbered = first.m_Numbered;
                layer->m_Number = first.m_Number;
                parent.InsertChild(position + target, std::move(layer));
                inserted = target;
            }
            parent.GetChild(position + target).AddFrame(first.ExtractFrame(f));
        }
        if (morphEnds)
            ++target;
        else if (empty && algorithm == 2)
            target = 0;
    }
    return inserted;
}

void CMorphLayerDetector::PutIntoFolders(CLayer& group, const std::string& name) const
{
    for (std::size_t c = 0; c < group.GetChildCount(); ++c) {
        if (group.GetChild(c).m_LayerType != kNormalLayerType || !IsMorphLayer(group.GetChild(c)))
            continue;
        auto folder = std::make_unique<CLayer>(group.GetDistiller());
        folder->m_Name = name;
        folder->m_LayerType = kFolderLayerType;
        while (c < group.GetChildCount() && group.GetChild(c).m_LayerType == kNormalLayerType &&
               IsMorphLayer(group.GetChild(c))) {
            folder->AppendChild(group.ExtractChild(c));
            group.DeleteChild(c);
        }
        group.InsertChild(c, std::move(folder));
    }
}

void CMorphLayerDetector::CMorphFrameDetector::operator()(CLayer& layer)
{
    if (layer.m_LayerType != kNormalLayerType)
        return;
    CDistiller* distiller = layer.GetDistiller();
    // The keyframes of a morph shown at its own ratios hold their tweens already, and
    // so does a tween that ends on the drawing published after it.
    for (std::size_t f = 0; f < layer.GetFrameCount(); ++f) {
        CFrame& frame = layer.GetFrame(f);
        // A morph that becomes a symbol holds its tween in the symbol, which its one
        // frame shows for as long as the movie shows the morph.
        if (!ShowsMorph(frame) || frame.m_MorphRatio >= 0 || frame.m_TweenType == Fla::ShapeTween ||
            frame.GetLength() <= 1 ||
            !CanInsertToFrame(distiller, frame.m_Content->m_Item, frame.m_TweenType) ||
            !MayDrawMorphIntoFrames(distiller, frame.m_Content->m_Item, &frame.m_Content->m_PlaceObject))
            continue;
        // The end keyframe takes the tween's last frame, where the movie shows the
        // morph's end: the tween grows one frame shorter, and the layer keeps its length.
        frame.m_TweenType = Fla::ShapeTween;
        std::unique_ptr<CFrame> end = frame.Clone();
        end->m_StartFrame = frame.m_EndFrame;
        end->m_EndFrame = frame.m_EndFrame;
        layer.AddFrame(std::move(end));
        ++f;
    }
}

} // namespace Tavro
