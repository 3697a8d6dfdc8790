/*
 * Tests image extraction by building movies from tag records and extracting their images.
 * Extraction with code 2 writes .jpg, .png and .gif files, and code 1 writes .fla documents, as
 * the paths the tests read back show. The tests then check the file names, the exact bytes of data
 * kept as stored, and the warnings a RecordingInterface collects. JudgeImages and outside readers
 * check the pixels. The helpers at the top build the raw pixel data for lossless tags and split a
 * JPEG into its tables and its image.
 */
#include "testing/helpers/RasterImage.h"
#include "vexa/tests/ExtractSupport.h"
#include "vexa/tests/ImageJudge.h"
#include "vexa/tests/MovieBuilder.h"

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Png.h"

#include <gtest/gtest.h>

using namespace movie_builder;
using testing_support::TempDir;
using vexa::tree::resource_kind;

namespace {

// Byte i is start + i * step, cut to 8 bits, so the values wrap. For example, Sequence(9, 10, 30)
// gives 10, 40, 70 … 250, and Sequence(6, 1, 40) gives 1, 41, 81, 121, 161, 201.
Bytes Sequence(std::size_t n, std::uint8_t start, std::uint8_t step)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(start + i * step);
    return out;
}

// A colour-mapped bitmap: the table, then rows padded to 32 bits.
Bytes Indexed(const Bytes& table, std::uint16_t width, std::uint16_t height, std::uint8_t colours)
{
    Bytes raw = table;
    // Rounds the width up to a multiple of 4: width 5 gives a stride of 8 (three 0xEE padding
    // bytes per row), and width 3 gives 4. Pixel (x, y) holds index (x + y) % colours, so every
    // index below colours is used once the picture is wide enough.
    const std::size_t stride = (width + 3u) & ~3u;
    for (std::uint16_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < stride; ++x)
            raw.push_back(static_cast<std::uint8_t>(x < width ? (x + y) % colours : 0xEE));
    return raw;
}

// 15-bit rows, big-endian pixels, padded to 32 bits.
Bytes Rgb15(std::uint16_t width, std::uint16_t height)
{
    Bytes raw;
    // Two bytes per pixel, rounded up to 4: width 3 gives 6 → 8, width 4 gives 8 with no padding,
    // and width 5 gives 10 → 12. The three 15-bit tags use these widths so that both padded and
    // unpadded rows are read.
    const std::size_t stride = (width * 2u + 3u) & ~3u;
    for (std::uint16_t y = 0; y < height; ++y) {
        for (std::uint16_t x = 0; x < width; ++x) {
            // Red sits in bits 10–14, green in bits 5–9 and blue in bits 0–4, and the top bit is
            // 0. Each channel is masked to 5 bits so that it cannot spill into its neighbour.
            const unsigned v = ((x * 7u) & 31) << 10 | ((y * 5u + x) & 31) << 5 | ((x + 16u) & 31);
            raw.push_back(static_cast<std::uint8_t>(v >> 8));
            raw.push_back(static_cast<std::uint8_t>(v));
        }
        // Pads the row with 0xEE, so a reader that does not skip padding gets visibly wrong
        // pixels.
        raw.resize(raw.size() + stride - width * 2u, 0xEE);
    }
    return raw;
}

// Premultiplied ARGB, alpha 0 to 255 across the picture.
Bytes Argb(std::uint16_t width, std::uint16_t height)
{
    Bytes raw;
    for (unsigned i = 0; i < unsigned(width) * height; ++i) {
        // Each colour channel is premultiplied with rounding: with a = 37, red is (200 * 37 + 127)
        // / 255 = 29. A pixel with alpha 0 therefore has all colour bytes 0.
        const unsigned a = (i * 37) & 255;
        raw.push_back(static_cast<std::uint8_t>(a));
        for (unsigned c : {200u, 90u, 17u})
            raw.push_back(static_cast<std::uint8_t>((c * a + 127) / 255));
    }
    return raw;
}

