/*
 * Checks the PNG decoder and encoder against outside tools. ffmpeg writes one PNG per pixel format
 * from a single RGBA picture and reads every PNG back as BGRA bytes. The decoder's 32-bit output
 * must match those bytes within a per-format tolerance. The encoder's palette, RGB and RGBA files
 * must pass pngcheck, read the same in ffmpeg and decode back unchanged. Broken, cut or oversized
 * input must throw imaging::Error. A test returns early, doing nothing, when RequireTool reports a
 * tool as absent.
 */
#include "platform/imaging/Error.h"
#include "platform/imaging/Png.h"

#include "testing/helpers/RasterImage.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>

using namespace testing_support;

namespace {

// ffmpeg makes one PNG of each pixel format from an RGBA picture, in one run:
// dir/<format>.png.
void FfmpegPngs(const TempDir& dir, const RasterImage& rgba, const std::vector<std::string>& formats)
{
    // rawvideo has no header, so ffmpeg learns the size only from -s, for example "37x23".
    const auto raw = dir / "in.rgba";
    WriteBytes(raw, rgba.pixels);
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s",
                                     std::to_string(rgba.width) + "x" + std::to_string(rgba.height), "-i", raw.string()};
    // Every format adds its own -pix_fmt and output path after the single input, so one ffmpeg
    // process converts the same input into every requested file.
    for (const std::string& format : formats)
        argv.insert(argv.end(), {"-pix_fmt", format, (dir / (format + ".png")).string()});
    const auto r = RunCommand(argv);
    // EXPECT rather than ASSERT lets the caller go on, and an output that was not made then shows
    // up as an empty file in the caller's own checks.
    EXPECT_EQ(r.status, 0) << r.err;
}

// ffmpeg's reading of PNG files as B, G, R, A bytes, in one run: dir/<name>.bgra.
void FfmpegBgra(const TempDir& dir, const std::vector<std::string>& names)
{
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
    // All inputs come first; ffmpeg numbers them in that order, so "-map i" below ties the i-th
    // output to the i-th input.
    for (const std::string& name : names)
        argv.insert(argv.end(), {"-i", (dir / (name + ".png")).string()});
    for (std::size_t i = 0; i < names.size(); ++i)
        argv.insert(argv.end(), {"-map", std::to_string(i), "-f", "rawvideo", "-pix_fmt", "bgra",
                                 (dir / (names[i] + ".bgra")).string()});
    const auto r = RunCommand(argv);
    EXPECT_EQ(r.status, 0) << r.err;
}

// Joins GetBytesPerLine bytes from each row, top to bottom, into one buffer laid out like ffmpeg's
// rawvideo output.
std::vector<std::uint8_t> AllPixels(const imaging::Bitmap& b)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = 0; y < b.GetHeight(); ++y)
        out.insert(out.end(), b.GetLine(y), b.GetLine(y) + b.GetBytesPerLine());
    return out;
}

int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    // A length mismatch starts at 256, above any byte difference (at most 255), so differing sizes
    // fail every tolerance; {10,20} against {12,19} gives 2.
    int worst = a.size() == b.size() ? 0 : 256;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// The PNG with a chunk inserted after the palette chunk.
std::vector<std::uint8_t> WithChunkAfterPalette(const std::vector<std::uint8_t>& png, const char* type,
                                                const std::vector<std::uint8_t>& body)
{
    const std::string text(png.begin(), png.end());
    // The first "PLTE" in the bytes is taken as the chunk type; the four bytes before it must
    // exist and hold its length.
    const std::size_t plte = text.find("PLTE");
    // An empty result makes the caller's later non-empty check fail instead of splicing into a
    // file without a palette.
    if (plte == std::string::npos)
        return {};
    // A chunk's length is stored big-endian in the four bytes just before its type.
    const std::size_t length = std::size_t(png[plte - 4]) << 24 | png[plte - 3] << 16 | png[plte - 2] << 8 | png[plte - 1];
    // Type, data and CRC follow the length, so this is the first byte of the next chunk: a
    // 768-byte palette whose type sits at offset 37 gives 37 + 4 + 768 + 4 = 813.
    const std::size_t after = plte + 4 + length + 4;
    std::vector<std::uint8_t> chunk = {std::uint8_t(body.size() >> 24), std::uint8_t(body.size() >> 16),
                                       std::uint8_t(body.size() >> 8), std::uint8_t(body.size())};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    // A PNG chunk's CRC covers its type and data but not its length, hence the start at offset 4
    // and the span of body size plus 4.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(body.size() + 4));
    // The CRC is stored big-endian: i = 0 takes bits 24 to 31.
    for (int i = 0; i < 4; ++i)
        chunk.push_back(static_cast<std::uint8_t>(crc >> (24 - 8 * i)));
    std::vector<std::uint8_t> out(png.begin(), png.begin() + static_cast<long>(after));
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + static_cast<long>(after), png.end());
    return out;
}

