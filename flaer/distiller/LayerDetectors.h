#pragma once

#include "flaer/context/Detector.h"

#include <memory>

namespace Tavro {

class CLayer;
class CTimeLine;

// Merges every run of empty frames of a layer into one empty frame.
class CEmptyFrameKiller {
public:
    void operator()(CLayer& layer) const;
};

// Deletes the normal layers among the parent's children that show nothing in any
// frame and hold no layers: what a detector took their frames away from.
void DropEmptyLayers(CLayer& parent);

// Applies the killer to the layer it is given.
class CEmptyFrameDetector : public CDetector<CLayer> {
public:
    void operator()(CLayer& layer) override;

    static std::unique_ptr<CDetector<CLayer>> Create();
    static bool m_bRegistered;
};

// Deletes, in each group of a timeline, the layers that hold neither frames nor layers.
class CEmptyLayerDetector : public CDetector<CTimeLine> {
public:
    void operator()(CTimeLine& timeline) override;

    static std::unique_ptr<CDetector<CTimeLine>> Create();
    static bool m_bRegistered;
};

// Builds mask layers in the group of placed objects: an object placed with a clip
// depth masks every later layer up to and including that depth. Masked layers become
// the children of their mask layer, named clipLayerName and the depth they mask; with
// joinClipLayers neighbouring masks of equal frames are joined. A layer whose only
// frames were clips goes.
class CClipLayerDetector : public CDetector<CTimeLine> {
public:
    void operator()(CTimeLine& timeline) override;

    static std::unique_ptr<CDetector<CTimeLine>> Create();
    static bool m_bRegistered;
};

} // namespace Tavro