// A JPEG split into its tables (SOI, DQT, DHT, EOI) and the rest (SOI, frame, scan).
std::pair<Bytes, Bytes> SplitTables(const Bytes& jpeg)
{
    Bytes tables = {0xFF, 0xD8};
    Bytes image = {0xFF, 0xD8};
    std::size_t p = 2;
    // Each segment is 0xFF, a code, and a big-endian length that counts its own two bytes. The
    // loop stops at the scan (0xDA), at a byte that is not 0xFF, or when fewer than four bytes are
    // left, and everything from there on goes to the image. The JPEG is taken to start with SOI,
    // since its first two bytes are skipped unchecked.
    while (p + 4 <= jpeg.size() && jpeg[p] == 0xFF && jpeg[p + 1] != 0xDA) {
        const std::size_t length = std::size_t(jpeg[p + 2]) << 8 | jpeg[p + 3];
        // Quantisation (0xDB) and Huffman (0xC4) tables go to the tables stream; the frame header
        // and any other segments stay with the image.
        Bytes& to = jpeg[p + 1] == 0xDB || jpeg[p + 1] == 0xC4 ? tables : image;
        to.insert(to.end(), jpeg.begin() + long(p), jpeg.begin() + long(p + 2 + length));
        p += 2 + length;
    }
    image.insert(image.end(), jpeg.begin() + long(p), jpeg.end());
    tables.insert(tables.end(), {0xFF, 0xD9});
    return {tables, image};
}

} // namespace

