/*
 * Prepares layers that show morph items for shape tweens. For morphAlgorithm 1 or 2, each normal
 * layer of the visible group with a morph frame is first split into several layers. Then every
 * normal layer gets its morph frames turned into shape tweens, each followed by an end keyframe,
 * and empty-frame runs are collapsed. Algorithms 1 and 2 also put the end keyframe after the
 * tween's last frame; other values leave layers unsplit and put it on that last frame.
 */
#include "distiller/MorphLayerDetector.h"

#include "base/Interface.h"
#include "context/FrameMigrator.h"
#include "distiller/Distiller.h"
#include "distiller/LayerDetectors.h"
#include "distiller/TimeLine.h"
#include "model/Library.h"
#include "model/Scene.h"

#include <vector>

namespace Tavro {

namespace {

constexpr char kEndKeyframeCapped[] =
    "A shape tween runs to frame %u, the last frame number there is: its end keyframe takes the tween's last frame.";
// The largest 16-bit frame number, after which no end keyframe can go.
constexpr std::uint16_t kLastFrameNumber = 0xFFFF;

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

} // namespace

void CMorphLayerDetector::operator()(CTimeLine& timeline)
{
    const std::uint8_t algorithm = timeline.GetDistiller()->GetTuning().morph.morphAlgorithm;
    CMorphFrameDetector frames(algorithm == 1 || algorithm == 2);
    ApplyToChildren(timeline.GetGroup(CTimeLine::kVisibleGroup), algorithm, frames);
}

void CMorphLayerDetector::ApplyToChildren(CLayer& parent, std::uint8_t algorithm, CMorphFrameDetector& frames) const
{
    for (std::size_t c = 0; c < parent.GetChildCount(); ++c) {
        CLayer& child = parent.GetChild(c);
        if (child.m_LayerType != kNormalLayerType)
            ApplyToChildren(child, algorithm, frames);
        else if (IsMorphLayer(child))
            c += Split(parent, c, algorithm);
    }
    // Runs after all splitting of this parent, so the inserted layers are tweened and tidied too.
    for (std::size_t c = 0; c < parent.GetChildCount(); ++c) {
        frames(parent.GetChild(c));
        CEmptyFrameKiller()(parent.GetChild(c));
    }
}

std::size_t CMorphLayerDetector::Split(CLayer& parent, std::size_t position, std::uint8_t algorithm) const
{
    if (algorithm != 1 && algorithm != 2)
        return 0;
    CLayer& first = parent.GetChild(position);
    std::size_t inserted = 0;
    std::size_t target = 0;   // 0 is the first layer, k the k-th layer inserted after it
    // Each morph frame sends the frames after it one layer further down. With algorithm 1 and
    // frames M1, S, M2, S2, target runs 0, 1, 1, 2, so S and M2 go to inserted layer 1 and S2 to
    // layer 2.
    for (std::size_t f = 0; f < first.GetFrameCount(); ++f) {
        const bool morph = ShowsMorph(first.GetFrame(f));
        const bool empty = !first.GetFrame(f).m_Content;
        if (target > 0) {
            // Layers are inserted only when first needed; after algorithm 2 resets target at an
            // empty frame, later runs reuse the layers already there.
            if (target > inserted) {
                auto layer = std::make_unique<CLayer>(parent.GetDistiller());
                parent.InsertChild(position + target, std::move(layer));
                inserted = target;
            }
            parent.GetChild(position + target).AddFrame(first.ExtractFrame(f));
        }
        if (morph)
            ++target;
        else if (empty && algorithm == 2)
            target = 0;
    }
    return inserted;
}

void CMorphLayerDetector::CMorphFrameDetector::operator()(CLayer& layer)
{
    if (layer.m_LayerType != kNormalLayerType)
        return;
    CDistiller* distiller = layer.GetDistiller();
    // Every frame is looked at, also those that an end keyframe inserted before them
    // pushed further along; the end keyframes themselves are skipped.
    for (std::size_t f = 0; f < layer.GetFrameCount(); ++f) {
        CFrame& frame = layer.GetFrame(f);
        if (!ShowsMorph(frame) || frame.GetLength() <= 1 ||
            !CanInsertToFrame(distiller, frame.m_Content->m_Item, frame.m_TweenType))
            continue;
        frame.m_TweenType = Fla::ShapeTween;
        std::unique_ptr<CFrame> end = frame.Clone();
        std::uint16_t at = frame.m_EndFrame;
        // For example, a tween ending on frame 19 gets its end keyframe on frame 20, or on 19
        // without m_AddAfterEnd.
        if (m_AddAfterEnd) {
            if (frame.m_EndFrame < kLastFrameNumber)
                ++at;
            else
                distiller->GetInterface()->SendWarning(kEndKeyframeCapped, unsigned{frame.m_EndFrame});
        }
        end->m_StartFrame = at;
        end->m_EndFrame = at;
        const std::size_t before = layer.GetFrameCount();
        layer.AddFrame(std::move(end));
        // The end keyframe sits right after the tween; when it took the tween's last
        // frame, the tween gave it room by growing one frame shorter.
        f += layer.GetFrameCount() - before;
    }
}

} // namespace Tavro
