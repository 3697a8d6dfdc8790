#pragma once

#include "base/AtomicFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace progress {
class progress;
}
namespace vexa::tree {
class video;
}

// The native files of the Videos group: an FLV file built from the stream's frames,
// or that FLV recoded into an AVI file of uncompressed video or an MPEG-1 video stream.
// Each writer answers whether it wrote its file and, when not, says why in `why`.
namespace vexa::extractor {

// The frame rate used when the movie's own is 0.
inline constexpr double default_frame_rate = 12.0;

// What the FLV video tags of one stream need to know of its codec.
struct flv_codec {
    std::uint8_t id = 2;   // the codec of DefineVideoStream
    // The crop byte that FLV puts before VP6 data (SWF has none); unused for the others.
    std::uint8_t adjustment = 0;
};

// Writes `path` plus ".flv" as a subtask of two steps of `parent`.
bool extract_flv(tree::video& video, progress::progress& parent, const OutputPath& path, std::string& why);
// The bytes of the FLV file.
bool extract_flv(tree::video& video, std::vector<std::uint8_t>& out, std::string& why);
// Recodes the FLV with the muxer `format` ("avi", "mpeg1video") into `path` plus
// `extension`, as a subtask of three steps of `parent`. The FLV is a temporary file
// of the system's temporary folder, removed afterwards.
bool extract_video(tree::video& video, progress::progress& parent, const OutputPath& path, const char* format,
                   const char* extension, std::string& why);

// The codec of the stream, with the crop of VP6 streams worked out from their first
// key frame and the stream's declared size.
flv_codec codec_of(tree::video& video);
// The FLV frame type of one frame's data: 1 key frame, 2 inter frame, 3 disposable
// inter frame. Data that cannot be read counts as a key frame.
std::uint8_t frame_type_of(std::uint8_t codec, std::span<const std::uint8_t> data);
// Appends one FLV video tag and the size of the tag after it; false when the data is
// larger than an FLV tag holds.
bool write_videoframe(std::vector<std::uint8_t>& out, const flv_codec& codec, std::span<const std::uint8_t> data,
                      std::uint32_t timestamp);
// The low 24 bits of `value`, big-endian.
void write_u24(std::vector<std::uint8_t>& out, std::uint32_t value);

} // namespace vexa::extractor
