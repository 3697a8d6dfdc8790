/*
 * Runs one FLV recoding as a fixed sequence of steps over a shared _ffmpeg_retort_t_ record, then
 * releases that record. The steps must run in order, each using what the one before opened. A
 * guard object calls shutdown__ffmpeg_retort on every way out, so a failed step still has
 * everything earlier steps opened released.
 */
#include "media/recoder/FfmpegRetort.h"

#include "media/recoder/RetortSteps.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <mutex>

namespace {

// FFmpeg registers its components by itself; what one process looks up once is the demuxer
// that every recoding forces.
const AVInputFormat* FlvDemuxer()
{
    static std::once_flag once;
    static const AVInputFormat* flv = nullptr;
    // call_once makes the lookup happen once even with concurrent callers; a null result is kept
    // too, so every later call fails the same way.
    std::call_once(once, [] { flv = av_find_input_format("flv"); });
    return flv;
}

class CRetortRelease {
public:
    explicit CRetortRelease(_ffmpeg_retort_t_& retort) : m_Retort(retort) {}
    ~CRetortRelease() { shutdown__ffmpeg_retort(&m_Retort); }
    CRetortRelease(const CRetortRelease&) = delete;
    CRetortRelease& operator=(const CRetortRelease&) = delete;

private:
    _ffmpeg_retort_t_& m_Retort;
};

} // namespace

int recodeFlv__ffmpeg_retort(const char* input, const char* output, const char* format)
{
    int lastError = 0;
    return recodeFlv__ffmpeg_retort(input, output, format, lastError);
}

int recodeFlv__ffmpeg_retort(const char* input, const char* output, const char* format, int& lastError)
{
    lastError = 0;
    if (input == nullptr || output == nullptr || format == nullptr) {
        lastError = AVERROR(EINVAL);
        return 0;
    }
    const AVInputFormat* flv = FlvDemuxer();
    if (flv == nullptr) {
        lastError = AVERROR_DEMUXER_NOT_FOUND;
        return 0;
    }
    _ffmpeg_retort_t_ retort;
    CRetortRelease release(retort);
    const bool done = OpenRetortInput(retort, input, flv)
        && OpenRetortOutput(retort, output, format)
        && CopyRetortPictures(retort)
        && FinishRetortOutput(retort);
    if (!done)
        lastError = retort.lastError != 0 ? retort.lastError : AVERROR_UNKNOWN;
    return done ? 1 : 0;
}

void shutdown__ffmpeg_retort(_ffmpeg_retort_t_* retort)
{
    if (retort == nullptr)
        return;
    // FFmpeg's free functions take the pointer's address, accept null and leave it null, which
    // keeps a second shutdown harmless.
    av_frame_free(&retort->picture);
    av_frame_free(&retort->converted);
    av_frame_free(&retort->held);
    av_packet_free(&retort->packet);
    av_packet_free(&retort->coded);
    sws_freeContext(retort->scaler);
    retort->scaler = nullptr;
    avcodec_free_context(&retort->decoder);
    avformat_close_input(&retort->input);
    avcodec_free_context(&retort->encoder);
    if (retort->output != nullptr) {
        // The file is closed before the context that wrote to it is freed.
        CloseRetortFile(*retort);
        avformat_free_context(retort->output);
        retort->output = nullptr;
    }
    retort->temporary.reset();
    retort->videoStreamIndex = 0;
    retort->width = 0;
    retort->height = 0;
}
