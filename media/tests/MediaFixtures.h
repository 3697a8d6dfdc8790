#pragma once

#include "testing/helpers/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace media_fixtures {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& s);

// Bits most significant first, as SWF ADPCM and the H.263 picture header store them.
class BitWriter {
public:
    void Put(std::uint32_t value, int bits);
    const Bytes& Get() const { return m_Bytes; }

private:
    Bytes m_Bytes;
    int m_Used = 0;
};

// One FLV tag: its type and its whole body (for audio and video tags the header byte first).
struct FlvTag {
    std::uint8_t type;
    Bytes body;
};

// An FLV file of these tags, each with its previous-tag size; the header's data offset
// may be larger than 9, the gap filled with zeros.
Bytes BuildFlv(const std::vector<FlvTag>& tags, std::uint32_t headerSize = 9);

// Runs ffmpeg (quiet, overwriting) with these arguments; fails the test on an error.
bool Ffmpeg(const std::vector<std::string>& arguments);
// ffmpeg's decoding of a file's first audio stream as signed 16-bit little-endian PCM.
Bytes FfmpegPcm(const std::filesystem::path& file);

// What ffprobe reports of a file: its streams and its packets, each entry as
// key=value pairs, in order.
struct ProbeResult {
    std::vector<std::map<std::string, std::string>> streams;
    std::vector<std::map<std::string, std::string>> packets;
};
ProbeResult Ffprobe(const std::filesystem::path& file);

// The bodies of every tag of one code in a movie of the corpus (uncompressed or
// zlib-compressed), sprites' tags included, in file order. A walker of its own, so
// that these tests do not lean on the movie reader.
std::vector<Bytes> SwfTagBodies(const std::filesystem::path& movie, int code);

// The 16-bit samples of little-endian PCM bytes.
std::vector<std::int16_t> Samples(const std::uint8_t* data, std::size_t size);

} // namespace media_fixtures
