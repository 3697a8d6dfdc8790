#pragma once

#include "media/recoder/FfmpegRetort.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

// The largest picture recoded, the bitmap cap of the whole system.
inline constexpr std::int64_t kMaxRecodedPixels = std::int64_t{1} << 26;

// The steps of one recoding. Each returns false after noting the FFmpeg code in the record;
// what a step opened stays in the record for shutdown__ffmpeg_retort.

// Opens the FLV at `url` with `flv` forced, and the decoder of its first video stream.
bool OpenRetortInput(_ffmpeg_retort_t_& retort, const char* url, const AVInputFormat* flv);

// Creates the output under a temporary name beside the file `url` names, its one stream and
// encoder, and writes the container header.
bool OpenRetortOutput(_ffmpeg_retort_t_& retort, const char* url, const char* format);

// Decodes every packet of the video stream and encodes the pictures, draining both codecs.
// False also when not one picture came out.
bool CopyRetortPictures(_ffmpeg_retort_t_& retort);

// Makes the output file under a temporary name beside `path` and lets the muxer of
// `retort.output` write it through the file's own descriptor.
bool OpenRetortFile(_ffmpeg_retort_t_& retort, const std::string& path);
// Lets go of the muxer's output that OpenRetortFile made; the temporary file stays in the
// record.
void CloseRetortFile(_ffmpeg_retort_t_& retort);

// Writes the trailer and gives the finished file the name the output was opened for.
bool FinishRetortOutput(_ffmpeg_retort_t_& retort);

// The picture the encoder takes for `decoded`: `decoded` itself when its format and size are
// already the encoder's, otherwise its conversion into the record's own picture. Null when the
// conversion fails.
AVFrame* PictureForEncoder(_ffmpeg_retort_t_& retort, AVFrame* decoded);
