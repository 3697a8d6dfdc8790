/*
 * Wraps the system's ffmpeg, ffprobe, sox, mpg123 and flvmeta for tests, alongside a small FLV
 * reader. Ffmpeg is the common runner: the fixture makers call it with lavfi test sources and
 * write their files into the caller's folder. The FLV reader splits files into tags so that their
 * fields and packets can be checked directly. Each helper that needs a tool asks RequireTool first
 * and returns empty or does nothing when it refuses. Failures are reported through gtest
 * expectations, not exceptions.
 */
#include "testing/helpers/MediaJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using testing_support::RequireTool;
using testing_support::RunCommand;

namespace media_judge {

namespace {

// Reads count bytes most significant first, without bounds checks, so callers check sizes first.
// Bytes 00 00 01 2C with count 4 give 300.
std::uint32_t BigEndian(const Bytes& b, std::size_t at, int count)
{
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

} // namespace

std::vector<FlvTag> FlvTags(const Bytes& flv)
{
    std::vector<FlvTag> tags;
    // 13 bytes is the nine-byte header plus the first previous-tag-size field.
    if (flv.size() < 13 || flv[0] != 'F' || flv[1] != 'L' || flv[2] != 'V') {
        ADD_FAILURE() << "not an FLV file";
        return tags;
    }
    // The header's own size sits at offset 5, and tags start after the header and the four-byte
    // size field that follows it, so the usual header size of 9 puts the first tag at 13.
    std::size_t at = BigEndian(flv, 5, 4) + 4;
    while (at < flv.size()) {
        // Each tag header is 11 bytes: type, 3-byte body size, 3-byte timestamp, its extended byte
        // and a 3-byte stream id, which is skipped.
        if (at + 11 > flv.size()) {
            ADD_FAILURE() << "a tag header is cut short at " << at;
            break;
        }
        FlvTag tag;
        tag.type = flv[at];
        const std::uint32_t size = BigEndian(flv, at + 1, 3);
        // The extended byte supplies the timestamp's top eight bits.
        tag.timestamp = BigEndian(flv, at + 4, 3) | std::uint32_t{flv[at + 7]} << 24;
        // The body and its trailing four-byte size must both fit; a truncated file keeps the tags
        // read so far.
        if (at + 11 + size + 4 > flv.size()) {
            ADD_FAILURE() << "a tag body is cut short at " << at;
            break;
        }
        tag.body.assign(flv.begin() + static_cast<long>(at + 11), flv.begin() + static_cast<long>(at + 11 + size));
        tag.previousSize = BigEndian(flv, at + 11 + size, 4);
        tags.push_back(std::move(tag));
        at += 11 + size + 4;
    }
    return tags;
}

Bytes Ffmpeg(const std::vector<std::string>& args)
{
    // When ffmpeg is refused, nothing is run and no bytes are answered.
    if (!RequireTool("ffmpeg", "ffmpeg"))
        return {};
    // -nostdin keeps ffmpeg off the test's input, -v error leaves only errors on stderr, and -y
    // overwrites earlier outputs.
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = RunCommand(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return Bytes(r.out.begin(), r.out.end());
}

std::vector<Bytes> EncodedAudioPackets(const std::filesystem::path& folder, const std::string& codec, int channels,
                                       double seconds)
{
    // The file is named from the codec and the channel count, such as libmp3lame2.flv, so
    // different encodings in one folder do not clash.
    const auto flv = folder / (codec + std::to_string(channels) + ".flv");
    Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=" + std::to_string(seconds), "-ac",
            std::to_string(channels), "-c:a", codec, flv.string()});
    std::vector<Bytes> packets;
    // Type 8 tags are audio; a body holding just the format byte carries no packet and is skipped.
    for (const auto& tag : FlvTags(testing_support::ReadBytes(flv)))
        if (tag.type == 8 && tag.body.size() > 1)
            packets.emplace_back(tag.body.begin() + 1, tag.body.end());
    return packets;
}

std::filesystem::path FfmpegMovie(const std::filesystem::path& folder, const std::string& name, int rate,
                                  const std::vector<std::string>& codecs)
{
    const auto file = folder / name;
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "testsrc=size=64x48:rate=" + std::to_string(rate) + ":duration=1"};
    // Only the mp3 encoder gets an audio input: a second lavfi source whose output rate is set to
    // 22050 Hz.
    if (std::find(codecs.begin(), codecs.end(), "libmp3lame") != codecs.end())
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1", "-ar",
                                 "22050"});
    args.insert(args.end(), codecs.begin(), codecs.end());
    args.push_back(file.string());
    Ffmpeg(args);
    return file;
}

std::filesystem::path ScreenVideoReference(const std::filesystem::path& folder)
{
    const auto reference = folder / "screen.flv";
    // -g 4 sets the key frame interval to four frames.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-c:v", "flashsv", "-g", "4",
            reference.string()});
    return reference;
}

std::filesystem::path ScreenVideo2Reference(const std::filesystem::path& folder)
{
    const auto reference = folder / "screen2.flv";
    // The hue filter turns the colours over the course of the second.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1,hue=h=t*360", "-c:v", "flashsv2", "-g",
            "4", reference.string()});
    return reference;
}

