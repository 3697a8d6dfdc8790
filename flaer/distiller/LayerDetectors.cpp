/*
 * Tidies layer trees after detectors have moved frames around, and turns clip depths into mask
 * layers. The empty-frame killer merges runs of empty frames. DropEmptyLayers and
 * CEmptyLayerDetector remove layers that are left with nothing. CClipLayerDetector rebuilds the
 * visible group so that each clipped layer sits under a mask holding the clip frames, then drops
 * emptied layers and can join masks whose frames are equal.
 */
#include "flaer/distiller/LayerDetectors.h"

#include "flaer/distiller/Distiller.h"
#include "flaer/distiller/TimeLine.h"
#include "flaer/model/Scene.h"

#include <vector>

namespace Tavro {

void CEmptyFrameKiller::operator()(CLayer& layer) const
{
    std::size_t i = 0;
    // Example: with frames A, empty, empty, empty, B, the two empties at 1 and 2 make frame 2 be
    // deleted twice, leaving A, empty, B; i then jumps past the empty frame and B.
    while (i + 1 < layer.GetFrameCount()) {
        if (layer.GetFrame(i).m_Content)
            ++i;
        else if (layer.GetFrame(i + 1).m_Content)
            i += 2;
        else
            layer.DeleteFrame(i + 1);
    }
}

void DropEmptyLayers(CLayer& parent)
{
    // Walking backwards means deleting child c shifts only children that have already been
    // visited.
    for (std::size_t c = parent.GetChildCount(); c-- > 0;) {
        const CLayer& child = parent.GetChild(c);
        // Mask and folder layers, and layers holding others, are kept even when they show nothing.
        if (child.m_LayerType != kNormalLayerType || child.GetChildCount() > 0)
            continue;
        bool shows = false;
        for (std::size_t f = 0; f < child.GetFrameCount() && !shows; ++f)
            shows = child.GetFrame(f).m_Content != nullptr;
        if (!shows)
            parent.DeleteChild(c);
    }
}

void CEmptyFrameDetector::operator()(CLayer& layer)
{
    CEmptyFrameKiller()(layer);
}

std::unique_ptr<CDetector<CLayer>> CEmptyFrameDetector::Create()
{
    return std::make_unique<CEmptyFrameDetector>();
}

bool CEmptyFrameDetector::m_bRegistered = false;

void CEmptyLayerDetector::operator()(CTimeLine& timeline)
{
    for (std::size_t g = 0; g < CTimeLine::kGroups; ++g) {
        CLayer& group = timeline.GetGroup(static_cast<CTimeLine::Group>(g));
        for (std::size_t c = group.GetChildCount(); c-- > 0;) {
            const CLayer& child = group.GetChild(c);
            if (child.GetChildCount() == 0 && child.GetFrameCount() == 0)
                group.DeleteChild(c);
        }
    }
}

std::unique_ptr<CDetector<CTimeLine>> CEmptyLayerDetector::Create()
{
    return std::make_unique<CEmptyLayerDetector>();
}

bool CEmptyLayerDetector::m_bRegistered = false;

namespace {

bool SameFrames(const CLayer& a, const CLayer& b)
{
    if (a.GetFrameCount() != b.GetFrameCount())
        return false;
    for (std::size_t i = 0; i < a.GetFrameCount(); ++i)
        if (!(a.GetFrame(i) == b.GetFrame(i)))
            return false;
    return true;
}

} // namespace

void CClipLayerDetector::operator()(CTimeLine& timeline)
{
    const CClipLayerTuning& options = timeline.GetDistiller()->GetTuning().clipLayer;
    CLayer& group = timeline.GetGroup(CTimeLine::kVisibleGroup);
    const std::size_t count = group.GetChildCount();
    // Holds one mask per index in the visible group, created the first time a clip reaches that
    // layer, so several clips that mask one layer share its mask.
    std::vector<std::unique_ptr<CLayer>> masks(count);
    for (std::size_t a = 0; a < count; ++a) {
        CLayer& layer = group.GetChild(a);
        for (std::size_t f = 0; f < layer.GetFrameCount(); ++f) {
            const CFrame& frame = layer.GetFrame(f);
            const std::uint16_t clipDepth = frame.m_Content ? frame.m_Content->m_PlaceObject.GetClipDepth() : 0;
            if (clipDepth == 0)
                continue;
            const std::unique_ptr<CFrame> clip = layer.ExtractFrame(f);
            // The published meaning of a clip depth: the layers up to and including it.
            for (std::size_t b = a + 1; b < count; ++b) {
                // A layer above the depth is skipped rather than ending the walk, so this does not
                // rely on the group being sorted by depth. Example: clip depth 8 masks later
                // layers numbered 6, 7 and 8, but not 9.
                if (group.GetChild(b).m_Number > clipDepth)
                    continue;
                if (!masks[b]) {
                    masks[b] = std::make_unique<CLayer>(group.GetDistiller());
                    masks[b]->m_LayerType = kMaskLayerType;
                    // Named after the depth it masks, as the layers of placed objects are.
                    masks[b]->m_Name = options.clipLayerName;
                    masks[b]->m_Numbered = true;
                    masks[b]->m_Number = group.GetChild(b).m_Number;
                }
                masks[b]->AddFrame(clip->Clone());
            }
        }
    }
    for (std::size_t b = 0; b < count; ++b) {
        if (!masks[b])
            continue;
        // The masked layer becomes the only child of the new mask, and the mask takes its index,
        // so the group keeps its order.
        masks[b]->AppendChild(group.ExtractChild(b));
        group.SetChild(b, std::move(masks[b]));
    }
    // Layers that the extraction left without content are removed here.
    DropEmptyLayers(group);
    if (!options.joinClipLayers)
        return;
    std::size_t i = 0;
    while (i + 1 < group.GetChildCount()) {
        CLayer& mask = group.GetChild(i);
        CLayer& next = group.GetChild(i + 1);
        // Only a layer holding children can take in its neighbour. Because i stays put after a
        // join, a run of equal masks folds into the first one.
        if (mask.GetChildCount() > 0 && SameFrames(mask, next)) {
            for (std::size_t c = 0; c < next.GetChildCount(); ++c)
                mask.AppendChild(next.ExtractChild(c));
            group.DeleteChild(i + 1);
        } else {
            ++i;
        }
    }
}

std::unique_ptr<CDetector<CTimeLine>> CClipLayerDetector::Create()
{
    return std::make_unique<CClipLayerDetector>();
}

bool CClipLayerDetector::m_bRegistered = false;

} // namespace Tavro