TEST(ImageExport, EveryBitmapKindAgreesWithAnIndependentDecoder)
{
    TempDir dir;
    // The JPEG3 alpha data below is sized to these pictures: 37 * 21 bytes for tag 5 and 16 * 9
    // bytes for tag 6.
    const auto picture = testing_support::TestPicture(37, 21, 3, 7);
    const Bytes jpeg = testing_support::Cjpeg(picture);
    const Bytes grey = testing_support::Cjpeg(testing_support::TestPicture(16, 9, 1, 3));
    ASSERT_FALSE(jpeg.empty());
    const auto [tables, body] = SplitTables(jpeg);
    // An end marker and a start marker come before the JPEG's own start. Image 3 is expected as a
    // .jpg that passes jpeginfo, but it is not compared byte for byte, unlike Image 2.
    Bytes withBadHeader = {0xFF, 0xD9, 0xFF, 0xD8};
    withBadHeader.insert(withBadHeader.end(), jpeg.begin(), jpeg.end());

    imaging::Bitmap small;
    small.Create(3, 2, 32, true);
    small.SetPixel(0, 0, 0x80FF0000);
    // This PNG goes into a JPEG2 tag (id 4), and the extraction must give it back byte for byte as
    // Image 4.png.
    const std::vector<std::uint8_t> png = imaging::EncodePng(small);
    // The smallest GIF: one transparent pixel.
    const Bytes gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
                       0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                       0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

    const std::vector<TagRecord> tags = {
        jpeg_tables(tables),
        define_bits(1, body),
        jpeg2(2, jpeg),
        jpeg2(3, withBadHeader),
        jpeg2(4, Bytes(png.begin(), png.end())),
        jpeg3(7, gif, Bytes(1, 0)),   // the alpha of a GIF is its own
        jpeg3(5, jpeg, Sequence(37 * 21, 0, 3)),
        jpeg3(6, grey, Sequence(16 * 9, 250, 1)),
        lossless(1, 10, 3, 5, 3, Indexed(Sequence(9, 10, 30), 5, 3, 3), 2),
        lossless(2, 11, 3, 3, 2, Indexed({10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}, 3, 2, 3), 2),
        lossless(1, 12, 3, 4, 2, Indexed(Sequence(6, 1, 40), 4, 2, 5), 1),   // pixels point past the table
        lossless(1, 13, 4, 3, 2, Rgb15(3, 2)),
        lossless(1, 14, 4, 4, 3, Rgb15(4, 3)),
        lossless(1, 15, 4, 5, 2, Rgb15(5, 2)),
        lossless(1, 16, 5, 3, 2, Sequence(3 * 2 * 4, 5, 11)),
        lossless(2, 17, 5, 7, 5, Argb(7, 5)),
        show_frame(),
    };
    // The movie is also written to disk, because JudgeImages gives its path to the Python judge,
    // which reads the bitmap data from the movie itself.
    const Bytes bytes = movie(tags);
    const auto movieFile = dir / "movie.swf";
    testing_support::WriteBytes(movieFile, bytes);
    RecordingInterface log;
    ASSERT_TRUE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir / "out", log));
    EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
    // JPEGs stay JPEG files, PNG data stays as stored, and what has alpha is PNG.
    EXPECT_EQ(FilesBelow(dir / "out"),
              (std::vector<std::string>{"Images/Image 1.jpg", "Images/Image 10.png", "Images/Image 11.png",
                                        "Images/Image 12.png", "Images/Image 13.png", "Images/Image 14.png",
                                        "Images/Image 15.png", "Images/Image 16.png", "Images/Image 17.png",
                                        "Images/Image 2.jpg", "Images/Image 3.jpg", "Images/Image 4.png",
                                        "Images/Image 5.png", "Images/Image 6.png", "Images/Image 7.gif"}));
    // The kept formats are compared byte for byte: the JPEG2 JPEG, the PNG and the GIF.
    EXPECT_EQ(testing_support::ReadBytes(dir / "out/Images/Image 2.jpg"), jpeg);
    EXPECT_EQ(testing_support::ReadBytes(dir / "out/Images/Image 4.png"), Bytes(png.begin(), png.end()));
    EXPECT_EQ(testing_support::ReadBytes(dir / "out/Images/Image 7.gif"), gif);
    JudgeImages(movieFile, dir / "out");

    // The colour-mapped PNGs list only their colours: 3 entries, the second one of
    // them translucent and the first fully transparent.
    const Bytes palette = testing_support::ReadBytes(dir / "out/Images/Image 11.png");
    const std::string text(palette.begin(), palette.end());
    // In a PNG, a chunk's type follows its 4-byte big-endian length, so the byte just before
    // "PLTE" is the low byte of that length.
    const auto plte = text.find("PLTE");
    const auto trns = text.find("tRNS");
    ASSERT_NE(plte, std::string::npos);
    ASSERT_NE(trns, std::string::npos);
    // A length of 9 is three 3-byte entries. The table held three 4-byte RGBA entries, and the
    // palette keeps only the colours the pixels use.
    EXPECT_EQ(palette[plte - 1], 9);
    // Skipping the 4-byte chunk type reaches the tRNS data. Its first two alpha values, 0 and 128,
    // are the fourth bytes of the first two table entries.
    EXPECT_EQ(Bytes(palette.begin() + long(trns) + 4, palette.begin() + long(trns) + 6), (Bytes{0, 128}));
    const Bytes pastTable = testing_support::ReadBytes(dir / "out/Images/Image 12.png");
    // The pixels use indices 0 to 4 ((x + y) % 5), but the table has only 6 bytes. The palette
    // still gets five 3-byte entries, a length of 15, so no index points outside it.
    EXPECT_EQ(pastTable[std::string(pastTable.begin(), pastTable.end()).find("PLTE") - 1], 15);
}

