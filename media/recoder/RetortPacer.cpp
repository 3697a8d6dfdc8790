/*
 * Chooses the recoded stream's frame rate and turns input timestamps into consecutive output
 * picture slots. Timestamps that come later than the next slot open gaps until a budget of
 * kMaxHeldPictures slots, shared by the whole recoding, runs out.
 */
#include "media/recoder/RetortPacer.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <limits>

AVRational ChooseRecodedFrameRate(AVRational movieRate, AVCodecID codec)
{
    const AVRational rate = movieRate.num > 0 && movieRate.den > 0 ? movieRate : AVRational{25, 1};
    if (codec != AV_CODEC_ID_MPEG1VIDEO)
        return rate;
    static constexpr AVRational legal[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001},
                                           {30, 1}, {50, 1}, {60000, 1001}, {60, 1}, {0, 0}};
    // The {0,0} entry ends the list for av_find_nearest_q_idx; 12/1 and 10/1 both land on
    // 24000/1001.
    return legal[av_find_nearest_q_idx(rate, legal)];
}

CRetortPacer::CRetortPacer(AVRational inputTimeBase, AVRational outputTimeBase)
    : m_InputTimeBase(inputTimeBase), m_OutputTimeBase(outputTimeBase)
{
}

CRetortPacer::Slot CRetortPacer::Place(std::int64_t timestamp)
{
    const std::int64_t next = m_Last + 1;
    if (!m_Started) {
        m_Started = true;
        m_Origin = timestamp == AV_NOPTS_VALUE ? 0 : timestamp;
    }
    std::int64_t wanted = next;
    if (timestamp != AV_NOPTS_VALUE && timestamp > m_Origin) {
        std::int64_t elapsed = 0;
        if (__builtin_sub_overflow(timestamp, m_Origin, &elapsed))
            elapsed = std::numeric_limits<std::int64_t>::max();
        const std::int64_t rescaled = av_rescale_q_rnd(elapsed, m_InputTimeBase, m_OutputTimeBase,
                                                       static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        // An overflowing rescale answers INT64_MIN; it is a very long gap all the same.
        wanted = rescaled < 0 ? std::numeric_limits<std::int64_t>::max() : rescaled;
    }
    Slot slot;
    // With input 1/1000 and output 1001/24000, a picture at 83 ms rescales to slot 2 while next is
    // 1, so the gap is 1, and one at 1917 ms lands in slot 46. Once the budget is spent every gap
    // is zero, yet pts still rises by at least one per call.
    slot.gap = std::min(std::max<std::int64_t>(wanted, next) - next, m_Budget);
    m_Budget -= slot.gap;
    slot.pts = next + slot.gap;
    m_Last = slot.pts;
    return slot;
}
