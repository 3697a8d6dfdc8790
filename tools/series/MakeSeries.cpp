// Writes the movies of the growth series, where one kind of object is repeated COUNT
// times, so that the cost of a job per object shows:
//   bitmaps  COUNT lossless 64x64 bitmaps with alpha, defined and never placed
//   jpegs    COUNT 64x64 JPEG bitmaps with alpha, defined and never placed
//   shapes   COUNT filled and outlined octagons of lines and curves, sixteen placed on each frame
//   sounds   COUNT short event sounds (16-bit mono, 5.5 kHz), sixteen started on each frame
//   scripts  COUNT frames, each with a small script, and a shape moved on every frame
// Usage: quenby_series KIND COUNT FOLDER   (writes FOLDER/KIND-COUNT.swf)
#include "LowCore/actions/ActionTable.h"
#include "LowCore/core/BitWriting.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/core/TagTable.h"
#include "LowCoreBase/base/AtomicFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using BitWriting::SignedBits;
using BitWriting::WriteBoundsOf;
using BitWriting::WriteRect;
using BitWriting::WriteSigned;

constexpr int kSide = 64;
constexpr std::uint16_t kPerFrame = 16;
constexpr unsigned long kMaxCount = 65535; // character ids and frame counts are 16-bit

Bytes Done(CSWFStream& s)
{
    s.FlushBits();
    return Bytes(s.GetData(), s.GetData() + s.GetSize());
}

