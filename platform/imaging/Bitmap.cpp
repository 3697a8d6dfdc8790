/*
 * Implements the bitmap's pixel storage. Create sizes one zero-filled buffer, and every pixel
 * access goes through GetLine, which finds a row at row index times width times bytes per pixel.
 * Conversion to 32 bits reads each 8-bit index through the palette, and SetAlphaChannel relies on
 * that conversion before it writes the alpha bytes.
 */
#include "platform/imaging/Bitmap.h"

namespace imaging {

bool Bitmap::Create(std::uint32_t width, std::uint32_t height, int bitsPerPixel, bool hasAlpha)
{
    *this = Bitmap();
    if (bitsPerPixel != 8 && bitsPerPixel != 32)
        return false;
    // The product is taken in 64 bits, so 70000 × 70000 cannot wrap before the cap is checked. The
    // cap of 2^26 pixels keeps the byte count, at most 2^28, within size_t.
    const std::uint64_t pixels = std::uint64_t(width) * height;
    if (pixels > kMaxBitmapPixels)
        return false;
    m_Pixels.assign(static_cast<std::size_t>(pixels) * (bitsPerPixel / 8), 0);
    m_Width = width;
    m_Height = height;
    m_BitsPerPixel = bitsPerPixel;
    m_HasAlpha = hasAlpha;
    return true;
}

PixelFormat Bitmap::GetPixelFormat() const
{
    switch (m_BitsPerPixel) {
    case 8: return PixelFormat::I8;
    case 32: return m_HasAlpha ? PixelFormat::B8G8R8A8 : PixelFormat::B8G8R8X8;
    default: return PixelFormat::None;
    }
}

std::uint32_t Bitmap::GetPixel(std::uint32_t x, std::uint32_t y) const
{
    const std::uint8_t* line = GetLine(y);
    if (m_BitsPerPixel == 8)
        return line[x];
    // The bytes B, G, R, A are assembled low byte first, so 0x10, 0x20, 0x30, 0xFF read as
    // 0xFF302010. x and y must lie inside the picture; they are not checked here.
    const std::uint8_t* p = line + std::size_t(x) * 4;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void Bitmap::SetPixel(std::uint32_t x, std::uint32_t y, std::uint32_t value)
{
    std::uint8_t* line = GetLine(y);
    if (m_BitsPerPixel == 8) {
        line[x] = static_cast<std::uint8_t>(value);
        return;
    }
    std::uint8_t* p = line + std::size_t(x) * 4;
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

void Bitmap::SetGreyPalette()
{
    for (std::size_t i = 0; i < kPaletteSize; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        m_Palette[i] = PaletteEntry{v, v, v, 255};
    }
}

bool Bitmap::HasGreyPalette() const
{
    for (std::size_t i = 0; i < kPaletteSize; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        if (!(m_Palette[i] == PaletteEntry{v, v, v, 255}))
            return false;
    }
    return true;
}

Bitmap Bitmap::ToBgra32() const
{
    // A 32-bit bitmap, and an empty one too, comes back as an unchanged copy.
    if (m_BitsPerPixel != 8)
        return *this;
    Bitmap out;
    out.Create(m_Width, m_Height, 32, m_HasAlpha);
    for (std::uint32_t y = 0; y < m_Height; ++y) {
        const std::uint8_t* src = GetLine(y);
        std::uint8_t* dst = out.GetLine(y);
        for (std::uint32_t x = 0; x < m_Width; ++x, dst += 4) {
            const PaletteEntry& e = m_Palette[src[x]];
            dst[0] = e.blue;
            dst[1] = e.green;
            dst[2] = e.red;
            // Without alpha the fourth byte is 255, whatever alpha the palette entry holds.
            dst[3] = m_HasAlpha ? e.alpha : 255;
        }
    }
    return out;
}

bool Bitmap::SetAlphaChannel(const Bitmap& alpha)
{
    // The source is copied first, because turning an 8-bit this into 32 bits would otherwise
    // replace the very pixels that are to be read as alpha.
    if (&alpha == this) {
        const Bitmap copy = alpha;
        return SetAlphaChannel(copy);
    }
    if (alpha.m_BitsPerPixel != 8 || alpha.m_Width != m_Width || alpha.m_Height != m_Height || IsEmpty())
        return false;
    // The conversion keeps m_HasAlpha as it was; the fourth bytes it writes are overwritten below
    // in any case.
    if (m_BitsPerPixel == 8)
        *this = ToBgra32();
    for (std::uint32_t y = 0; y < m_Height; ++y) {
        const std::uint8_t* src = alpha.GetLine(y);
        std::uint8_t* dst = GetLine(y);
        for (std::uint32_t x = 0; x < m_Width; ++x)
            dst[std::size_t(x) * 4 + 3] = src[x];
    }
    m_HasAlpha = true;
    return true;
}

} // namespace imaging
