/*
 * Tests the options: a palette maker that reads a PNG into fixed-width rows of colours, copying
 * and assigning a whole Tuning, and a few defaults. MakePng fills each pixel with a colour made
 * from its own coordinates, so every palette cell checked can be traced back to the pixel it came
 * from.
 */
#include "flaer/options/Tuning.h"

#include "LowCoreBase/base/Stream.h"
#include "platform/imaging/Png.h"

#include <gtest/gtest.h>

namespace {

// At 32 bits a pixel gets alpha 0x80 on top, then y, x and 0x33 in the lower bytes; at 8 bits it
// stores (x + y) cut to one byte.
std::vector<std::uint8_t> MakePng(std::uint32_t width, std::uint32_t height, int bits, bool alpha = false)
{
    imaging::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Create(width, height, bits, alpha));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, bits == 8 ? (x + y) & 0xFF : 0x80000000u | (y << 16) | (x << 8) | 0x33u);
    return imaging::EncodePng(bitmap);
}

TEST(PaletteMakerTest, TakesAtMost128RowsOf21Colours)
{
    // At 300 by 200 pixels the image is wider than the 21 columns and taller than the 128 rows, so
    // the maker has to crop both ways.
    const auto png = MakePng(300, 200, 32, true);
    Tavro::Palette palette;
    ASSERT_TRUE(Tavro::PaletteMaker::Make(palette, png.data(), png.size()));
    ASSERT_EQ(palette.m_Rows.size(), 128u);
    for (std::size_t r : {0u, 5u, 127u})
        for (std::size_t c : {0u, 7u, 20u})
            EXPECT_EQ(palette.m_Rows[r][c], Fla::CColor(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(c), 0x33, 0x80))
                << r << "," << c;
}

TEST(PaletteMakerTest, NarrowImagesLeaveTheRestOfEachRowTransparentBlack)
{
    const auto png = MakePng(10, 3, 32);
    CMemoryStream stream;
    // Seeking to 2 past these bytes means a read from the start of the stream would fail to find
    // the PNG.
    stream.Write("xx", 2);   // read from the position on
    stream.Write(png.data(), static_cast<long>(png.size()));
    stream.Seek(2, CStream::Begin);
    Tavro::Palette palette;
    ASSERT_TRUE(Tavro::PaletteMaker::Make(palette, &stream));
    ASSERT_EQ(palette.m_Rows.size(), 3u);
    EXPECT_EQ(palette.m_Rows[2][9], Fla::CColor(2, 9, 0x33, 255));   // opaque image: alpha 255
    for (std::size_t c = 10; c < Tavro::Palette::kColumns; ++c)
        EXPECT_EQ(palette.m_Rows[2][c], Fla::CColor(0, 0, 0, 0));
}

TEST(PaletteMakerTest, RefusesPaletteImagesAndBadData)
{
    const auto png = MakePng(4, 2, 8);
    Tavro::Palette palette;
    EXPECT_FALSE(Tavro::PaletteMaker::Make(palette, png.data(), png.size()));
    EXPECT_EQ(palette.m_Rows.size(), 2u);   // resized before the depth was refused

    const char junk[] = "not a png";
    // The length passed includes the closing NUL, since sizeof counts it.
    EXPECT_FALSE(Tavro::PaletteMaker::Make(palette, junk, sizeof junk));
}

TEST(TuningTest, CopiesAreIndependent)
{
    Tavro::Tuning original;
    original.fla.palette.m_Rows.resize(2);
    // Changing a nested string, a palette cell and a script setting of the copy must leave the
    // original as it was.
    Tavro::Tuning copy = original;
    copy.shape.folderNameForShapeInLib = "Other";
    copy.fla.palette.m_Rows[1][3] = Fla::CColor(1, 2, 3, 4);
    copy.script.scriptTuning.look.tabSize = 9;
    EXPECT_EQ(original.shape.GetLibFolder(), "Shapes");
    EXPECT_EQ(original.fla.palette.m_Rows[1][3], Fla::CColor(0, 0, 0, 0));
    EXPECT_EQ(original.script.scriptTuning.look.tabSize, 4);

    original = copy;
    EXPECT_EQ(original.shape.GetLibFolder(), "Other");
}

TEST(TuningTest, MotionLimitsAreSinglePrecision)
{
    const Tavro::Tuning tuning;
    EXPECT_EQ(tuning.motion.allowedDeviation, 0.005f);
    // 0.005 has no exact float form, so widening the float gives a different double; this shows
    // the field is stored as a float.
    EXPECT_NE(static_cast<double>(tuning.motion.allowedDeviation), 0.005);
    EXPECT_TRUE(tuning.script.scriptTuning.decompileScripts);
    EXPECT_FALSE(tuning.script.scriptTuning.look.singleLine);
}

} // namespace
