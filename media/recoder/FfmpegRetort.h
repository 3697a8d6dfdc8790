#pragma once

#include "LowCoreBase/base/AtomicFile.h"

#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// What one recoding has opened. Every member starts null or 0, and
// shutdown__ffmpeg_retort releases whatever is set, whichever step failed.
struct _ffmpeg_retort_t_ {
    AVFormatContext* input = nullptr;
    AVFormatContext* output = nullptr;
    AVCodecContext* decoder = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* picture = nullptr;
    int videoStreamIndex = 0;
    int lastError = 0; // FFmpeg code of the step that failed: the reason the caller is told
    int width = 0;
    int height = 0;

    SwsContext* scaler = nullptr;     // converts pictures the encoder cannot take as decoded
    AVFrame* converted = nullptr;     // the scaler's output
    AVFrame* held = nullptr;          // the last picture encoded, repeated into gaps of untimed streams
    AVPacket* packet = nullptr;       // demuxed
    AVPacket* coded = nullptr;        // encoded
    // The output while it is incomplete, written through its own descriptor (the muxer never
    // opens a file by name); removed unless published.
    std::unique_ptr<TemporaryFile> temporary;
};

// Recodes the first video stream of the FLV at the URL `input` into a file written by the muxer
// named `format` at the URL `output` (file protocol: "file://" + absolute path, or a plain path).
// Muxer names starting with 'a' get uncompressed video, with 'm' MPEG-1 video, others the
// muxer's own default. 1 when every picture was recoded and the file is complete under its
// name; 0 otherwise, and then no output file is left behind.
int recodeFlv__ffmpeg_retort(const char* input, const char* output, const char* format);
// The same, telling in `lastError` the FFmpeg code of the step that failed (0 when none
// did); a system error e is AVERROR(e).
int recodeFlv__ffmpeg_retort(const char* input, const char* output, const char* format, int& lastError);

// Releases everything the record holds and clears it; harmless on a cleared record.
void shutdown__ffmpeg_retort(_ffmpeg_retort_t_* retort);
