#pragma once

#include "testing/helpers/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What the media tools of the system say about sound and video files, and a reader of
// FLV tags written here from the file format, for fixtures and for checks on the
// tags' own fields.
namespace media_judge {

using Bytes = std::vector<std::uint8_t>;

struct FlvTag {
    std::uint8_t type = 0;
    std::uint32_t timestamp = 0;     // with its extended byte
    std::uint32_t previousSize = 0;  // the size field that follows the tag
    Bytes body;
};
// The tags of an FLV file; fails the test when the file is not laid out as FLV.
std::vector<FlvTag> FlvTags(const Bytes& flv);

// Runs ffmpeg quietly with `args` and answers its standard output; fails the test
// when it does not succeed.
Bytes Ffmpeg(const std::vector<std::string>& args);
// The audio packets of an FLV that ffmpeg encodes with `codec` from a 440 Hz sine at
// 22050 Hz, one per tag, without the tag's format byte; the FLV stays in `folder`.
std::vector<Bytes> EncodedAudioPackets(const std::filesystem::path& folder, const std::string& codec, int channels,
                                       double seconds);
// A movie made by ffmpeg from one second of its test picture, 64 x 48 at `rate`
// frames per second, with the codec options given (libmp3lame adds its 440 Hz sine at
// 22050 Hz); the file `name` in `folder`.
std::filesystem::path FfmpegMovie(const std::filesystem::path& folder, const std::string& name, int rate,
                                  const std::vector<std::string>& codecs);
// An FLV that ffmpeg makes of one second of its test picture in screen video, 160 x 120
// at 10 frames per second with a key frame every fourth: "screen.flv" in `folder`.
std::filesystem::path ScreenVideoReference(const std::filesystem::path& folder);
// The same in screen video 2 ("screen2.flv"), its colours turning, so that every block
// of every frame changes and the inter frames code each block against the frame before.
std::filesystem::path ScreenVideo2Reference(const std::filesystem::path& folder);
// The video tags of an FLV file.
std::vector<FlvTag> VideoTags(const Bytes& flv);
// The codec packets of video tags: each tag's body without its header byte.
std::vector<Bytes> PacketData(const std::vector<FlvTag>& tags);
// The picture types of a file's video, as ffprobe decodes them: "I" or "P" each.
std::vector<std::string> PictureTypes(const std::filesystem::path& file);
// The picture hashes of the first video stream of a file, as ffmpeg decodes it, in
// decoding order.
std::vector<std::string> PictureHashes(const std::filesystem::path& file);
// 16-bit little-endian PCM of the first audio stream as ffmpeg decodes it.
Bytes DecodedSamples(const std::filesystem::path& file);
// One field of the first stream of a kind ("a" or "v") in ffprobe's report.
std::string ProbeField(const std::filesystem::path& file, const std::string& stream, const std::string& field,
                       bool countFrames = false);

// Fails the test with what each judge said when one of them rejects the file.
void ExpectGoodWave(const std::filesystem::path& file);
void ExpectGoodMp3(const std::filesystem::path& file);
void ExpectGoodFlv(const std::filesystem::path& file);

} // namespace media_judge
