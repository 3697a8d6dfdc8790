// Writes the small movies of samples/ that ./run.sh converts: shapes on two frames
// with frame labels and scripts. With --large FRAMES it writes instead one movie of
// that many frames in which eight shapes move every frame (large.swf), for tests and
// measures that need a long movie; further options make it busier: a script or a
// block of streaming sound in every frame, a long sprite with scripts, fewer moves.
// Usage: quenby_samples [--large FRAMES [--moves N] [--scripts] [--sound] [--sprite]] FOLDER
#include "LowCore/actions/ActionTable.h"
#include "LowCore/core/BitWriting.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/core/TagTable.h"
#include "LowCoreBase/base/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using BitWriting::SignedBits;
using BitWriting::WriteBoundsOf;
using BitWriting::WriteRect;
using BitWriting::WriteSigned;

// Bits a signed value needs in a bit field.
Bytes Done(CSWFStream& s)
{
    s.FlushBits();
    return Bytes(s.GetData(), s.GetData() + s.GetSize());
}

void WriteTranslation(CSWFStream& s, long x, long y)
{
    s.WriteBits(0, 1); // no scale
    s.WriteBits(0, 1); // no rotation
    const unsigned char n = std::max(SignedBits(x), SignedBits(y));
    s.WriteBits(n, 5);
    WriteSigned(s, x, n);
    WriteSigned(s, y, n);
    s.FlushBits();
}

struct Tag {
    std::uint16_t code;
    Bytes body;
};

// DefineShape of a closed polygon (points in twips, relative to the first), filled
// with `fill` and outlined with `line`.
Tag Polygon(std::uint16_t id, const std::vector<std::pair<long, long>>& points, std::uint32_t fill,
            std::uint32_t line)
{
    CSWFStream s;
    s.WriteU16(id);
    WriteBoundsOf(s, points, 10);
    s.WriteU8(1);    // one fill style: solid
    s.WriteU8(0x00);
    for (int shift : {16, 8, 0})
        s.WriteU8(static_cast<std::uint8_t>(fill >> shift));
    s.WriteU8(1);    // one line style, one pixel wide
    s.WriteU16(20);
    for (int shift : {16, 8, 0})
        s.WriteU8(static_cast<std::uint8_t>(line >> shift));
    s.WriteBits(1, 4); // fill index bits
    s.WriteBits(1, 4); // line index bits
    // Move to the first point with fill 1 on the right and line 1.
    s.WriteBits(0, 1);
    s.WriteBits(0b01101, 5); // line style, fill style 1, move to
    const unsigned char moveBits = std::max(SignedBits(points[0].first), SignedBits(points[0].second));
    s.WriteBits(moveBits, 5);
    WriteSigned(s, points[0].first, moveBits);
    WriteSigned(s, points[0].second, moveBits);
    s.WriteBits(1, 1); // fill style 1
    s.WriteBits(1, 1); // line style 1
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto [x0, y0] = points[i];
        const auto [x1, y1] = points[(i + 1) % points.size()];
        const long dx = x1 - x0, dy = y1 - y0;
        const unsigned char n = std::max<unsigned char>(2, std::max(SignedBits(dx), SignedBits(dy)));
        s.WriteBits(1, 1); // edge
        s.WriteBits(1, 1); // straight
        s.WriteBits(n - 2, 4);
        s.WriteBits(1, 1); // general line
        WriteSigned(s, dx, n);
        WriteSigned(s, dy, n);
    }
    s.WriteBits(0, 6); // end of shape
    return {SwfTag::DefineShape, Done(s)};
}

Tag Place(std::uint16_t id, std::uint16_t depth, long x, long y)
{
    CSWFStream s;
    s.WriteU8(id ? 0x06 : 0x05); // matrix, and a character or a move
    s.WriteU16(depth);
    if (id)
        s.WriteU16(id);
    WriteTranslation(s, x, y);
    return {SwfTag::PlaceObject2, Done(s)};
}

Tag Label(const std::string& name)
{
    Bytes body(name.begin(), name.end());
    body.push_back(SwfAction::End);
    return {SwfTag::FrameLabel, body};
}