// A lossless bitmap whose zlib body lacks only its check is one the player draws: its
// PNG holds every pixel (judged by the independent readers), and the job says nothing
// vouches for them. One whose check is wrong is still refused.
TEST(ImageExport, ABitmapWithoutItsCheckIsWrittenAndSaidSo)
{
    TempDir dir;
    const auto unchecked = [](std::uint16_t code, std::uint16_t id, std::uint8_t format, std::uint16_t width,
                              std::uint16_t height, int table, const Bytes& raw) {
        BitWriter body;
        // Fields in tag order: id, format, width, height, then the colour-table byte when table is
        // 0 or more (the ARGB tag passes -1 to leave it out), then the zlib data without its
        // check.
        body.u16(id).u8(format).u16(width).u16(height);
        if (table >= 0)
            body.u8(static_cast<std::uint8_t>(table));
        return TagRecord{code, body.bytes(zlib_without_check(raw)).done()};
    };
    const TagRecord mapped = unchecked(20, 1, 3, 5, 3, 2, Indexed(Sequence(9, 10, 30), 5, 3, 3));
    const TagRecord argb = unchecked(36, 2, 5, 7, 5, -1, Argb(7, 5));
    const Bytes bytes = movie({mapped, argb, show_frame()});
    const auto movieFile = dir / "movie.swf";
    testing_support::WriteBytes(movieFile, bytes);
    RecordingInterface log;
    ASSERT_TRUE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir / "out", log));
    EXPECT_EQ(FilesBelow(dir / "out"), (std::vector<std::string>{"Images/Image 1.png", "Images/Image 2.png"}));
    const std::string unvouched =
        ": the pixel data lacks its zlib check; its pixels are written as they inflate, unchecked.";
    EXPECT_EQ(log.warnings, (std::vector<std::string>{"Images/Image 1" + unvouched, "Images/Image 2" + unvouched}));
    JudgeImages(movieFile, dir / "out");

    // A third bitmap (id 3, format 5, 2×2) whose zlib check is present but wrong. It is counted in
    // "1 of 3 resources" and not written, while the first two are still written with their
    // warnings.
    const TagRecord wrong = {36, BitWriter().u16(3).u8(5).u16(2).u16(2).bytes(zlib_failing_check(Argb(2, 2))).done()};
    RecordingInterface withWrong;
    // A fresh output folder and log, so this run's files and warnings stay separate from the first
    // run's.
    ASSERT_TRUE(Extract(movie({mapped, argb, wrong, show_frame()}), Codes({{resource_kind::images, 2}}), dir / "out2",
                        withWrong));
    EXPECT_EQ(withWrong.warnings,
              (std::vector<std::string>{"Images/Image 1" + unvouched, "Images/Image 2" + unvouched,
                                        "Images/Image 3 was not written: the pixel data fails its zlib check.",
                                        "1 of 3 resources was not written."}));
}

TEST(ImageExport, JpegDataThatCannotBeUsedIsReported)
{
    TempDir dir;
    const Bytes jpeg = testing_support::Cjpeg(testing_support::TestPicture(8, 8, 3, 1));
    const auto [tables, body] = SplitTables(jpeg);
    RecordingInterface log;
    const Bytes bytes = movie({
        define_bits(1, body),                            // no JPEGTables in the movie
        jpeg2(2, Bytes{0xFF, 0xD8, 0xFF, 0xD9}),         // no picture
        jpeg3(3, jpeg, Bytes(10, 255)),                  // alpha shorter than the picture
        jpeg3(4, jpeg, {}),                              // no alpha at all: a plain JPEG
        show_frame(),
    });
    // Tags 1 and 2 are expected to be refused and tag 3 to be written without its alpha. Tag 4's
    // empty alpha makes it a plain JPEG, with no warning.
    ASSERT_TRUE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir.Path(), log));
    EXPECT_EQ(FilesBelow(dir.Path()), (std::vector<std::string>{"Images/Image 3.jpg", "Images/Image 4.jpg"}));
    ASSERT_EQ(log.warnings.size(), 4u);
    // rfind with position 0 only matches at the start, so these two checks compare prefixes and
    // leave the rest of each message free.
    EXPECT_EQ(log.warnings[0].rfind("Images/Image 1 was not written: the movie has no JPEG tables", 0), 0u)
        << log.warnings[0];
    EXPECT_EQ(log.warnings[1].rfind("Images/Image 2 was not written: ", 0), 0u) << log.warnings[1];
    EXPECT_EQ(log.warnings[2], "Images/Image 3: the alpha data is shorter than the picture; the picture is written "
                               "without it, as players show it.");
    EXPECT_EQ(log.warnings[3], "2 of 4 resources were not written.");
}