// An RGBA picture with every kind of alpha: opaque, clear and in between.
RasterImage RgbaPicture(std::uint32_t width, std::uint32_t height)
{
    RasterImage picture = TestPicture(width, height, 4, 7);
    // i visits only the alpha byte of each 4-byte pixel; pixels whose index i/4 is a multiple of 3
    // (0, 3, 6, …) are made opaque, and the rest keep TestPicture's alpha.
    for (std::size_t i = 3; i < picture.pixels.size(); i += 4)
        picture.pixels[i] = (i / 4) % 3 == 0 ? 255 : picture.pixels[i];
    return picture;
}

} // namespace

TEST(PngDecode, AgreesWithFfmpegForEveryColourType)
{
    if (!RequireTool("ffmpeg", "ffmpeg"))
        return;
    TempDir dir;
    const RasterImage picture = RgbaPicture(37, 23);
    struct Case {
        const char* format;
        // Depth from a plain DecodePng call: 8 for palette, 8-bit grey and 1-bit formats, 32 for
        // everything else.
        int naturalBits;    // depth our decoder keeps without being asked for 32 bits
        bool alpha;
        // Sample 0x12AB (4779): ffmpeg rounds 4779/257 ≈ 18.6 up to 19, while the high byte is 18,
        // so they differ by 1.
        int tolerance;      // 16-bit samples: ffmpeg rounds to 8 bits, libpng keeps the high byte
    };
    const Case cases[] = {
        {"rgb24", 32, false, 0}, {"rgba", 32, true, 0},   {"pal8", 8, false, 0},     {"gray", 8, false, 0},
        {"ya8", 32, true, 0},    {"monob", 8, false, 0},  {"rgb48be", 32, false, 1}, {"rgba64be", 32, true, 1},
        {"gray16be", 32, false, 1}, {"pal8+tRNS", 8, true, 0},
    };
    std::vector<std::string> names;
    for (const Case& c : cases)
        names.push_back(c.format);
    // The last case is not an ffmpeg format, so it is dropped before the ffmpeg run and added back
    // once its file has been built here.
    names.pop_back();
    FfmpegPngs(dir, picture, names);
    // A palette whose first entries are see-through to varying degrees.
    std::vector<std::uint8_t> alphas;
    // Alphas 0, 6, …, 234 for palette entries 0 to 39; entries without a tRNS value count as
    // opaque in PNG.
    for (int i = 0; i < 40; ++i)
        alphas.push_back(static_cast<std::uint8_t>(i * 6));
    // tRNS has to come after PLTE and before the image data, which is why the chunk is spliced in
    // right after the palette.
    WriteBytes(dir / "pal8+tRNS.png", WithChunkAfterPalette(ReadBytes(dir / "pal8.png"), "tRNS", alphas));
    names.push_back("pal8+tRNS");
    // A single run reads all ten files, including the one built here.
    FfmpegBgra(dir, names);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string format = c.format;
        const auto png = ReadBytes(dir / (format + ".png"));
        ASSERT_FALSE(png.empty());
        const auto expected = ReadBytes(dir / (format + ".bgra"));
        ASSERT_FALSE(expected.empty());

        // Without the third argument the decoder keeps palette and low-depth grey images at 8 bits
        // per pixel.
        const auto natural = imaging::DecodePng(png.data(), png.size());
        EXPECT_EQ(natural->GetWidth(), 37u);
        EXPECT_EQ(natural->GetHeight(), 23u);
        EXPECT_EQ(natural->GetBitsPerPixel(), c.naturalBits);
        EXPECT_EQ(natural->HasAlpha(), c.alpha);

        const auto wide = imaging::DecodePng(png.data(), png.size(), true);
        EXPECT_EQ(wide->GetBitsPerPixel(), 32);
        // Only the 32-bit form is compared with ffmpeg, and only the 16-bit cases get a tolerance
        // of 1.
        EXPECT_LE(MaxDifference(AllPixels(*wide), expected), c.tolerance);
        // The 8-bit form holds the same picture through its palette.
        EXPECT_EQ(AllPixels(natural->ToBgra32()), AllPixels(*wide));
    }
}

