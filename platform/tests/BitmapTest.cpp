/*
 * Checks Bitmap's 32-bit layout in memory (blue, green, red, alpha), the size cap and the two
 * depths Create allows, palette expansion in ToBgra32, and SetAlphaChannel taking alpha from an
 * 8-bit picture. Pixel values given to SetPixel and read by GetPixel are written as 0xAARRGGBB.
 */
#include "platform/imaging/Bitmap.h"

#include <gtest/gtest.h>

using imaging::Bitmap;
using imaging::PaletteEntry;
using imaging::PixelFormat;

TEST(Bitmap, PixelsAreHeldAsBlueGreenRedAlphaBytes)
{
    Bitmap b;
    ASSERT_TRUE(b.Create(3, 2, 32, true));
    EXPECT_EQ(b.GetPixelFormat(), PixelFormat::B8G8R8A8);
    // Three pixels of four bytes each gives 12 bytes a line, with no padding at this width.
    EXPECT_EQ(b.GetBytesPerLine(), 12u);
    b.SetPixel(2, 1, 0x80112233);
    const std::uint8_t* p = b.GetLine(1) + 8;
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(p[1], 0x22);
    EXPECT_EQ(p[2], 0x11);
    EXPECT_EQ(p[3], 0x80);
    EXPECT_EQ(b.GetPixel(2, 1), 0x80112233u);
    EXPECT_EQ(b.GetPixel(1, 1), 0u);
    // Clearing the flag changes only the reported format, from A8 to X8.
    b.SetHasAlpha(false);
    EXPECT_EQ(b.GetPixelFormat(), PixelFormat::B8G8R8X8);
}

TEST(Bitmap, CreationIsCappedAndLimitedToTwoDepths)
{
    Bitmap b;
    // 2^26 pixels is the largest picture; one row more is refused without allocating.
    EXPECT_TRUE(b.Create(8192, 8192, 8));
    EXPECT_EQ(b.GetWidth(), 8192u);
    // 8192 × 8193 is 2^26 + 8192 pixels, one row past the cap.
    EXPECT_FALSE(b.Create(8192, 8193, 8));
    EXPECT_TRUE(b.IsEmpty());
    // Width times height overflows 32 bits here and must still be refused.
    EXPECT_FALSE(b.Create(0xFFFFFFFFu, 0xFFFFFFFFu, 32));
    EXPECT_FALSE(b.Create(4, 4, 24));
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetPixelFormat(), PixelFormat::None);
}

TEST(Bitmap, PaletteBitmapExpandsThroughItsPalette)
{
    Bitmap b;
    ASSERT_TRUE(b.Create(2, 1, 8));
    EXPECT_EQ(b.GetPixelFormat(), PixelFormat::I8);
    b.SetPaletteEntry(0, PaletteEntry{10, 20, 30, 40});
    b.SetPaletteEntry(5, PaletteEntry{200, 100, 50, 0});
    b.SetPixel(1, 0, 5);
    // Without the alpha flag the palette's alpha does not count.
    Bitmap opaque = b.ToBgra32();
    // Entry 0 {10,20,30,40} reads back as 0A 14 1E with alpha forced to FF, and entry 5
    // {200,100,50} reads back as C8 64 32.
    EXPECT_EQ(opaque.GetPixel(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(opaque.GetPixel(1, 0), 0xFFC86432u);
    b.SetHasAlpha(true);
    Bitmap clear = b.ToBgra32();
    EXPECT_EQ(clear.GetPixelFormat(), PixelFormat::B8G8R8A8);
    // With the flag on, entry 0's alpha of 40 shows as 0x28, and entry 5's alpha of 0 stays 0.
    EXPECT_EQ(clear.GetPixel(0, 0), 0x280A141Eu);
    EXPECT_EQ(clear.GetPixel(1, 0), 0x00C86432u);

    EXPECT_FALSE(b.HasGreyPalette());
    b.SetGreyPalette();
    EXPECT_TRUE(b.HasGreyPalette());
}

TEST(Bitmap, AlphaChannelComesFromAGreyBitmap)
{
    Bitmap colour;
    ASSERT_TRUE(colour.Create(2, 2, 32));
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 2; ++x)
            colour.SetPixel(x, y, 0xFF000000u | (x * 0x40 + y * 0x80));
    Bitmap grey;
    ASSERT_TRUE(grey.Create(2, 2, 8));
    grey.SetGreyPalette();
    grey.SetPixel(0, 0, 0);
    grey.SetPixel(1, 0, 0x7F);
    grey.SetPixel(0, 1, 0xFF);
    grey.SetPixel(1, 1, 0x01);

    ASSERT_TRUE(colour.SetAlphaChannel(grey));
    EXPECT_TRUE(colour.HasAlpha());
    // Each grey value replaces alpha and leaves the colour alone: pixel (1,0) keeps blue 0x40 and
    // takes alpha 0x7F.
    EXPECT_EQ(colour.GetPixel(0, 0), 0x00000000u);
    EXPECT_EQ(colour.GetPixel(1, 0), 0x7F000040u);
    EXPECT_EQ(colour.GetPixel(0, 1), 0xFF000080u);
    EXPECT_EQ(colour.GetPixel(1, 1), 0x010000C0u);

    // An 8-bit picture becomes 32-bit first: a grey JPEG with alpha data.
    Bitmap indexed = grey;
    ASSERT_TRUE(indexed.SetAlphaChannel(grey));
    EXPECT_EQ(indexed.GetBitsPerPixel(), 32);
    // Index 0x7F expands through the grey palette to grey 7F7F7F, then takes alpha 0x7F from the
    // same picture.
    EXPECT_EQ(indexed.GetPixel(1, 0), 0x7F7F7F7Fu);

    // Sizes must match and the source must be 8-bit; the target stays as it was.
    Bitmap small;
    ASSERT_TRUE(small.Create(1, 2, 8));
    Bitmap before = colour;
    // small is 1 pixel wide against colour's 2, and before is 32-bit, so both are refused.
    EXPECT_FALSE(colour.SetAlphaChannel(small));
    EXPECT_FALSE(colour.SetAlphaChannel(before));
    EXPECT_EQ(colour.GetPixel(1, 0), before.GetPixel(1, 0));
}
