// Writes the small movies of samples/ that ./run.sh converts: shapes on two frames
// with frame labels and scripts. With --large FRAMES it writes instead one movie of
// that many frames in which eight shapes move every frame (large.swf), for tests
// that need a conversion that takes a while.
// Usage: quenby_samples [--large FRAMES] FOLDER
#include "LowCore/actions/ActionTable.h"
#include "LowCoreBase/base/AtomicFile.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/core/TagTable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bits a signed value needs in a bit field.
unsigned char SignedBits(long v)
{
    unsigned char n = 1;
    while (v < -(1L << (n - 1)) || v >= (1L << (n - 1)))
        ++n;
    return n;
}

Bytes Done(CSWFStream& s)
{
    s.FlushBits();
    return Bytes(s.GetData(), s.GetData() + s.GetSize());
}

void WriteSigned(CSWFStream& s, long v, unsigned char n)
{
    s.WriteBits(static_cast<unsigned long>(v) & ((1UL << n) - 1), n);
}

void WriteRect(CSWFStream& s, long xmin, long xmax, long ymin, long ymax)
{
    unsigned char n = 1;
    for (long v : {xmin, xmax, ymin, ymax})
        n = std::max(n, SignedBits(v));
    s.WriteBits(n, 5);
    for (long v : {xmin, xmax, ymin, ymax})
        WriteSigned(s, v, n);
    s.FlushBits();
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
    long xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (auto [x, y] : points) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    WriteRect(s, xmin - 10, xmax + 10, ymin - 10, ymax + 10);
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

Bytes Movie(const std::vector<Tag>& tags, std::uint16_t frames)
{
    CSWFStream s;
    s.WriteBuf("FWS", 3);
    s.WriteU8(6);
    s.WriteU32(0); // the length, filled in below
    WriteRect(s, 0, 11000, 0, 8000);
    s.WriteU16(12 << 8); // 12 frames a second
    s.WriteU16(frames);
    for (const Tag& t : tags) {
        const auto size = static_cast<std::uint32_t>(t.body.size());
        if (size < 63) {
            s.WriteU16(static_cast<std::uint16_t>(t.code << 6 | size));
        } else {
            s.WriteU16(static_cast<std::uint16_t>(t.code << 6 | 63));
            s.WriteU32(size);
        }
        if (size)
            s.WriteBuf(t.body.data(), size);
    }
    s.WriteU16(0); // End
    Bytes bytes = Done(s);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<std::uint8_t>(bytes.size() >> (8 * i));
    return bytes;
}

} // namespace

// Eight shapes placed on the first frame and moved on every frame.
std::vector<Tag> LargeMovie(unsigned frames)
{
    std::vector<Tag> tags = {
        Polygon(1, {{0, 0}, {2000, 0}, {2000, 1200}, {0, 1200}}, 0xD03030, 0x000000),
        Polygon(2, {{0, 0}, {1600, 0}, {800, -1400}}, 0x3050C0, 0x102040),
    };
    constexpr std::uint16_t kDepths = 8;
    for (std::uint16_t d = 1; d <= kDepths; ++d)
        tags.push_back(Place(static_cast<std::uint16_t>(1 + d % 2), d, d * 100, d * 100));
    for (unsigned f = 0; f < frames; ++f) {
        for (std::uint16_t d = 1; d <= kDepths; ++d)
            tags.push_back(Place(0, d, static_cast<long>((f * 7 + d * 13) % 4000), static_cast<long>((f * 3 + d * 29) % 3000)));
        tags.push_back({SwfTag::ShowFrame, {}});
    }
    return tags;
}

int main(int argc, char** argv)
{
    const char* const usage = "usage: quenby_samples [--large FRAMES] FOLDER\n"
                              "Writes the sample movies (with --large, one of FRAMES frames) into FOLDER.\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    const bool large = argc == 4 && std::string(argv[1]) == "--large";
    // A folder name is never taken for an option it looks like.
    if ((argc != 2 && !large) || (argc == 2 && argv[1][0] == '-')) {
        std::fputs(usage, stderr);
        return 2;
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
    const std::filesystem::path folder = argv[argc - 1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const unsigned frames = large ? static_cast<unsigned>(std::min(std::atol(argv[2]), 65535L)) : 2;
    const Bytes movie = large ? Movie(LargeMovie(frames), static_cast<std::uint16_t>(frames)) : Movie(tags, 2);
    const std::string path = (folder / (large ? "large.swf" : "shapes.swf")).string();
    if (!WriteFileAtomically(path, movie.data(), movie.size())) {
        std::fprintf(stderr, "quenby_samples: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