// DoAction: trace(text) when text is given, then stop() when asked.
Tag Script(const std::string& trace, bool stop)
{
    Bytes body;
    if (!trace.empty()) {
        const std::uint16_t length = static_cast<std::uint16_t>(trace.size() + 2);
        body.insert(body.end(), {SwfAction::Push, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8), 0});
        body.insert(body.end(), trace.begin(), trace.end());
        body.insert(body.end(), {0, SwfAction::Trace});
    }
    if (stop)
        body.push_back(SwfAction::Stop);
    body.push_back(SwfAction::End);
    return {SwfTag::DoAction, body};
}

Tag Background(std::uint32_t rgb)
{
    return {SwfTag::SetBackgroundColor, {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)}};
}

void WriteTags(CSWFStream& s, const std::vector<Tag>& tags)
{
    for (const Tag& t : tags)
        BitWriting::WriteTagRecord(s, t.code, t.body.data(), static_cast<std::uint32_t>(t.body.size()));
    s.WriteU16(0); // End
}

Bytes Movie(const std::vector<Tag>& tags, std::uint16_t frames)
{
    CSWFStream s;
    s.WriteBuf("FWS", 3);
    s.WriteU8(6);
    s.WriteU32(0); // the length, filled in below
    WriteRect(s, 0, 11000, 0, 8000);
    s.WriteU16(12 << 8); // 12 frames a second
    s.WriteU16(frames);
    WriteTags(s, tags);
    Bytes bytes = Done(s);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<std::uint8_t>(bytes.size() >> (8 * i));
    return bytes;
}

Tag Sprite(std::uint16_t id, const std::vector<Tag>& tags, std::uint16_t frames)
{
    CSWFStream s;
    s.WriteU16(id);
    s.WriteU16(frames);
    WriteTags(s, tags);
    return {SwfTag::DefineSprite, Done(s)};
}

// The stream is MP3 at 11,025 Hz, mono: at 12 frames a second a frame of the movie
// holds 918.75 samples, and an MP3 frame of that rate holds 576.
constexpr unsigned kSoundRate = 11025;
constexpr unsigned kMp3FrameSamples = 576;

Tag SoundStreamHead()
{
    CSWFStream s;
    s.WriteU8(0x06);                  // plays at 11 kHz, 16 bits, mono
    s.WriteU8(0x26);                  // MP3 at 11 kHz, 16 bits, mono
    s.WriteU16(kSoundRate / 12 + 1);  // samples a frame, rounded up
    s.WriteU16(0);                    // latency seek
    return {SwfTag::SoundStreamHead, Done(s)};
}

// The block of frame `frame`: the silent MP3 frames that keep the sound up with the
// timeline. A silent frame is its header (MPEG-2.5 layer III, 8 kbit/s, mono, no
// check sum) and zero side information and data: 72 * 8000 / 11025 = 52 bytes.
Tag SoundStreamBlock(unsigned frame)
{
    const auto samplesBy = [](unsigned f) { return (static_cast<std::uint64_t>(f) * kSoundRate + 11) / 12; };
    const std::uint64_t due = samplesBy(frame + 1);
    const std::uint64_t sent = (samplesBy(frame) + kMp3FrameSamples - 1) / kMp3FrameSamples * kMp3FrameSamples;
    const unsigned count = due > sent ? static_cast<unsigned>((due - sent + kMp3FrameSamples - 1) / kMp3FrameSamples) : 0;
    Bytes body = {static_cast<std::uint8_t>(count * kMp3FrameSamples), static_cast<std::uint8_t>((count * kMp3FrameSamples) >> 8), 0, 0};
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t start = body.size();
        body.resize(start + 52, 0);
        body[start] = 0xFF;
        body[start + 1] = 0xE3;
        body[start + 2] = 0x10;
        body[start + 3] = 0xC0;
    }
    return {SwfTag::SoundStreamBlock, body};
}

// What a long movie holds besides its frames and moves.
struct LargeOptions {
    unsigned moves = 8;
    bool scripts = false;
    bool sound = false;
    bool sprite = false;
};

constexpr std::uint16_t kSpriteFrames = 1000;

// A sprite of shape 1 with a script in each of its frames.
Tag ScriptedSprite(std::uint16_t id)
{
    std::vector<Tag> tags = {Place(1, 1, 0, 0)};
    for (unsigned f = 0; f < kSpriteFrames; ++f) {
        tags.push_back(Script("sprite frame " + std::to_string(f), false));
        tags.push_back({SwfTag::ShowFrame, {}});
    }
    return Sprite(id, tags, kSpriteFrames);
}

