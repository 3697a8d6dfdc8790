/*
 * Sets up and finishes both ends of one recoding, keeping all state in the _ffmpeg_retort_t_
 * record. OpenRetortInput opens the FLV and its first video decoder and records the picture size.
 * OpenRetortOutput reads that size and the input stream to configure the encoder, so it must run
 * second. It creates the muxer and calls OpenRetortFile to send the muxer's bytes through an AVIO
 * context into a TemporaryFile, then writes the header. FinishRetortOutput writes the trailer,
 * frees that context through CloseRetortFile and publishes the file. Every failure stores its
 * FFmpeg code through Failed and leaves cleanup to whoever owns the record.
 */
#include "LowCoreBase/base/AtomicFile.h"
#include "media/recoder/RetortPacer.h"
#include "media/recoder/RetortSteps.h"
#include "media/recoder/RetortUrl.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Size of the AVIO buffer, 64 KiB, allocated in OpenRetortFile and freed by CloseRetortFile.
constexpr int kOutputBuffer = 1 << 16;

int DescriptorOf(void* opaque)
{
    return fileno(static_cast<TemporaryFile*>(opaque)->File());
}

// AVIO write callback: keeps writing until all `size` bytes are on the descriptor and retries
// after EINTR. A write of zero bytes becomes EIO so the loop cannot spin, and any error is
// returned as a negative AVERROR.
int WriteToTemporary(void* opaque, std::uint8_t* data, int size)
{
    const int fd = DescriptorOf(opaque);
    for (int done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, static_cast<std::size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return AVERROR(n < 0 ? errno : EIO);
        done += static_cast<int>(n);
    }
    return size;
}

std::int64_t SeekInTemporary(void* opaque, std::int64_t offset, int whence)
{
    const int fd = DescriptorOf(opaque);
    // AVSEEK_SIZE asks for the total size rather than a move; fstat answers it without touching
    // the file offset.
    if ((whence & AVSEEK_SIZE) != 0) {
        struct stat status {};
        return fstat(fd, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is only a hint among FFmpeg's flags, so it is stripped before whence reaches
    // lseek.
    const off_t at = lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
}

bool Failed(_ffmpeg_retort_t_& retort, int error)
{
    retort.lastError = error;
    return false;
}

// The first letter of the format name picks the codec: 'a' (avi, asf) gives raw video and 'm'
// (mpeg1video, matroska) gives MPEG-1. Any other letter, including the end of an empty name, gives
// the muxer's default, e.g. mpeg4 for nut.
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
    // Only the first video stream is recoded; sound and any later video streams are passed over.
    for (unsigned i = 0; i < retort.input->nb_streams && stream == nullptr; ++i) {
        if (retort.input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            stream = retort.input->streams[i];
    }
    if (stream == nullptr)
        return Failed(retort, AVERROR_STREAM_NOT_FOUND);
    retort.videoStreamIndex = stream->index;
    retort.width = stream->codecpar->width;
    retort.height = stream->codecpar->height;
    // The product is taken in 64 bits so that two large int dimensions cannot overflow before the
    // cap check; 8192x8192 equals 1<<26 and passes, 8193x8192 fails.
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
    // Lets the decoder read packet timestamps in the stream's own time base.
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
    // The five are checked together; any that were allocated stay in the record for shutdown even
    // when this fails.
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

    // OpenRetortFile installs its AVIO context on retort.output, so the context must exist first,
    // and this must happen before avformat_write_header writes anything.
    if (!OpenRetortFile(retort, PathOfFileUrl(url)))
        return false;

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
    // The frame rate is guessed from the input stream, which needs the videoStreamIndex set by
    // OpenRetortInput.
    const AVRational rate =
        ChooseRecodedFrameRate(av_guess_frame_rate(retort.input, source, nullptr), codecId);
    encoder->codec_type = AVMEDIA_TYPE_VIDEO;
    encoder->codec_id = codecId;
    encoder->bit_rate = 800000;
    encoder->width = retort.width;
    encoder->height = retort.height;
    encoder->framerate = rate;
    // One tick of the time base is one picture slot: at 24000/1001 a tick lasts 1001/24000 s,
    // matching the pts values CRetortPacer hands out.
    encoder->time_base = av_inv_q(rate);
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // Muxers that want codec extradata in their header get it from the encoder once it is opened.
    if ((muxer->flags & AVFMT_GLOBALHEADER) != 0)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ret = avcodec_open2(encoder, codec, nullptr);
    if (ret < 0)
        return Failed(retort, ret);
    ret = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (ret < 0)
        return Failed(retort, ret);
    // avformat_write_header may still adjust this time base to one the muxer supports.
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = rate;

    ret = avformat_write_header(retort.output, nullptr);
    if (ret < 0)
        return Failed(retort, ret);
    return true;
}

bool FinishRetortOutput(_ffmpeg_retort_t_& retort)
{
    int ret = av_write_trailer(retort.output);
    if (ret < 0)
        return Failed(retort, ret);
    // Pushes any buffered bytes through WriteToTemporary; a failed write is kept in pb->error
    // rather than returned by the flush.
    avio_flush(retort.output->pb);
    // Read before CloseRetortFile, which frees pb.
    ret = retort.output->pb->error;
    CloseRetortFile(retort);
    if (ret < 0)
        return Failed(retort, ret);
    // Publishing removes the temporary file when it fails, so the record lets go of it either way.
    const std::unique_ptr<TemporaryFile> temporary = std::move(retort.temporary);
    FileFailure failure;
    if (!temporary->Publish(&failure))
        return Failed(retort, AVERROR(failure.code != 0 ? failure.code : EIO));
    return true;
}

bool OpenRetortFile(_ffmpeg_retort_t_& retort, const std::string& path)
{
    FileFailure failure;
    // A failure that carries no error number is reported as EIO.
    retort.temporary = TemporaryFile::Create(OutputPath::Of(path), &failure);
    if (!retort.temporary)
        return Failed(retort, AVERROR(failure.code != 0 ? failure.code : EIO));
    auto* buffer = static_cast<unsigned char*>(av_malloc(kOutputBuffer));
    if (buffer == nullptr)
        return Failed(retort, AVERROR(ENOMEM));
    // Write flag set and no read callback: the muxer only writes and seeks, and both callbacks
    // receive the TemporaryFile as their opaque pointer.
    retort.output->pb = avio_alloc_context(buffer, kOutputBuffer, 1, retort.temporary.get(), nullptr,
                                           WriteToTemporary, SeekInTemporary);
    // The buffer passes to the AVIO context only when avio_alloc_context succeeds, so on failure
    // it is freed here.
    if (retort.output->pb == nullptr) {
        av_free(buffer);
        return Failed(retort, AVERROR(ENOMEM));
    }
    // Marks pb as supplied by the caller rather than opened by libavformat itself.
    retort.output->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

void CloseRetortFile(_ffmpeg_retort_t_& retort)
{
    // Returns early when there is nothing to free, so a call after a close, or after
    // OpenRetortFile failed early, does nothing.
    if (retort.output == nullptr || retort.output->pb == nullptr)
        return;
    // The muxer may have replaced the buffer it was given; the context owns the current one.
    av_freep(&retort.output->pb->buffer);
    // Also sets pb to null, which is what turns a second call into a no-op.
    avio_context_free(&retort.output->pb);
}
