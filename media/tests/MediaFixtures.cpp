#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace testing_support;

namespace media_fixtures {

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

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

std::vector<std::map<std::string, std::string>> Ffprobe(const std::filesystem::path& file, const std::string& section,
                                                        const std::vector<std::string>& extra)
{
    std::vector<std::string> argv = {"ffprobe", "-v", "error", "-show_" + section + "s"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(file.string());
    const auto r = RunCommand(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    // Sections print as [PACKET] ... [/PACKET], one key=value a line.
    std::string open = "[" + section + "]";
    for (auto& c : open)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::map<std::string, std::string>> entries;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        if (line == open) {
            entries.emplace_back();
            continue;
        }
        const auto eq = line.find('=');
        if (!entries.empty() && eq != std::string::npos)
            entries.back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return entries;
}

std::vector<std::int16_t> Samples(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        out.push_back(static_cast<std::int16_t>(data[i] | data[i + 1] << 8));
    return out;
}

} // namespace media_fixtures
