#include "media/recoder/RetortPacer.h"
#include "media/recoder/RetortSteps.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

class CPictureCopy {
public:
    explicit CPictureCopy(_ffmpeg_retort_t_& retort)
        : m_Retort(retort),
          m_Pacer(retort.input->streams[retort.videoStreamIndex]->time_base, retort.encoder->time_base),
          // A stream without time stamps (a bare MPEG-1 stream) plays one picture per slot, so a
          // gap in the timing is filled by showing the last picture again.
          m_RepeatIntoGaps((retort.output->oformat->flags & AVFMT_NOTIMESTAMPS) != 0)
    {
    }

    bool Run()
    {
        _ffmpeg_retort_t_& r = m_Retort;
        for (;;) {
            const int ret = av_read_frame(r.input, r.packet);
            if (ret == AVERROR_EOF)
                break;
            if (ret < 0)
                return Failed(ret);
            const bool ok = r.packet->stream_index != r.videoStreamIndex || Decode(r.packet);
            av_packet_unref(r.packet);
            if (!ok)
                return false;
        }
        if (!Decode(nullptr) || !Send(nullptr))
            return false;
        return m_Sent > 0 || Failed(AVERROR_INVALIDDATA);
    }

private:
    bool Failed(int error)
    {
        m_Retort.lastError = error;
        return false;
    }

    // A null packet drains the decoder. A packet that does not decode is skipped.
    bool Decode(const AVPacket* packet)
    {
        _ffmpeg_retort_t_& r = m_Retort;
        int ret = avcodec_send_packet(r.decoder, packet);
        if (ret == AVERROR(ENOMEM))
            return Failed(ret);
        for (;;) {
            ret = avcodec_receive_frame(r.decoder, r.picture);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                return true;
            if (ret == AVERROR(ENOMEM))
                return Failed(ret);
            // The decoder has dropped the damaged packet; later pictures may still come out.
            if (ret < 0)
                continue;
            const bool ok = Encode(r.picture);
            av_frame_unref(r.picture);
            if (!ok)
                return false;
        }
    }

    bool Encode(AVFrame* decoded)
    {
        _ffmpeg_retort_t_& r = m_Retort;
        AVFrame* picture = PictureForEncoder(r, decoded);
        if (picture == nullptr)
            return false;
        const CRetortPacer::Slot slot = m_Pacer.Place(decoded->best_effort_timestamp);
        if (m_RepeatIntoGaps && r.held->buf[0] != nullptr) {
            for (std::int64_t pts = slot.pts - slot.gap; pts < slot.pts; ++pts) {
                r.held->pts = pts;
                if (!Send(r.held))
                    return false;
            }
        }
        picture->pts = slot.pts;
        // The decoder's picture types would otherwise steer the encoder's choice of key frames.
        picture->pict_type = AV_PICTURE_TYPE_NONE;
        if (!Send(picture))
            return false;
        if (!m_RepeatIntoGaps)
            return true;
        av_frame_unref(r.held);
        const int ret = av_frame_ref(r.held, picture);
        return ret >= 0 || Failed(ret);
    }

    // A null picture drains the encoder.
    bool Send(const AVFrame* picture)
    {
        _ffmpeg_retort_t_& r = m_Retort;
        int ret = avcodec_send_frame(r.encoder, picture);
        if (ret < 0)
            return Failed(ret);
        if (picture != nullptr)
            ++m_Sent;
        const AVStream* stream = r.output->streams[0];
        for (;;) {
            ret = avcodec_receive_packet(r.encoder, r.coded);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                return true;
            if (ret < 0)
                return Failed(ret);
            av_packet_rescale_ts(r.coded, r.encoder->time_base, stream->time_base);
            r.coded->stream_index = 0;
            ret = av_interleaved_write_frame(r.output, r.coded);
            if (ret < 0)
                return Failed(ret);
        }
    }

    _ffmpeg_retort_t_& m_Retort;
    CRetortPacer m_Pacer;
    bool m_RepeatIntoGaps;
    std::int64_t m_Sent = 0;
};

} // namespace

bool CopyRetortPictures(_ffmpeg_retort_t_& retort)
{
    return CPictureCopy(retort).Run();
}