std::vector<FlvTag> VideoTags(const Bytes& flv)
{
    std::vector<FlvTag> video;
    // Type 9 tags are video.
    for (const FlvTag& t : FlvTags(flv))
        if (t.type == 9)
            video.push_back(t);
    return video;
}

std::vector<Bytes> PacketData(const std::vector<FlvTag>& tags)
{
    std::vector<Bytes> packets;
    // An empty body gives an empty packet rather than starting past its end.
    for (const FlvTag& t : tags)
        packets.emplace_back(t.body.empty() ? t.body.end() : t.body.begin() + 1, t.body.end());
    return packets;
}

std::vector<std::string> PictureTypes(const std::filesystem::path& file)
{
    if (!RequireTool("ffprobe", "ffmpeg"))
        return {};
    // csv=p=0 prints only the value, one line per frame, and the first character of each line is
    // the picture type letter.
    const auto r = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pict_type",
                               "-of", "csv=p=0", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> types;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            types.push_back(line.substr(0, 1));
    return types;
}

std::vector<std::string> PictureHashes(const std::filesystem::path& file)
{
    // framemd5 writes one line per decoded frame to standard output, after comment lines that
    // start with #.
    const Bytes out = Ffmpeg({"-i", file.string(), "-map", "0:v:0", "-f", "framemd5", "-"});
    std::vector<std::string> hashes;
    std::istringstream lines(std::string(out.begin(), out.end()));
    // The hash is whatever follows the last comma; a line without a comma is kept whole.
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        // stream, dts, pts, duration, size, hash
        hashes.push_back(line.substr(line.rfind(',') + 1));
    }
    return hashes;
}

Bytes DecodedSamples(const std::filesystem::path& file)
{
    // Raw samples with no header go to standard output; an empty result means ffmpeg failed or was
    // refused.
    return Ffmpeg({"-i", file.string(), "-map", "0:a:0", "-f", "s16le", "-acodec", "pcm_s16le", "-"});
}

std::string ProbeField(const std::filesystem::path& file, const std::string& stream, const std::string& field,
                       bool countFrames)
{
    if (!RequireTool("ffprobe", "ffmpeg"))
        return {};
    std::vector<std::string> argv = {"ffprobe", "-v", "error", "-select_streams", stream + ":0"};
    // -count_frames makes ffprobe decode the stream so that frame-count fields such as
    // nb_read_frames are filled.
    if (countFrames)
        argv.push_back("-count_frames");
    // nw=1:nk=1 drops the section wrapper and the key, leaving just the value.
    argv.insert(argv.end(), {"-show_entries", "stream=" + field, "-of", "default=nw=1:nk=1", file.string()});
    const auto r = RunCommand(argv);
    EXPECT_EQ(r.status, 0) << file << ": " << r.err;
    std::string value = r.out;
    // Trailing line ends are stripped so that the value compares as plain text.
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.pop_back();
    return value;
}

void ExpectGoodWave(const std::filesystem::path& file)
{
    if (!RequireTool("soxi", "sox") || !RequireTool("ffprobe", "ffmpeg"))
        return;
    // Each judge must exit with 0 and also write nothing to stderr, so a warning fails the file
    // too.
    const auto soxi = RunCommand({"soxi", file.string()});
    EXPECT_EQ(soxi.status, 0) << file << ": " << soxi.err;
    EXPECT_EQ(soxi.err, "") << file;
    const auto probe = RunCommand({"ffprobe", "-v", "error", file.string()});
    EXPECT_EQ(probe.status, 0) << file << ": " << probe.err;
    EXPECT_EQ(probe.err, "") << file;
}

void ExpectGoodMp3(const std::filesystem::path& file)
{
    if (!RequireTool("mpg123", "mpg123"))
        return;
    const Bytes bytes = testing_support::ReadBytes(file);
    ASSERT_GE(bytes.size(), 4u) << file;
    // An MP3 must open on a frame sync: 0xFF, then a byte whose top three bits are set.
    EXPECT_TRUE(bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) << file << " does not start with a frame header";
    // -t makes mpg123 decode without playing.
    const auto test = RunCommand({"mpg123", "-q", "-t", file.string()});
    EXPECT_EQ(test.status, 0) << file << ": " << test.err;
    // Searching for rror catches both Error and error in mpg123's messages.
    EXPECT_EQ(test.err.find("rror"), std::string::npos) << file << ": " << test.err;
}

void ExpectGoodFlv(const std::filesystem::path& file)
{
    if (!RequireTool("flvmeta", "flvmeta") || !RequireTool("ffmpeg", "ffmpeg"))
        return;
    // flvmeta checks the container, then ffmpeg decodes every stream to the null muxer, and any
    // message on stderr fails the file.
    const auto check = RunCommand({"flvmeta", "--check", file.string()});
    EXPECT_EQ(check.status, 0) << file << ": " << check.out << check.err;
    const auto decode = RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-f", "null", "-"});
    EXPECT_EQ(decode.status, 0) << file << ": " << decode.err;
    EXPECT_EQ(decode.err, "") << file;
}

} // namespace media_judge
