/*
 * Tests JpegDecoder and EncodeJpeg against the libjpeg-turbo command-line tools, which serve as
 * the judge. Pictures cjpeg makes with various options must decode to exactly what djpeg gives,
 * and headers alone must give the size. Bad data must throw, and CMYK with an APP14 marker must
 * come out as the right colour. Encoded output must pass jpeginfo and decode close to its source.
 * Tests whose tools are not installed return early. AsRaster turns a Bitmap into the tools' byte
 * layout, and Decode runs Open and then MakeBmp.
 */
#include "platform/imaging/Error.h"
#include "platform/imaging/Jpeg.h"

#include "testing/helpers/RasterImage.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>

using namespace testing_support;

namespace {

// Our decoding in the judge's layout: grey bytes, or red, green and blue.
RasterImage AsRaster(const imaging::Bitmap& b)
{
    // 8-bit bitmaps are taken as grey with one byte a pixel; 32-bit ones drop alpha and keep three
    // bytes.
    RasterImage out{b.GetWidth(), b.GetHeight(), b.GetBitsPerPixel() == 8 ? 1 : 3, {}};
    for (std::uint32_t y = 0; y < b.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < b.GetWidth(); ++x) {
            const std::uint32_t v = b.GetPixel(x, y);
            if (out.channels == 1) {
                // The low byte is the palette index read as grey, which matches only for a grey
                // palette; the decoder test checks that palette.
                out.pixels.push_back(static_cast<std::uint8_t>(v));
            } else {
                // 0xAARRGGBB splits into red, green and blue in that order.
                out.pixels.push_back(static_cast<std::uint8_t>(v >> 16));
                out.pixels.push_back(static_cast<std::uint8_t>(v >> 8));
                out.pixels.push_back(static_cast<std::uint8_t>(v));
            }
        }
    return out;
}

imaging::Bitmap Decode(const std::vector<std::uint8_t>& jpeg)
{
    imaging::JpegDecoder decoder;
    decoder.Open(jpeg.data(), jpeg.size());
    imaging::Bitmap b;
    decoder.MakeBmp(b);
    return b;
}

// Offset of the first start-of-frame marker's height field.
std::size_t FrameSizeOffset(const std::vector<std::uint8_t>& jpeg)
{
    // Scans from byte 2, past the start-of-image marker, for a baseline (C0) or progressive (C2)
    // frame; the i + 9 bound keeps the size bytes inside the data.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
            return i + 5;
    // 0 means no frame was found; callers assert on it.
    return 0;
}

} // namespace

TEST(JpegDecoder, PixelsEqualDjpeg)
{
    if (!RequireTool("cjpeg", "libjpeg-turbo-progs") || !RequireTool("djpeg", "libjpeg-turbo-progs"))
        return;
    struct Case {
        std::uint32_t width, height;
        int channels;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {7, 7, 3, {}},
        {33, 17, 3, {"-sample", "2x2", "-quality", "60"}},
        {40, 24, 3, {"-sample", "2x1"}},
        {16, 9, 3, {"-sample", "1x1", "-quality", "100"}},
        {50, 31, 3, {"-progressive"}},
        {45, 20, 3, {"-restart", "1", "-optimize"}},
        {23, 29, 1, {}},
        {64, 48, 3, {"-grayscale"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.options.size()));
        const auto jpeg = Cjpeg(TestPicture(c.width, c.height, c.channels, c.width), c.options);
        const RasterImage expected = Djpeg(jpeg);
        ASSERT_GT(expected.channels, 0);
        const imaging::Bitmap ours = Decode(jpeg);
        // Grey JPEGs must decode to 8-bit bitmaps and colour ones to 32-bit, none of them with
        // alpha.
        EXPECT_EQ(ours.GetBitsPerPixel(), expected.channels == 1 ? 8 : 32);
        EXPECT_FALSE(ours.HasAlpha());
        // Equality is exact: any byte that differs from djpeg's output fails the case.
        EXPECT_EQ(AsRaster(ours), expected);
        if (ours.GetBitsPerPixel() == 8) {
            EXPECT_TRUE(ours.HasGreyPalette());
        }
    }
}

