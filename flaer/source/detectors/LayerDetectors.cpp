/*
 * Two cleanup detectors: one collapses runs of empty frames on a layer, the other removes
 * childless layers without frames from each timeline group.
 */
#include "detectors/LayerDetectors.h"

#include "timelines/TimeLine.h"

namespace Tavro {

void CEmptyFrameKiller::operator()(CLayer& layer) const
{
    // Keeps each content frame and the first empty frame after it: [A, empty, empty, B] becomes
    // [A, empty, B], since i only moves past an empty frame when content follows it.
    std::size_t i = 0;
    while (i + 1 < layer.GetFrameCount()) {
        if (layer.GetFrame(i).m_Content)
            ++i;
        else if (layer.GetFrame(i + 1).m_Content)
            i += 2;
        else
            layer.DeleteFrame(i + 1);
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
        // Walks backwards so a deletion never shifts a child still to be checked.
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

} // namespace Tavro
