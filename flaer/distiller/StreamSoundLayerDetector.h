#pragma once

#include "flaer/context/Detector.h"

#include <memory>

namespace Tavro {

class CTimeLine;

// Gathers the stream sound of a timeline: the blocks of its stream-block layer become
// one sound in the stream head's format, on one sound layer whose keyframe spans the
// blocks. A timeline with a head but no blocks, or blocks but no head, keeps no stream
// layer.
class CStreamSoundLayerDetector : public CRegisteredDetector<CStreamSoundLayerDetector, CTimeLine> {
public:
    void operator()(CTimeLine& timeline) override;
};

} // namespace Tavro
