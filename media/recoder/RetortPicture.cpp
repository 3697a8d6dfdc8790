#include "media/recoder/RetortSteps.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

AVFrame* PictureForEncoder(_ffmpeg_retort_t_& retort, AVFrame* decoded)
{
    const AVCodecContext* encoder = retort.encoder;
    if (decoded->format == encoder->pix_fmt && decoded->width == encoder->width
        && decoded->height == encoder->height)
        return decoded;

    // Screen video decodes to BGR24, other codecs may change the picture size midway: the
    // encoder takes only its own format and size.
    AVFrame* converted = retort.converted;
    if (converted->buf[0] == nullptr || av_frame_is_writable(converted) == 0) {
        // The encoder or the held copy may still refer to the last picture's buffer.
        av_frame_unref(converted);
        converted->format = encoder->pix_fmt;
        converted->width = encoder->width;
        converted->height = encoder->height;
        const int ret = av_frame_get_buffer(converted, 0);
        if (ret < 0) {
            retort.lastError = ret;
            return nullptr;
        }
    }
    retort.scaler = sws_getCachedContext(retort.scaler, decoded->width, decoded->height,
                                         static_cast<AVPixelFormat>(decoded->format), converted->width,
                                         converted->height, encoder->pix_fmt, SWS_BICUBIC, nullptr,
                                         nullptr, nullptr);
    if (retort.scaler == nullptr) {
        retort.lastError = AVERROR(EINVAL);
        return nullptr;
    }
    const int rows = sws_scale(retort.scaler, decoded->data, decoded->linesize, 0, decoded->height,
                               converted->data, converted->linesize);
    if (rows <= 0) {
        retort.lastError = rows < 0 ? rows : AVERROR(EINVAL);
        return nullptr;
    }
    return converted;
}
