#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/rational.h>
}

// Picture slots that one recoding may leave open for gaps in the input's timing. A crafted FLV
// can claim hours between two pictures; beyond this budget gaps close up, so such a file
// cannot make the output (or the pictures repeated into it) grow without bound.
inline constexpr std::int64_t kMaxHeldPictures = 18000;

// The frame rate of the recoded stream: the movie's own (25 when it has none), or for MPEG-1,
// which knows only eight rates, the legal rate nearest to it.
AVRational ChooseRecodedFrameRate(AVRational movieRate, AVCodecID codec);

// Places decoded pictures on the output's time base. Every picture gets a slot of its own, in
// decoding order, so none is lost; a picture that comes later than the next slot leaves a gap.
class CRetortPacer {
public:
    struct Slot {
        std::int64_t pts = 0;
        std::int64_t gap = 0; // slots left open just before this one
    };

    CRetortPacer(AVRational inputTimeBase, AVRational outputTimeBase);

    // `timestamp` is in the input's time base; AV_NOPTS_VALUE when the picture has none.
    Slot Place(std::int64_t timestamp);

private:
    AVRational m_InputTimeBase;
    AVRational m_OutputTimeBase;
    bool m_Started = false;
    std::int64_t m_Origin = 0;
    std::int64_t m_Last = -1;
    std::int64_t m_Budget = kMaxHeldPictures;
};