// A JPEG with alpha data shorter than its picture is shown whole and opaque: it is
// written as its JPEG, which decodes to the picture, with a warning. Alpha data of the
// picture's size makes a PNG with alpha.
TEST(ImageExport, AlphaShorterThanThePictureLeavesThePictureOpaque)
{
    TempDir dir;
    const auto picture = testing_support::TestPicture(12, 10, 3, 5);
    const Bytes jpeg = testing_support::Cjpeg(picture);
    RecordingInterface log;
    // The picture is 12 × 10 = 120 pixels, so 119 bytes of alpha are one short (JPEG kept,
    // warning) and 120 are enough (PNG with alpha).
    const Bytes bytes = movie({
        jpeg3(1, jpeg, Sequence(119, 0, 2)),
        jpeg3(2, jpeg, Sequence(120, 0, 2)),
        show_frame(),
    });
    ASSERT_TRUE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir.Path(), log));
    EXPECT_EQ(FilesBelow(dir.Path()), (std::vector<std::string>{"Images/Image 1.jpg", "Images/Image 2.png"}));
    EXPECT_EQ(log.warnings, (std::vector<std::string>{"Images/Image 1: the alpha data is shorter than the picture; the "
                                                      "picture is written without it, as players show it."}));
    const Bytes written = testing_support::ReadBytes(dir / "Images/Image 1.jpg");
    EXPECT_EQ(written, jpeg);
    const auto decoded = testing_support::Djpeg(written);
    EXPECT_EQ(decoded.width, 12u);
    EXPECT_EQ(decoded.height, 10u);
    // Besides comparing bytes, the written file must decode to the same pixels as the input JPEG.
    EXPECT_EQ(decoded.pixels, testing_support::Djpeg(jpeg).pixels);
}

// 15-bit channels widen by repeating their top bits (16 becomes 132, 31 full
// intensity), and the extraction's PNG, read by PIL, and the conversion's document,
// read by fla_media.py, hold the same colours.
TEST(ImageExport, FifteenBitColoursWidenAsTheConversionWidensThem)
{
    // Red 0, 1, 16, 30, 31; green 31 less; blue half of red.
    const unsigned channels[] = {0, 1, 16, 30, 31};
    const std::string joined = "00ff00ff 08f700ff 847b42ff f7087bff ff007bff";
    Bytes raw;
    for (const unsigned c : channels) {
        // Traced with the widening (c << 3) | (c >> 2): c = 1 gives red 08, green 30 gives f7 and
        // blue 0 gives 00, which is "08f700ff". c = 30 gives f7, 08 and 7b.
        const unsigned v = c << 10 | (31 - c) << 5 | c / 2;
        raw.push_back(static_cast<std::uint8_t>(v >> 8));
        raw.push_back(static_cast<std::uint8_t>(v));
    }
    raw.resize(12, 0);   // five pixels of two bytes, padded to 32 bits

    TempDir dir;
    const Bytes bytes = movie({lossless(1, 1, 4, 5, 1, raw), show_frame()});
    RecordingInterface log;
    // The same movie is extracted twice, with code 2 into png and code 1 into fla, and both runs
    // share one log. The next check therefore covers both.
    ASSERT_TRUE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir / "png", log));
    ASSERT_TRUE(Extract(bytes, Codes({{resource_kind::images, 1}}), dir / "fla", log));
    EXPECT_EQ(log.warnings, std::vector<std::string>{});

    // PIL prints row 0 as RGBA hex, one space-separated group per pixel, to match joined.
    const auto read = testing_support::RunCommand(
        {testing_support::SystemPython(), "-c",
         "import sys\nfrom PIL import Image\nimage = Image.open(sys.argv[1]).convert('RGBA')\n"
         "print(' '.join('%02x%02x%02x%02x' % image.getpixel((x, 0)) for x in range(image.width)))",
         (dir / "png/Images/Image 1.png").string()});
    ASSERT_EQ(read.status, 0) << read.err << " (python3-pil must be installed)";
    EXPECT_EQ(read.out, joined + "\n");

    const auto stored = testing_support::RunCommand({testing_support::SystemPython(),
                                                     (testing_support::SourceDir() / "testing" / "fla_media.py").string(),
                                                     "--pixels", (dir / "fla/Images/Image 1.fla").string()});
    ASSERT_EQ(stored.status, 0) << stored.err;
    // fla_media.py --pixels is expected to print the picture's 5x1 size between tabs, followed by
    // the same hex colours.
    EXPECT_NE(stored.out.find("\t5x1\t" + joined), std::string::npos) << stored.out;
}
