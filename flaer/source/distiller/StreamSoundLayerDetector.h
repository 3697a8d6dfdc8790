#pragma once

#include "context/Detector.h"

#include <memory>

namespace Tavro {

class CTimeLine;

// Makes the stream sound of a timeline: the blocks of its stream (the first layer of
// the stream-sound group) and its head (the second) become one layer named as the
// sound options say, holding the head from the first block's frame to the last one's,
// and the sound of all the blocks, which the stream-sound detector puts on that frame.
// A stream without head or blocks, or with stream sounds off, leaves no layer.
class CStreamSoundLayerDetector : public CDetector<CTimeLine> {
public:
    void operator()(CTimeLine& timeline) override;

    static std::unique_ptr<CDetector<CTimeLine>> Create();
    static bool m_bRegistered;
};

} // namespace Tavro
