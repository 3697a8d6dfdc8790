#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

// Largest picture the program makes, in pixels: a crafted header cannot make it
// allocate more than this.
constexpr std::uint64_t kMaxBitmapPixels = std::uint64_t(1) << 26;

// How the pixels of a bitmap are laid out.
enum class PixelFormat {
    None,       // empty bitmap
    I8,         // one palette index a byte
    B8G8R8X8,   // 32 bits a pixel, bytes blue, green, red, unused (kept at 255)
    B8G8R8A8,   // 32 bits a pixel with alpha
};

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    bool operator==(const PaletteEntry&) const = default;
};

// An in-memory picture with rows from top to bottom and no padding between them:
// either 8-bit indexes into a 256-entry palette or 32-bit pixels. A 32-bit pixel
// read or written as a number is 0xAARRGGBB; in memory its bytes are B, G, R, A.
class Bitmap {
public:
    static constexpr std::size_t kPaletteSize = 256;

    // Makes a zero-filled picture of 8 or 32 bits a pixel. False, and an empty
    // bitmap, for another depth or more pixels than kMaxBitmapPixels.
    bool Create(std::uint32_t width, std::uint32_t height, int bitsPerPixel, bool hasAlpha = false);

    bool IsEmpty() const { return m_BitsPerPixel == 0; }
    std::uint32_t GetWidth() const { return m_Width; }
    std::uint32_t GetHeight() const { return m_Height; }
    int GetBitsPerPixel() const { return m_BitsPerPixel; }
    PixelFormat GetPixelFormat() const;

    // Whether the alpha of the pixels (32-bit) or of the palette entries (8-bit) counts.
    bool HasAlpha() const { return m_HasAlpha; }
    void SetHasAlpha(bool hasAlpha) { m_HasAlpha = hasAlpha; }

    std::size_t GetBytesPerLine() const { return static_cast<std::size_t>(m_Width) * (m_BitsPerPixel / 8); }
    std::uint8_t* GetLine(std::uint32_t y) { return m_Pixels.data() + y * GetBytesPerLine(); }
    const std::uint8_t* GetLine(std::uint32_t y) const { return m_Pixels.data() + y * GetBytesPerLine(); }

    // The palette index (8-bit) or the 0xAARRGGBB value (32-bit) of one pixel.
    std::uint32_t GetPixel(std::uint32_t x, std::uint32_t y) const;
    void SetPixel(std::uint32_t x, std::uint32_t y, std::uint32_t value);

    const std::array<PaletteEntry, kPaletteSize>& GetPalette() const { return m_Palette; }
    void SetPaletteEntry(std::size_t index, const PaletteEntry& entry) { m_Palette.at(index) = entry; }
    // Entry i becomes the opaque grey (i, i, i).
    void SetGreyPalette();
    // True when every entry is an opaque grey equal to its index.
    bool HasGreyPalette() const;

    // The same picture as 32-bit pixels; an 8-bit one through its palette, whose
    // alpha counts only when the bitmap has alpha.
    Bitmap ToBgra32() const;

    // The bytes of an 8-bit bitmap of the same size become the alpha of every pixel
    // (the bytes are used as they are, whatever its palette). An 8-bit bitmap is first
    // turned into 32-bit pixels. False, and nothing changed, when the sizes differ or
    // the source is not 8-bit.
    bool SetAlphaChannel(const Bitmap& alpha);

private:
    std::uint32_t m_Width = 0;
    std::uint32_t m_Height = 0;
    int m_BitsPerPixel = 0;
    bool m_HasAlpha = false;
    std::vector<std::uint8_t> m_Pixels;
    std::array<PaletteEntry, kPaletteSize> m_Palette{};
};

} // namespace imaging
