#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace testing_support;

namespace media_fixtures {

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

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
    Bytes out = {'F', 'L', 'V', 1, 5};
    PutBE(out, headerSize, 4);
    out.resize(headerSize, 0);
    PutBE(out, 0, 4);
    std::uint32_t time = 0;
    for (const FlvTag& tag : tags) {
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

std::vector<std::int16_t> Samples(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        out.push_back(static_cast<std::int16_t>(data[i] | data[i + 1] << 8));
    return out;
}

} // namespace media_fixtures
