/*
 * Builds the inputs and reference results the media tests share: bit-packed headers, FLV files
 * from tag lists, ffmpeg and ffprobe runs, a SWF tag walker and PCM sample reading. The tools run
 * through RunCommand; a non-zero exit fails the current test with the tool's error text, yet each
 * helper still returns what it has.
 */
#include "media/tests/MediaFixtures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <zlib.h>

using namespace testing_support;

namespace media_fixtures {

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Takes the low bits of value, highest first, and starts a zero byte whenever the last one is
// full, so unfilled bits stay 0: Put(1, 17) on an empty writer gives 00 00 80.
void BitWriter::Put(std::uint32_t value, int bits)
{
    for (int i = bits - 1; i >= 0; --i) {
        if (m_Used == 0)
            m_Bytes.push_back(0);
        if ((value >> i) & 1)
            m_Bytes.back() |= static_cast<std::uint8_t>(0x80 >> m_Used);
        m_Used = (m_Used + 1) % 8;
    }
}

namespace {

void PutBE(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

Bytes BuildFlv(const std::vector<FlvTag>& tags, std::uint32_t headerSize)
{
    // Signature, version 1 and flags byte 5, then the big-endian data offset. The resize
    // zero-fills any gap past 9 bytes, and the 4 zero bytes after it are the previous size before
    // the first tag.
    Bytes out = {'F', 'L', 'V', 1, 5};
    PutBE(out, headerSize, 4);
    out.resize(headerSize, 0);
    PutBE(out, 0, 4);
    std::uint32_t time = 0;
    for (const FlvTag& tag : tags) {
        // Each tag: type, 24-bit body size, a 24-bit timestamp rising by 40 a tag, a zero byte and
        // a zero 24-bit field. After the body, its previous size is body plus the 11 header bytes.
        out.push_back(tag.type);
        PutBE(out, static_cast<std::uint32_t>(tag.body.size()), 3);
        PutBE(out, time, 3);
        out.push_back(0);
        PutBE(out, 0, 3);
        out.insert(out.end(), tag.body.begin(), tag.body.end());
        PutBE(out, static_cast<std::uint32_t>(tag.body.size() + 11), 4);
        time += 40;
    }
    return out;
}

bool Ffmpeg(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto r = RunCommand(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0;
}

Bytes FfmpegPcm(const std::filesystem::path& file)
{
    const auto r = RunCommand({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:a:0", "-f", "s16le", "-acodec",
                               "pcm_s16le", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    return ToBytes(r.out);
}

ProbeResult Ffprobe(const std::filesystem::path& file)
{
    const auto r = RunCommand({"ffprobe", "-v", "error", "-show_streams", "-show_packets", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Sections print as [STREAM] ... [/STREAM], one key=value a line.
    ProbeResult result;
    std::vector<std::map<std::string, std::string>>* current = nullptr;
    std::istringstream in(r.out);
    std::string line;
    // Lines before the first section and lines without '=', such as [/STREAM], are skipped; a
    // value keeps everything after the first '='.
    while (std::getline(in, line)) {
        if (line == "[STREAM]" || line == "[PACKET]") {
            current = line == "[STREAM]" ? &result.streams : &result.packets;
            current->emplace_back();
            continue;
        }
        const auto eq = line.find('=');
        if (current != nullptr && eq != std::string::npos)
            current->back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return result;
}

namespace {

void WalkTags(const Bytes& movie, std::size_t pos, std::size_t end, int code, std::vector<Bytes>& out)
{
    constexpr int kDefineSprite = 39;
    // Each record header is a little-endian 16-bit value: code in the upper 10 bits, length in the
    // low 6, where 0x3F means a 32-bit length follows.
    while (pos + 2 <= end) {
        const unsigned header = movie[pos] | movie[pos + 1] << 8;
        pos += 2;
        std::size_t length = header & 0x3F;
        if (length == 0x3F) {
            if (pos + 4 > end)
                return;
            length = std::size_t(movie[pos]) | movie[pos + 1] << 8 | movie[pos + 2] << 16 | std::size_t(movie[pos + 3]) << 24;
            pos += 4;
        }
        if (length > end - pos)
            return;
        const int tag = static_cast<int>(header >> 6);
        if (tag == code)
            out.emplace_back(movie.begin() + static_cast<long>(pos), movie.begin() + static_cast<long>(pos + length));
        // A sprite body is walked from its fifth byte, so its tags land in out after the sprite
        // itself. Code 0 ends the walk, but only after being collected if asked for.
        if (tag == kDefineSprite && length >= 4)
            WalkTags(movie, pos + 4, pos + length, code, out);
        if (tag == 0)
            return;
        pos += length;
    }
}

} // namespace

std::vector<Bytes> SwfTagBodies(const std::filesystem::path& movie, int code)
{
    Bytes file = ReadBytes(movie);
    EXPECT_GE(file.size(), 9u) << movie;
    if (file.size() < 9)
        return {};
    // A 'C' signature means zlib data after the 8-byte header; bytes 4-7 give the whole
    // uncompressed length, header included, hence the 8 taken off.
    if (file[0] == 'C') {
        uLongf size = std::uint32_t(file[4]) | file[5] << 8 | file[6] << 16 | std::uint32_t(file[7]) << 24;
        Bytes whole(size);
        std::copy(file.begin(), file.begin() + 8, whole.begin());
        size -= 8;
        EXPECT_EQ(uncompress(whole.data() + 8, &size, file.data() + 8, static_cast<uLong>(file.size() - 8)), Z_OK);
        whole.resize(size + 8);
        file = std::move(whole);
    }
    // Header: signature, version, length, frame rectangle (5-bit field size), rate, count.
    const std::size_t rectangleBits = 5 + 4 * std::size_t(file[8] >> 3);
    std::vector<Bytes> out;
    WalkTags(file, 8 + (rectangleBits + 7) / 8 + 4, file.size(), code, out);
    return out;
}

std::vector<std::int16_t> Samples(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        out.push_back(static_cast<std::int16_t>(data[i] | data[i + 1] << 8));
    return out;
}

} // namespace media_fixtures