Bytes Deflate(const Bytes& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Pixels that differ from bitmap to bitmap, so that no two compress alike.
std::uint8_t Channel(unsigned id, int x, int y, int c)
{
    return static_cast<std::uint8_t>((x / 4 * (3 + c) * 4 + y / 4 * (5 + id % 7) * 4 + id * (11 + c)) & 0xFF);
}

struct Tag {
    std::uint16_t code;
    Bytes body;
};

Tag Lossless(std::uint16_t id)
{
    Bytes argb;
    argb.reserve(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::uint8_t alpha = static_cast<std::uint8_t>(192 + (x + y) % 64);
            argb.push_back(alpha);
            for (int c = 0; c < 3; ++c)
                argb.push_back(static_cast<std::uint8_t>(Channel(id, x, y, c) * alpha / 255));
        }
    CSWFStream s;
    s.WriteU16(id);
    s.WriteU8(5);
    s.WriteU16(kSide);
    s.WriteU16(kSide);
    const Bytes z = Deflate(argb);
    s.WriteBuf(z.data(), z.size());
    return {SwfTag::DefineBitsLossless2, Done(s)};
}

// A baseline JPEG of 64x64 grey pixels at one level, made by hand: quantisation and
// Huffman tables that code every block as its DC value alone.
Bytes GreyJpeg(std::uint8_t level)
{
    Bytes j = {0xFF, 0xD8};
    // Quantisation table 0, all ones.
    j.insert(j.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    j.insert(j.end(), 64, 1);
    j.insert(j.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, kSide, 0x00, kSide, 0x01, 0x01, 0x11, 0x00});
    // DC table 0: a 4-bit code for each of the categories 0 to 11.
    j.insert(j.end(), {0xFF, 0xC4, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00, 12});
    j.insert(j.end(), 12, 0);
    for (std::uint8_t category = 0; category < 12; ++category)
        j.push_back(category);
    // AC table 0: one code of length 1 for end of block.
    j.insert(j.end(), {0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01});
    j.insert(j.end(), 15, 0);
    j.push_back(0x00);
    j.insert(j.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    // First block: the DC value's category and bits, then end of block (0); the other
    // blocks: DC difference 0 (category 0), end of block.
    const int dc = (static_cast<int>(level) - 128) * 8;
    unsigned category = 0;
    while ((1 << category) <= (dc < 0 ? -dc : dc))
        ++category;
    const unsigned diff = dc >= 0 ? static_cast<unsigned>(dc) : static_cast<unsigned>(dc + (1 << category) - 1);
    std::vector<bool> bits;
    const auto put = [&bits](unsigned value, unsigned n) {
        for (unsigned b = n; b-- > 0;)
            bits.push_back((value >> b) & 1);
    };
    put(category, 4);
    put(diff, category);
    put(0, 1);
    for (int block = 1; block < (kSide / 8) * (kSide / 8); ++block)
        put(0, 5);
    while (bits.size() % 8)
        bits.push_back(true);
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        std::uint8_t byte = 0;
        for (int b = 0; b < 8; ++b)
            byte = static_cast<std::uint8_t>(byte << 1 | bits[i + b]);
        j.push_back(byte);
        if (byte == 0xFF)
            j.push_back(0x00);
    }
    j.insert(j.end(), {0xFF, 0xD9});
    return j;
}

Tag Jpeg3(std::uint16_t id)
{
    const Bytes jpeg = GreyJpeg(static_cast<std::uint8_t>(id * 37));
    Bytes alpha;
    alpha.reserve(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            alpha.push_back(static_cast<std::uint8_t>(192 + Channel(id, x, y, 1) % 64));
    CSWFStream s;
    s.WriteU16(id);
    s.WriteU32(static_cast<std::uint32_t>(jpeg.size()));
    s.WriteBuf(jpeg.data(), jpeg.size());
    const Bytes z = Deflate(alpha);
    s.WriteBuf(z.data(), z.size());
    return {SwfTag::DefineBitsJPEG3, Done(s)};
}

// A filled and outlined octagon whose corners move with the id; every other side
// is a curve.
Tag Shape(std::uint16_t id)
{
    const long r = 200 + id % 300;
    std::vector<std::pair<long, long>> points;
    for (int k = 0; k < 8; ++k) {
        static const int dx[8] = {10, 7, 0, -7, -10, -7, 0, 7};
        static const int dy[8] = {0, 7, 10, 7, 0, -7, -10, -7};
        const long wobble = (id * (k + 3)) % 40;
        points.emplace_back(dx[k] * (r + wobble) / 10, dy[k] * (r + wobble) / 10);
    }
    CSWFStream s;
    s.WriteU16(id);
    WriteBoundsOf(s, points, 60);
    s.WriteU8(1);
    s.WriteU8(0x00);
    s.WriteU8(static_cast<std::uint8_t>(id));
    s.WriteU8(static_cast<std::uint8_t>(id >> 8));
    s.WriteU8(0x80);
    s.WriteU8(1);
    s.WriteU16(20);
    s.WriteU8(0);
    s.WriteU8(0);
    s.WriteU8(0);
    s.WriteBits(1, 4);
    s.WriteBits(1, 4);
    // Move to the first corner with fill 1 and line 1.
    s.WriteBits(0, 1);
    s.WriteBits(0b01101, 5);
    const unsigned char moveBits = std::max(SignedBits(points[0].first), SignedBits(points[0].second));
    s.WriteBits(moveBits, 5);
    WriteSigned(s, points[0].first, moveBits);
    WriteSigned(s, points[0].second, moveBits);
    s.WriteBits(1, 1);
    s.WriteBits(1, 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto [x0, y0] = points[i];
        const auto [x1, y1] = points[(i + 1) % points.size()];
        s.WriteBits(1, 1); // edge
        if (i % 2 == 0) {
            const long dx = x1 - x0, dy = y1 - y0;
            const unsigned char n = std::max<unsigned char>(2, std::max(SignedBits(dx), SignedBits(dy)));
            s.WriteBits(1, 1); // straight
            s.WriteBits(n - 2, 4);
            s.WriteBits(1, 1); // general line
            WriteSigned(s, dx, n);
            WriteSigned(s, dy, n);
        } else {
            // Through a control point pushed out from the middle of the side.
            const long cx = (x1 - x0) / 2 + (x0 + x1) / 10, cy = (y1 - y0) / 2 + (y0 + y1) / 10;
            const long ax = (x1 - x0) - cx, ay = (y1 - y0) - cy;
            unsigned char n = 2;
            for (long v : {cx, cy, ax, ay})
                n = std::max(n, SignedBits(v));
            s.WriteBits(0, 1); // curved
            s.WriteBits(n - 2, 4);
            WriteSigned(s, cx, n);
            WriteSigned(s, cy, n);
            WriteSigned(s, ax, n);
            WriteSigned(s, ay, n);
        }
    }
    s.WriteBits(0, 6);
    return {SwfTag::DefineShape, Done(s)};
}

Tag Sound(std::uint16_t id)
{
    constexpr std::uint32_t kSamples = 2048;
    CSWFStream s;
    s.WriteU16(id);
    // Uncompressed little-endian (3), 5.5 kHz (0), 16-bit (1), mono (0).
    s.WriteBits(3, 4);
    s.WriteBits(0, 2);
    s.WriteBits(1, 1);
    s.WriteBits(0, 1);
    s.WriteU32(kSamples);
    for (std::uint32_t i = 0; i < kSamples; ++i)
        s.WriteS16(static_cast<std::int16_t>(((i * (id % 13 + 1) * 97) % 20000) - 10000));
    return {SwfTag::DefineSound, Done(s)};
}

Tag Place(std::uint16_t id, std::uint16_t depth, bool replace)
{
    CSWFStream s;
    s.WriteU8(replace ? 0x07 : 0x06); // matrix and character (moving onto the depth)
    s.WriteU16(depth);
    s.WriteU16(id);
    s.WriteBits(0, 1);
    s.WriteBits(0, 1);
    const long x = depth % 4 * 2000, y = depth / 4 * 1800;
    const unsigned char n = std::max(SignedBits(x), SignedBits(y));
    s.WriteBits(n, 5);
    WriteSigned(s, x, n);
    WriteSigned(s, y, n);
    return {SwfTag::PlaceObject2, Done(s)};
}

// Moves depth 1 to a place that changes with the frame.
Tag Move(unsigned frame)
{
    CSWFStream s;
    s.WriteU8(0x05);
    s.WriteU16(1);
    s.WriteBits(0, 1);
    s.WriteBits(0, 1);
    const long x = static_cast<long>(frame * 7 % 4000), y = static_cast<long>(frame * 3 % 3000);
    const unsigned char n = std::max(SignedBits(x), SignedBits(y));
    s.WriteBits(n, 5);
    WriteSigned(s, x, n);
    WriteSigned(s, y, n);
    return {SwfTag::PlaceObject2, Done(s)};
}

Tag Start(std::uint16_t id)
{
    return {SwfTag::StartSound, {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 0x00}};
}

// trace("frame N"); n = N;
Tag FrameScript(unsigned frame)
{
    CSWFStream s;
    const auto push = [&s](std::uint8_t type, const Bytes& value) {
        s.WriteU8(SwfAction::Push);
        s.WriteU16(static_cast<std::uint16_t>(value.size() + 1));
        s.WriteU8(type);
        s.WriteBuf(value.data(), value.size());
    };
    const std::string text = "frame " + std::to_string(frame);
    Bytes string(text.begin(), text.end());
    string.push_back(0);
    push(0, string);
    s.WriteU8(SwfAction::Trace);
    push(0, {'n', 0});
    push(7, {static_cast<std::uint8_t>(frame), static_cast<std::uint8_t>(frame >> 8), static_cast<std::uint8_t>(frame >> 16), 0});
    s.WriteU8(SwfAction::SetVariable);
    s.WriteU8(SwfAction::End);
    return {SwfTag::DoAction, Done(s)};
}

void Append(CSWFStream& s, const Tag& t)
{
    BitWriting::WriteTagRecord(s, t.code, t.body.data(), static_cast<std::uint32_t>(t.body.size()));
}

// A movie's header, with its length and frame count to be filled in by Finish.
CSWFStream Begin()
{
    CSWFStream s;
    s.WriteBuf("FWS", 3);
    s.WriteU8(8);
    s.WriteU32(0);
    WriteRect(s, 0, 11000, 0, 8000);
    s.WriteU16(24 << 8);
    s.WriteU16(0);
    return s;
}

Bytes Finish(CSWFStream& s, unsigned frames)
{
    Append(s, {SwfTag::End, {}});
    Bytes bytes = Done(s);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<std::uint8_t>(bytes.size() >> (8 * i));
    // The frame count sits after the 5-bit-sized stage rectangle and the rate.
    const std::size_t rectBytes = (5 + 4 * (bytes[8] >> 3) + 7) / 8;
    bytes[8 + rectBytes + 2] = static_cast<std::uint8_t>(frames);
    bytes[8 + rectBytes + 3] = static_cast<std::uint8_t>(frames >> 8);
    return bytes;
}

// The movie: every object defined in turn; after each sixteen, a frame that places or
// starts them (`use` gives the tag, or nothing for objects that are only defined).
Bytes Movie(unsigned count, const std::function<Tag(std::uint16_t)>& define,
            const std::function<void(CSWFStream&, std::uint16_t id, std::uint16_t slot, bool again)>& use)
{
    CSWFStream s = Begin();
    Append(s, {SwfTag::SetBackgroundColor, {0xFF, 0xFF, 0xFF}});
    unsigned frames = 0;
    for (unsigned first = 1; first <= count; first += kPerFrame) {
        const unsigned last = std::min(count, first + kPerFrame - 1);
        for (unsigned id = first; id <= last; ++id)
            Append(s, define(static_cast<std::uint16_t>(id)));
        for (unsigned id = first; id <= last; ++id)
            use(s, static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(id - first + 1), first > 1);
        Append(s, {SwfTag::ShowFrame, {}});
        ++frames;
    }
    return Finish(s, frames);
}

// A shape moved on every frame, and a small script on each.
Bytes ScriptMovie(unsigned frames)
{
    CSWFStream s = Begin();
    Append(s, Shape(1));
    for (unsigned f = 0; f < frames; ++f) {
        Append(s, f == 0 ? Place(1, 1, false) : Move(f));
        Append(s, FrameScript(f));
        Append(s, {SwfTag::ShowFrame, {}});
    }
    return Finish(s, frames);
}

} // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: quenby_series bitmaps|jpegs|shapes|sounds|scripts COUNT FOLDER\n"
                              "Writes FOLDER/KIND-COUNT.swf, a movie of COUNT objects of the kind (COUNT 1 to 65000).\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 4) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string kind = argv[1];
    char* end = nullptr;
    const unsigned long count = std::strtoul(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || count == 0 || count > kMaxCount) {
        std::fputs(usage, stderr);
        return 2;
    }
    const auto nothing = [](CSWFStream&, std::uint16_t, std::uint16_t, bool) {};
    const auto place = [](CSWFStream& s, std::uint16_t id, std::uint16_t slot, bool again) {
        Append(s, Place(id, slot, again));
    };
    const auto start = [](CSWFStream& s, std::uint16_t id, std::uint16_t, bool) { Append(s, Start(id)); };
    Bytes movie;
    if (kind == "bitmaps")
        movie = Movie(count, Lossless, nothing);
    else if (kind == "jpegs")
        movie = Movie(count, Jpeg3, nothing);
    else if (kind == "shapes")
        movie = Movie(count, Shape, place);
    else if (kind == "sounds")
        movie = Movie(count, Sound, start);
    else if (kind == "scripts")
        movie = ScriptMovie(count);
    else {
        std::fputs(usage, stderr);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[3], ec);
    const std::string path = (std::filesystem::path(argv[3]) / (kind + "-" + argv[2] + ".swf")).string();
    if (!WriteFileAtomically(path, movie.data(), movie.size())) {
        std::fprintf(stderr, "quenby_series: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