// Shapes placed on the first frame and moved on every frame (eight unless told).
std::vector<Tag> LargeMovie(unsigned frames, const LargeOptions& options)
{
    std::vector<Tag> tags = {
        Polygon(1, {{0, 0}, {2000, 0}, {2000, 1200}, {0, 1200}}, 0xD03030, 0x000000),
        Polygon(2, {{0, 0}, {1600, 0}, {800, -1400}}, 0x3050C0, 0x102040),
    };
    const auto depths = static_cast<std::uint16_t>(options.moves);
    for (std::uint16_t d = 1; d <= depths; ++d)
        tags.push_back(Place(static_cast<std::uint16_t>(1 + d % 2), d, d * 100, d * 100));
    if (options.sprite) {
        tags.push_back(ScriptedSprite(3));
        tags.push_back(Place(3, 100, 5000, 4000));
    }
    if (options.sound)
        tags.push_back(SoundStreamHead());
    for (unsigned f = 0; f < frames; ++f) {
        if (options.sound)
            tags.push_back(SoundStreamBlock(f));
        for (std::uint16_t d = 1; d <= depths; ++d)
            tags.push_back(Place(0, d, static_cast<long>((f * 7 + d * 13) % 4000), static_cast<long>((f * 3 + d * 29) % 3000)));
        if (options.scripts)
            tags.push_back(Script("frame " + std::to_string(f), false));
        tags.push_back({SwfTag::ShowFrame, {}});
    }
    return tags;
}

} // namespace

int main(int argc, char** argv)
{
    const char* const usage =
        "usage: quenby_samples [--large FRAMES [--moves N] [--scripts] [--sound] [--sprite]] FOLDER\n"
        "Writes the sample movies into FOLDER; with --large, one movie (large.swf) of FRAMES\n"
        "frames (at most 65535) in which shapes move every frame:\n"
        "  --moves N   how many shapes move, 0 to 8 (8 unless told)\n"
        "  --scripts   a small script in every frame\n"
        "  --sound     a streaming sound (MP3) with a block in every frame\n"
        "  --sprite    a sprite of 1000 frames with a script in each, on the stage throughout\n";
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    const auto refuse = [usage] {
        std::fputs(usage, stderr);
        return 2;
    };
    // A folder name is never taken for an option it looks like.
    if (args.empty() || args.back().empty() || args.back()[0] == '-')
        return refuse();
    const bool large = args.size() >= 3 && args[0] == "--large";
    if (args.size() != 1 && !large)
        return refuse();
    // A count is digits only, so that a typing slip is not read as another number.
    const auto count = [](const std::string& text, unsigned long most, unsigned& value) {
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = static_cast<unsigned>(std::min(std::stoul(text), most));
        return true;
    };
    unsigned frames = 2;
    LargeOptions options;
    if (large) {
        if (!count(args[1], 65535, frames) || frames == 0)
            return refuse();
        for (std::size_t i = 2; i + 1 < args.size(); ++i) {
            if (args[i] == "--moves" && i + 2 < args.size() && count(args[i + 1], 9, options.moves) && options.moves <= 8)
                ++i;
            else if (args[i] == "--scripts")
                options.scripts = true;
            else if (args[i] == "--sound")
                options.sound = true;
            else if (args[i] == "--sprite")
                options.sprite = true;
            else
                return refuse();
        }
    }
    const Tag showFrame{SwfTag::ShowFrame, {}};
    const std::vector<Tag> tags = {
        Background(0xF0F0E0),
        Polygon(1, {{0, 0}, {2000, 0}, {2000, 1200}, {0, 1200}}, 0xD03030, 0x000000),
        Polygon(2, {{0, 0}, {1600, 0}, {800, -1400}}, 0x3050C0, 0x102040),
        Place(1, 1, 1000, 1000),
        Place(2, 2, 4000, 3500),
        Label("intro"),
        Script("Hello from the Quenby samples", false),
        showFrame,
        Place(0, 1, 3000, 2000),
        Label("end"),
        Script("", true),
        showFrame,
    };
    const std::filesystem::path folder = args.back();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const Bytes movie = large ? Movie(LargeMovie(frames, options), static_cast<std::uint16_t>(frames)) : Movie(tags, 2);
    const std::string path = (folder / (large ? "large.swf" : "shapes.swf")).string();
    if (!WriteFileAtomically(path, movie.data(), movie.size())) {
        std::fprintf(stderr, "quenby_samples: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
