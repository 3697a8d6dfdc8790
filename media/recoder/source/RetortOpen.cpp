/*
 * Opens the FLV and its decoder, then the muxer, encoder and header; at the end it writes the
 * trailer and publishes the output. Each failure's code is stored in the record through Failed.
 * Here the muxer writes through FFmpeg's own file protocol onto a temporary path kept in
 * retort.temporaryPath. OpenRetortInput must come before OpenRetortOutput, which reads the input's
 * stream and picture size. FinishRetortOutput needs the same url the output was opened with, to
 * know the final path.
 */
#include "base/AtomicFile.h"
#include "RetortPacer.h"
#include "RetortSteps.h"
#include "RetortUrl.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdio>

namespace {

bool Failed(_ffmpeg_retort_t_& retort, int error)
{
    retort.lastError = error;
    return false;
}

// 'a' formats get raw video, 'm' formats MPEG-1, and every other format the muxer's default codec.
AVCodecID RecodedCodec(const char* format, const AVOutputFormat* muxer)
{
    switch (format[0]) {
    case 'a':
        return AV_CODEC_ID_RAWVIDEO;
    case 'm':
        return AV_CODEC_ID_MPEG1VIDEO;
    default:
        return muxer->video_codec;
    }
}

} // namespace

bool OpenRetortInput(_ffmpeg_retort_t_& retort, const char* url, const AVInputFormat* flv)
{
    int ret = avformat_open_input(&retort.input, url, flv, nullptr);
    if (ret < 0)
        return Failed(retort, ret);
    ret = avformat_find_stream_info(retort.input, nullptr);
    if (ret < 0)
        return Failed(retort, ret);

    const AVStream* stream = nullptr;
    // Stops at the first video stream; no other stream of the FLV is decoded.
    for (unsigned i = 0; i < retort.input->nb_streams && stream == nullptr; ++i) {
        if (retort.input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            stream = retort.input->streams[i];
    }
    if (stream == nullptr)
        return Failed(retort, AVERROR_STREAM_NOT_FOUND);
    retort.videoStreamIndex = stream->index;
    retort.width = stream->codecpar->width;
    retort.height = stream->codecpar->height;
    // The product is taken in 64 bits, so the cap check cannot overflow.
    if (retort.width <= 0 || retort.height <= 0
        || std::int64_t{retort.width} * retort.height > kMaxRecodedPixels)
        return Failed(retort, AVERROR_INVALIDDATA);

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr)
        return Failed(retort, AVERROR_DECODER_NOT_FOUND);
    retort.decoder = avcodec_alloc_context3(codec);
    if (retort.decoder == nullptr)
        return Failed(retort, AVERROR(ENOMEM));
    ret = avcodec_parameters_to_context(retort.decoder, stream->codecpar);
    if (ret < 0)
        return Failed(retort, ret);
    retort.decoder->pkt_timebase = stream->time_base;
    // The picture size may change from frame to frame; no frame may exceed the cap either.
    retort.decoder->max_pixels = kMaxRecodedPixels;
    ret = avcodec_open2(retort.decoder, codec, nullptr);
    if (ret < 0)
        return Failed(retort, ret);

    retort.picture = av_frame_alloc();
    retort.converted = av_frame_alloc();
    retort.held = av_frame_alloc();
    retort.packet = av_packet_alloc();
    retort.coded = av_packet_alloc();
    // Anything allocated before a failure stays in the record for shutdown.
    if (!retort.picture || !retort.converted || !retort.held || !retort.packet || !retort.coded)
        return Failed(retort, AVERROR(ENOMEM));
    return true;
}

bool OpenRetortOutput(_ffmpeg_retort_t_& retort, const char* url, const char* format)
{
    // A muxer that writes files of its own accord would bypass the temporary file.
    const AVOutputFormat* muxer = av_guess_format(format, nullptr, nullptr);
    if (muxer == nullptr || (muxer->flags & AVFMT_NOFILE) != 0)
        return Failed(retort, AVERROR_MUXER_NOT_FOUND);
    int ret = avformat_alloc_output_context2(&retort.output, muxer, nullptr, url);
    if (ret < 0 || retort.output == nullptr)
        return Failed(retort, ret < 0 ? ret : AVERROR(ENOMEM));

    // OpenTemporaryBeside fills temporaryPath. The stream it returns is closed at once because the
    // file is reopened below through the file protocol, and a failure here has no error number, so
    // it is reported as EIO.
    std::FILE* file = OpenTemporaryBeside(PathOfFileUrl(url), retort.temporaryPath);
    if (file == nullptr)
        return Failed(retort, AVERROR(EIO));
    std::fclose(file);
    // The "file:" prefix makes avio_open2 use the file protocol even when the temporary path
    // contains a colon.
    ret = avio_open2(&retort.output->pb, ("file:" + retort.temporaryPath).c_str(), AVIO_FLAG_WRITE,
                     nullptr, nullptr);
    if (ret < 0)
        return Failed(retort, ret);

    const AVCodecID codecId = RecodedCodec(format, muxer);
    const AVCodec* codec = avcodec_find_encoder(codecId);
    if (codec == nullptr)
        return Failed(retort, AVERROR_ENCODER_NOT_FOUND);
    AVStream* stream = avformat_new_stream(retort.output, nullptr);
    retort.encoder = avcodec_alloc_context3(codec);
    if (stream == nullptr || retort.encoder == nullptr)
        return Failed(retort, AVERROR(ENOMEM));

    AVCodecContext* encoder = retort.encoder;
    AVStream* source = retort.input->streams[retort.videoStreamIndex];
    const AVRational rate =
        ChooseRecodedFrameRate(av_guess_frame_rate(retort.input, source, nullptr), codecId);
    encoder->codec_type = AVMEDIA_TYPE_VIDEO;
    encoder->codec_id = codecId;
    encoder->bit_rate = 800000;
    encoder->width = retort.width;
    encoder->height = retort.height;
    encoder->framerate = rate;
    // The time base is the inverse of the rate, so one tick is one picture slot of CRetortPacer.
    encoder->time_base = av_inv_q(rate);
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    if ((muxer->flags & AVFMT_GLOBALHEADER) != 0)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ret = avcodec_open2(encoder, codec, nullptr);
    if (ret < 0)
        return Failed(retort, ret);
    ret = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (ret < 0)
        return Failed(retort, ret);
    // Set before avformat_write_header, which may still adjust it.
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = rate;

    ret = avformat_write_header(retort.output, nullptr);
    if (ret < 0)
        return Failed(retort, ret);
    return true;
}

bool FinishRetortOutput(_ffmpeg_retort_t_& retort, const char* url)
{
    int ret = av_write_trailer(retort.output);
    if (ret < 0)
        return Failed(retort, ret);
    // avio_closep flushes, closes the file and nulls pb, returning any write error that occurred.
    ret = avio_closep(&retort.output->pb);
    if (ret < 0)
        return Failed(retort, ret);
    // Publishing removes the temporary file when it fails, so the record lets go of it either way.
    const std::string temporary = std::move(retort.temporaryPath);
    // A moved-from string is left in an unspecified state, so clearing it makes certain the record
    // holds no temporary path.
    retort.temporaryPath.clear();
    // A failed publish is reported as EIO.
    if (!PublishTemporary(temporary, PathOfFileUrl(url)))
        return Failed(retort, AVERROR(EIO));
    return true;
}
