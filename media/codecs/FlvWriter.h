#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// FLV video tags made from the frames of a movie's embedded video: the extraction
// writes them as a file, the conversion loads them as a video model. SWF keeps only
// each frame's codec packet; the tag header byte (frame type and codec) and, for VP6,
// the crop byte are worked out here.
namespace Media {

enum FlvFrameType : std::uint8_t { kFlvKeyFrame = 1, kFlvInterFrame = 2, kFlvDisposableFrame = 3 };

// The FLV file header of a file holding video only, and the size of the tag before
// the first.
inline constexpr std::uint8_t kFlvVideoHeader[13] = {'F', 'L', 'V', 1, 1, 0, 0, 0, 9, 0, 0, 0, 0};
// The largest tag body the 24-bit size field of a tag describes.
inline constexpr std::size_t kMaxFlvTagData = 0xFFFFFF;
// The frame rate used for a movie whose own rate is 0 or not a number.
inline constexpr double kDefaultFlvFrameRate = 12.0;

// What the video tags of one stream need to know of its codec.
struct FlvCodec {
    std::uint8_t id = 2;   // the codec of DefineVideoStream
    // The crop byte that FLV puts before VP6 data (SWF has none); unused for the others.
    std::uint8_t adjustment = 0;
};

// The codec `id` of a stream of `width` x `height` pixels, with the crop of VP6
// streams worked out from the first key frame among `frames`.
FlvCodec FlvCodecOf(std::uint8_t id, std::uint32_t width, std::uint32_t height,
                    const std::vector<std::span<const std::uint8_t>>& frames);
// The frame type of one frame's data. Data that cannot be read counts as a key frame.
FlvFrameType FlvFrameTypeOf(std::uint8_t codec, std::span<const std::uint8_t> data);
// The rate of a movie as FLV timing uses it: kDefaultFlvFrameRate for 0 or not a number.
double FlvFrameRate(double movieRate);
// The timestamp, in milliseconds, of the frame `distance` frames after the first at
// `rate` frames a second; the largest timestamp for what lies beyond it.
std::uint32_t FlvTimestamp(double rate, std::uint64_t distance);
// Appends one video tag and the size of the tag after it; false, and nothing appended,
// when the data is larger than a tag holds (16 MiB).
bool WriteFlvVideoTag(std::vector<std::uint8_t>& out, const FlvCodec& codec, std::span<const std::uint8_t> data,
                      std::uint32_t timestamp);
// The low 24 bits of `value`, big-endian.
void WriteU24BE(std::vector<std::uint8_t>& out, std::uint32_t value);

} // namespace Media