TEST(JpegDecoder, HeaderAloneGivesTheSize)
{
    if (!RequireTool("cjpeg", "libjpeg-turbo-progs"))
        return;
    const auto jpeg = Cjpeg(TestPicture(300, 200, 3), {});
    // Only the headers and the first bytes of the scan: enough for the size.
    std::size_t scan = 0;
    // Finds the start-of-scan marker; keeping 40 bytes past it leaves the scan header and a little
    // entropy data.
    for (std::size_t i = 2; i + 1 < jpeg.size() && scan == 0; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            scan = i;
    ASSERT_GT(scan, 0u);
    const std::vector<std::uint8_t> head(jpeg.begin(), jpeg.begin() + static_cast<long>(scan + 40));

    imaging::JpegDecoder decoder;
    decoder.Open(head.data(), head.size());
    EXPECT_EQ(decoder.GetWidth(), 300u);
    EXPECT_EQ(decoder.GetHeight(), 200u);
    EXPECT_EQ(decoder.GetComponents(), 3);
    // cjpeg writes no APP1 block, so no Exif data is found.
    EXPECT_TRUE(decoder.GetExifData().IsEmpty());
    // The pixels themselves are not all there: no half-grey picture passes as decoded.
    imaging::Bitmap b;
    // The cut scan makes MakeBmp throw, and the bitmap is left empty.
    EXPECT_THROW(decoder.MakeBmp(b), imaging::Error);
    EXPECT_TRUE(b.IsEmpty());
}

TEST(JpegDecoder, BadDataThrows)
{
    if (!RequireTool("cjpeg", "libjpeg-turbo-progs"))
        return;
    const auto jpeg = Cjpeg(TestPicture(20, 20, 3), {});
    auto huge = jpeg;
    const std::size_t at = FrameSizeOffset(huge);
    ASSERT_GT(at, 0u);
    // 0x2328 is 9000, and 9000 × 9000 = 81,000,000 pixels exceeds the 2^26 = 67,108,864 cap.
    huge[at] = 0x23;       // height 9000
    huge[at + 1] = 0x28;
    huge[at + 2] = 0x23;   // width 9000
    huge[at + 3] = 0x28;

    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"not a JPEG", std::vector<std::uint8_t>(64, 0x42)},
        {"start and end only", {0xFF, 0xD8, 0xFF, 0xD9}},
        {"cut in the headers", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 30)},
        {"over the pixel cap", huge},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        imaging::JpegDecoder decoder;
        // Each case must throw from Open and leave the width at 0; MakeBmp after a failed Open
        // must throw as well.
        EXPECT_THROW(decoder.Open(bytes.data(), bytes.size()), imaging::Error);
        EXPECT_EQ(decoder.GetWidth(), 0u);
        imaging::Bitmap b;
        EXPECT_THROW(decoder.MakeBmp(b), imaging::Error);
    }
}

TEST(JpegDecoder, CmykWithTheApp14MarkerIsInverted)
{
    // A solid CMYK picture written with the APP14 marker (inverted: 255 is no ink).
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the buffer and sets its size. The bytes are copied out before the
    // compressor is destroyed and the buffer freed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    // Quality 100 keeps the solid colour close enough for the tight bounds below.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::uint8_t row[8 * 4];
    for (int x = 0; x < 8; ++x) {
        row[x * 4] = 255;      // no cyan
        row[x * 4 + 1] = 0;    // full magenta
        row[x * 4 + 2] = 0;    // full yellow
        row[x * 4 + 3] = 255;  // no black
    }
    // next_scanline advances with each written row, so the same row is written eight times.
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row;
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    const std::vector<std::uint8_t> jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);

    const imaging::Bitmap b = Decode(jpeg);
    ASSERT_EQ(b.GetBitsPerPixel(), 32);
    // No cyan, full magenta, full yellow and no black give red: red near 255, green and blue near
    // 0. Pixel (3,3) lies well inside the picture.
    const std::uint32_t red = b.GetPixel(3, 3);
    EXPECT_GE((red >> 16) & 0xFF, 250u);
    EXPECT_LE((red >> 8) & 0xFF, 5u);
    EXPECT_LE(red & 0xFF, 5u);
}

TEST(JpegEncoder, OutputReadsInTheJudges)
{
    if (!RequireTool("djpeg", "libjpeg-turbo-progs") || !RequireTool("jpeginfo", "jpeginfo"))
        return;
    TempDir dir;
    // Smooth colours, which JPEG keeps closely.
    RasterImage rgb{41, 27, 3, {}};
    for (std::uint32_t y = 0; y < 27; ++y)
        for (std::uint32_t x = 0; x < 41; ++x)
            for (std::uint32_t c = 0; c < 3; ++c)
                rgb.pixels.push_back(static_cast<std::uint8_t>(std::min(255u, x * 4 + y * 3 + 20 * c)));
    imaging::Bitmap colour;
    ASSERT_TRUE(colour.Create(41, 27, 32, true));
    for (std::uint32_t y = 0; y < 27; ++y)
        for (std::uint32_t x = 0; x < 41; ++x) {
            const std::uint8_t* p = &rgb.pixels[(std::size_t(y) * 41 + x) * 3];
            // Alpha 0x40 is set, but AsRaster drops alpha, so only colour is compared.
            colour.SetPixel(x, y, 0x40000000u | p[0] << 16 | p[1] << 8 | p[2]);
        }
    imaging::Bitmap grey;
    ASSERT_TRUE(grey.Create(41, 27, 8));
    grey.SetGreyPalette();
    for (std::uint32_t y = 0; y < 27; ++y)
        for (std::uint32_t x = 0; x < 41; ++x)
            grey.SetPixel(x, y, rgb.pixels[(std::size_t(y) * 41 + x) * 3]);

    for (const imaging::Bitmap* b : {&colour, &grey}) {
        const auto jpeg = imaging::EncodeJpeg(*b, 95);
        const auto path = dir / "out.jpg";
        WriteBytes(path, jpeg);
        // jpeginfo -c checks the file for errors; status 0 means it found none.
        const auto info = RunCommand({"jpeginfo", "-c", path.string()});
        EXPECT_EQ(info.status, 0) << info.out;
        const RasterImage back = Djpeg(jpeg);
        const RasterImage source = AsRaster(*b);
        ASSERT_EQ(back.width, source.width);
        ASSERT_EQ(back.height, source.height);
        ASSERT_EQ(back.channels, source.channels);
        long total = 0;
        for (std::size_t i = 0; i < back.pixels.size(); ++i)
            total += std::abs(int(back.pixels[i]) - int(source.pixels[i]));
        // The mean absolute difference per byte must stay under 4 at quality 95.
        EXPECT_LT(double(total) / double(back.pixels.size()), 4.0);
    }
    // An empty bitmap cannot be encoded.
    EXPECT_THROW(imaging::EncodeJpeg(imaging::Bitmap()), imaging::Error);
}