TEST(PngEncode, WritesPaletteRgbAndRgbaThatCheckAndReadBack)
{
    if (!RequireTool("pngcheck", "pngcheck") || !RequireTool("ffmpeg", "ffmpeg"))
        return;
    TempDir dir;
    const RasterImage rgba = RgbaPicture(19, 11);

    imaging::Bitmap withAlpha;
    // The 19×11 size has to match the RGBA picture, because the loop below indexes it as y*19 + x.
    ASSERT_TRUE(withAlpha.Create(19, 11, 32, true));
    for (std::uint32_t y = 0; y < 11; ++y)
        for (std::uint32_t x = 0; x < 19; ++x) {
            const std::uint8_t* p = &rgba.pixels[(std::size_t(y) * 19 + x) * 4];
            // SetPixel takes 0xAARRGGBB here: alpha from byte 3 goes in the top byte, then red,
            // green and blue from bytes 0 to 2.
            withAlpha.SetPixel(x, y, std::uint32_t(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2]);
        }
    // The copy has its alpha flag cleared and every pixel forced opaque, so the RGB encoding drops
    // nothing and decoding gives back equal bytes.
    imaging::Bitmap opaque = withAlpha;
    opaque.SetHasAlpha(false);
    for (std::uint32_t y = 0; y < 11; ++y)
        for (std::uint32_t x = 0; x < 19; ++x)
            opaque.SetPixel(x, y, opaque.GetPixel(x, y) | 0xFF000000u);
    imaging::Bitmap indexed;
    ASSERT_TRUE(indexed.Create(19, 11, 8));
    // Red is i, so all 256 entries differ; i*7 wraps through the uint8_t cast.
    for (std::size_t i = 0; i < imaging::Bitmap::kPaletteSize; ++i)
        indexed.SetPaletteEntry(i, imaging::PaletteEntry{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 255});
    for (std::uint32_t y = 0; y < 11; ++y)
        for (std::uint32_t x = 0; x < 19; ++x)
            indexed.SetPixel(x, y, (x * 13 + y * 29) & 0xFF);

    struct Case {
        const char* name;
        const imaging::Bitmap* bitmap;
        int colourType;   // of the IHDR chunk
    };
    // These are the PNG colour types: 3 indexed, 2 truecolour, 6 truecolour with alpha.
    const Case cases[] = {{"palette", &indexed, 3}, {"rgb", &opaque, 2}, {"rgba", &withAlpha, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto png = imaging::EncodePng(*c.bitmap);
        // Offsets: an 8-byte signature, then IHDR's length and type, width at 16, height at 20,
        // bit depth at 24 and colour type at 25. The IHDR chunk with its CRC ends at 33.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png[24], 8);   // bit depth
        EXPECT_EQ(png[25], c.colourType);
        const auto path = dir / (std::string(c.name) + ".png");
        WriteBytes(path, png);
        const auto check = RunCommand({"pngcheck", path.string()});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        FfmpegBgra(dir, {c.name});
        EXPECT_EQ(ReadBytes(dir / (std::string(c.name) + ".bgra")), AllPixels(c.bitmap->ToBgra32()));
        const auto back = imaging::DecodePng(png.data(), png.size());
        // Decoding must give back the same depth and the same bytes, so every case is a lossless
        // round trip.
        EXPECT_EQ(back->GetBitsPerPixel(), c.bitmap->GetBitsPerPixel());
        EXPECT_EQ(AllPixels(*back), AllPixels(*c.bitmap));
    }
    // A palette PNG has 256 entries and no transparency chunk.
    const auto palettePng = imaging::EncodePng(indexed);
    const std::string text(palettePng.begin(), palettePng.end());
    const auto plte = text.find("PLTE");
    ASSERT_NE(plte, std::string::npos);
    // Only the low two length bytes are read; 768 is 256 entries × 3 bytes.
    EXPECT_EQ(palettePng[plte - 2] << 8 | palettePng[plte - 1], 768);
    // Every entry is opaque, so no alpha chunk is needed.
    EXPECT_EQ(text.find("tRNS"), std::string::npos);

    // A short palette with translucent entries lists only its colours, and their
    // alpha up to the last translucent one.
    imaging::Bitmap shortPalette;
    ASSERT_TRUE(shortPalette.Create(19, 11, 8, true));
    const imaging::PaletteEntry entries[] = {{10, 20, 30, 0}, {200, 100, 50, 128}, {1, 2, 3, 255}, {90, 80, 70, 255}};
    for (std::size_t i = 0; i < 4; ++i)
        shortPalette.SetPaletteEntry(i, entries[i]);
    for (std::uint32_t y = 0; y < 11; ++y)
        for (std::uint32_t x = 0; x < 19; ++x)
            shortPalette.SetPixel(x, y, (x + y) % 4);
    // With a count of 4, PLTE is expected to be 4 × 3 = 12 bytes long.
    const auto shortPng = imaging::EncodePng(shortPalette, 4);
    const std::string shortText(shortPng.begin(), shortPng.end());
    const auto shortPlte = shortText.find("PLTE");
    const auto trns = shortText.find("tRNS");
    ASSERT_NE(shortPlte, std::string::npos);
    ASSERT_NE(trns, std::string::npos);
    EXPECT_EQ(shortPng[shortPlte - 1], 12);
    // Only entries 0 (alpha 0) and 1 (alpha 128) are translucent; the opaque entries 2 and 3 come
    // after them and are left out, so the length is 2.
    EXPECT_EQ(shortPng[trns - 1], 2);
    // trns + 4 skips the type name, so these are the first two alpha bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(shortPng.begin() + long(trns) + 4, shortPng.begin() + long(trns) + 6),
              (std::vector<std::uint8_t>{0, 128}));
    WriteBytes(dir / "short.png", shortPng);
    const auto shortCheck = RunCommand({"pngcheck", (dir / "short.png").string()});
    EXPECT_EQ(shortCheck.status, 0) << shortCheck.out << shortCheck.err;
    FfmpegBgra(dir, {"short"});
    EXPECT_EQ(ReadBytes(dir / "short.bgra"), AllPixels(shortPalette.ToBgra32()));
    // A palette count of 0 must be refused.
    EXPECT_THROW(imaging::EncodePng(shortPalette, 0), imaging::Error);

    // A default-built Bitmap has nothing to encode and must throw.
    EXPECT_THROW(imaging::EncodePng(imaging::Bitmap()), imaging::Error);
}

