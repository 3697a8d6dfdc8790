/*
 * Tests GetJpeg, which decodes JPEG bytes into a bitmap and fills the Exif passed to it. Pictures
 * from ffmpeg in several chroma layouts must match djpeg's pixels exactly. A small cjpeg picture
 * checks size, pixel format and the Exif passed back across calls, and broken inputs must give
 * null without throwing.
 */
#include "media/codecs/JpegHelpers.h"

#include "media/tests/MediaFixtures.h"
#include "testing/helpers/RasterImage.h"

#include <gtest/gtest.h>

using namespace testing_support;
using namespace media_fixtures;

TEST(GetJpeg, PixelsEqualDjpegOnFfmpegPictures)
{
    if (!RequireTool("ffmpeg", "ffmpeg") || !RequireTool("djpeg", "libjpeg-turbo-progs"))
        return;
    TempDir dir;
    struct Case {
        const char* size;
        const char* format;
    };
    // 37x21 and 33x17 are not multiples of 8 or 16, so edge blocks lie partly outside the picture;
    // the formats cover 4:2:0, 4:2:2 and 4:4:4 sampling.
    const Case cases[] = {{"64x48", "yuvj420p"}, {"37x21", "yuvj422p"}, {"50x50", "yuvj444p"}, {"33x17", "yuvj420p"}};
    std::vector<std::string> args;
    for (const Case& c : cases)
        args.insert(args.end(), {"-f", "lavfi", "-i", std::string("testsrc2=size=") + c.size + ":rate=1:duration=1"});
    for (std::size_t i = 0; i < std::size(cases); ++i)
        args.insert(args.end(), {"-map", std::to_string(i), "-frames:v", "1", "-pix_fmt", cases[i].format, "-q:v", "3",
                                 (dir / (std::to_string(i) + ".jpg")).string()});
    ASSERT_TRUE(Ffmpeg(args));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].format);
        const Bytes jpeg = ReadBytes(dir / (std::to_string(i) + ".jpg"));
        imaging::Exif exif;
        const auto bitmap = GetJpeg(jpeg, exif);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(Mismatches(*bitmap, Djpeg(jpeg)), 0u);
        EXPECT_EQ(bitmap->GetPixelFormat(), imaging::PixelFormat::B8G8R8X8);
    }
}

TEST(GetJpeg, SmallBaselinePictureAndItsExif)
{
    if (!RequireTool("cjpeg", "libjpeg-turbo-progs"))
        return;
    const Bytes jpeg = Cjpeg(TestPicture(7, 7, 3));
    imaging::Exif exif;
    const auto bitmap = GetJpeg(jpeg, exif);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 7u);
    EXPECT_EQ(bitmap->GetHeight(), 7u);
    EXPECT_EQ(bitmap->GetPixelFormat(), imaging::PixelFormat::B8G8R8X8);
    EXPECT_TRUE(exif.IsEmpty());
    EXPECT_TRUE(exif.GetTags().empty());

    // An Exif block (a minimal TIFF structure with one ASCII entry) reaches the caller.
    const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x0F, 0x01, 2, 0, 4, 0, 0, 0, 'S', 'W', 'F', 0, 0, 0, 0, 0};
    // The segment length counts its own 2 bytes, the 6-byte Exif mark and the 26 TIFF bytes: 34.
    Bytes app1 = {0xFF, 0xE1, 0, static_cast<std::uint8_t>(tiff.size() + 8), 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    Bytes tagged = jpeg;
    // The segment goes in at offset 2, right after the start-of-image marker.
    tagged.insert(tagged.begin() + 2, app1.begin(), app1.end());
    const auto again = GetJpeg(tagged, exif);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(exif.GetString(0x010F), "SWF");
    // A later picture without Exif leaves none behind.
    ASSERT_NE(GetJpeg(jpeg, exif), nullptr);
    EXPECT_TRUE(exif.IsEmpty());
}

TEST(GetJpeg, FailuresGiveNullAndNoException)
{
    if (!RequireTool("cjpeg", "libjpeg-turbo-progs"))
        return;
    const Bytes jpeg = Cjpeg(TestPicture(40, 40, 3));
    Bytes huge = jpeg;
    // Finds the baseline frame header (0xFF 0xC0). After marker, length and precision, it sets the
    // high byte of the height (offset 5) and of the width (offset 7).
    for (std::size_t i = 2; i + 9 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 0x30;   // 12288 x 12288 pixels
            break;
        }
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"not a JPEG", Bytes(300, 0x7E)},
        {"tables only", {0xFF, 0xD8, 0xFF, 0xD9}},
        // Decodable headers but not all the pictures' data: no half-filled bitmap.
        {"cut short", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 2 / 3))},
        {"over the pixel cap", huge},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        imaging::Exif exif;
        std::unique_ptr<imaging::Bitmap> bitmap;
        EXPECT_NO_THROW(bitmap = GetJpeg(bytes, exif));
        EXPECT_EQ(bitmap, nullptr);
    }
}
