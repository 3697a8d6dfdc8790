#pragma once

#include "media/codecs/FlvWriter.h"
#include "LowCoreBase/base/AtomicFile.h"

#include <cstdint>
#include <filesystem>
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
inline constexpr double default_frame_rate = Media::kDefaultFlvFrameRate;

// Writes the FLV file `file` as a subtask of two steps of `parent`.
bool extract_flv(tree::video& video, progress::progress& parent, const OutputPath& file, std::string& why);
// The bytes of the FLV file.
bool extract_flv(tree::video& video, std::vector<std::uint8_t>& out, std::string& why);
// Recodes the FLV with the muxer `format` ("avi", "mpeg1video") into `file`, as a
// subtask of three steps of `parent`. The FLV is a temporary file of the system's
// temporary folder, removed afterwards. What FFmpeg said while it recoded goes into
// `notes`, a line each; a full disk throws output_error.
bool extract_video(tree::video& video, progress::progress& parent, const OutputPath& file, const char* format,
                   std::string& why, std::vector<std::string>* notes = nullptr);

} // namespace vexa::extractor