TEST(PngDecode, BadDataThrows)
{
    imaging::Bitmap b;
    ASSERT_TRUE(b.Create(64, 64, 32));
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            b.SetPixel(x, y, x * 0x10307 + y * 0x3011);
    const auto good = imaging::EncodePng(b);

    // Writes width to bytes 16–19 and height to 20–23, big-endian, then recomputes the CRC over
    // type and data (4 + 13 = 17 bytes from offset 12) into bytes 29–32.
    auto withSize = [&](std::uint32_t width, std::uint32_t height) {
        auto png = good;
        for (int i = 0; i < 4; ++i) {
            png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
            png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
        }
        const uLong crc = crc32(0, png.data() + 12, 17);
        for (int i = 0; i < 4; ++i)
            png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        return png;
    };
    auto corrupted = good;
    // Byte 40 lies in the chunk after IHDR (its header starts at 33), so that chunk's stored CRC
    // no longer matches.
    corrupted[40] ^= 0x55;

    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"not a PNG", std::vector<std::uint8_t>(100, 'x')},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"damaged chunk", corrupted},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(imaging::DecodePng(bytes.data(), bytes.size()), imaging::Error);
    }
    // A header over the pixel cap is refused before anything is allocated. The patch
    // keeps the chunk's checksum right, so it is the size that is refused.
    EXPECT_EQ(withSize(64, 64), good);
    // 9000 × 9000 is 81 million pixels, which must be refused with a message containing "too
    // large".
    const auto huge = withSize(9000, 9000);
    try {
        imaging::DecodePng(huge.data(), huge.size());
        ADD_FAILURE() << "a picture over the cap was decoded";
    } catch (const imaging::Error& e) {
        EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
}
