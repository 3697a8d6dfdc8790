/*
 * Connects libpng and Bitmap with all data in memory. libpng's fatal errors go to ThrowError,
 * which throws Error out through the library; ReadStructs and WriteStructs own the library
 * structures, so these are destroyed as the exception unwinds. Decoding reads bytes through a
 * MemorySource cursor and sets up transformations so that each decoded row has exactly the
 * bitmap's layout, then reads rows straight into the bitmap. Encoding appends libpng's output to a
 * vector and writes rows from the bitmap, repacking only 32-bit rows that have no alpha.
 */
#include "platform/imaging/Png.h"

#include "platform/imaging/Error.h"

#include <png.h>

#include <cstring>
#include <string>

namespace imaging {

namespace {

// libpng reports a fatal error through this function, which must not return: the
// exception unwinds out of the library to the caller, who destroys the structures.
[[noreturn]] void ThrowError(png_structp, png_const_charp message)
{
    throw Error(std::string("PNG: ") + (message ? message : "unknown error"));
}

void IgnoreWarning(png_structp, png_const_charp) {}

struct MemorySource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    // Written as a subtraction because position never passes size, so the remaining count cannot
    // wrap, whereas position + length could.
    if (length > source->size - source->position)
        png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

class ReadStructs {
public:
    ReadStructs()
    {
        m_Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowError, IgnoreWarning);
        if (m_Png == nullptr)
            throw Error("PNG: cannot create a decoder");
        m_Info = png_create_info_struct(m_Png);
        if (m_Info == nullptr) {
            // Only the read structure exists at this point. A destructor does not run when its
            // constructor throws, so the structure is freed here.
            png_destroy_read_struct(&m_Png, nullptr, nullptr);
            throw Error("PNG: cannot create a decoder");
        }
    }
    ~ReadStructs() { png_destroy_read_struct(&m_Png, &m_Info, nullptr); }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;

    png_structp m_Png = nullptr;
    png_infop m_Info = nullptr;
};

class WriteStructs {
public:
    WriteStructs()
    {
        m_Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowError, IgnoreWarning);
        if (m_Png == nullptr)
            throw Error("PNG: cannot create an encoder");
        m_Info = png_create_info_struct(m_Png);
        if (m_Info == nullptr) {
            png_destroy_write_struct(&m_Png, nullptr);
            throw Error("PNG: cannot create an encoder");
        }
    }
    ~WriteStructs() { png_destroy_write_struct(&m_Png, &m_Info); }
    WriteStructs(const WriteStructs&) = delete;
    WriteStructs& operator=(const WriteStructs&) = delete;

    png_structp m_Png = nullptr;
    png_infop m_Info = nullptr;
};

} // namespace

std::unique_ptr<Bitmap> DecodePng(const std::uint8_t* data, std::size_t size, bool toBgra32)
{
    // Input shorter than the 8-byte signature, or with a different signature, is refused before
    // libpng is set up.
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        throw Error("PNG: not a PNG image");
    ReadStructs s;
    MemorySource source{data, size, 0};
    png_set_read_fn(s.m_Png, &source, ReadFromMemory);
    png_read_info(s.m_Png, s.m_Info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    png_get_IHDR(s.m_Png, s.m_Info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    // The size cap is checked from the header alone, before the bitmap is made.
    if (std::uint64_t(width) * height > kMaxBitmapPixels)
        throw Error("PNG: the picture is too large");

    const bool hasTrns = png_get_valid(s.m_Png, s.m_Info, PNG_INFO_tRNS) != 0;
    const bool paletted = colourType == PNG_COLOR_TYPE_PALETTE;
    // Grey with transparency, or with 16-bit samples, cannot be kept as palette indexes and takes
    // the 32-bit path instead.
    const bool plainGrey = colourType == PNG_COLOR_TYPE_GRAY && depth <= 8 && !hasTrns;
    auto bitmap = std::make_unique<Bitmap>();

    if (!toBgra32 && (paletted || plainGrey)) {
        bool paletteAlpha = false;
        if (paletted) {
            png_colorp colours = nullptr;
            int count = 0;
            png_get_PLTE(s.m_Png, s.m_Info, &colours, &count);
            png_bytep alphas = nullptr;
            int alphaCount = 0;
            png_color_16p unused = nullptr;
            if (hasTrns)
                png_get_tRNS(s.m_Png, s.m_Info, &alphas, &alphaCount, &unused);
            bitmap->Create(width, height, 8);
            // At most 256 entries are copied. Entries past the tRNS list stay opaque: 3 alphas for
            // a 16-colour palette leave entries 3 to 15 at alpha 255.
            for (int i = 0; i < count && i < int(Bitmap::kPaletteSize); ++i)
                bitmap->SetPaletteEntry(static_cast<std::size_t>(i),
                    PaletteEntry{colours[i].red, colours[i].green, colours[i].blue,
                                 i < alphaCount ? alphas[i] : std::uint8_t(255)});
            paletteAlpha = alphaCount > 0;
        } else {
            bitmap->Create(width, height, 8);
            // Grey levels of fewer bits are scaled to the full range, as the grey palette expects.
            png_set_expand_gray_1_2_4_to_8(s.m_Png);
            bitmap->SetGreyPalette();
        }
        bitmap->SetHasAlpha(paletteAlpha);
        // png_set_packing spreads indexes of 1, 2 or 4 bits to one byte each.
        if (depth < 8 && paletted)
            png_set_packing(s.m_Png);
    } else {
        const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;
        // Every route here ends at four bytes a pixel. expand turns palette, low-bit grey and tRNS
        // into 8-bit channels, strip_16 cuts 16-bit samples to 8, grey becomes RGB, and bgr
        // matches the bitmap's byte order. Without alpha, a 0xFF filler takes the fourth byte, so
        // a 16-bit RGB pixel becomes B, G, R, 0xFF.
        png_set_expand(s.m_Png);
        png_set_strip_16(s.m_Png);
        png_set_gray_to_rgb(s.m_Png);
        png_set_bgr(s.m_Png);
        if (!alpha)
            png_set_filler(s.m_Png, 0xFF, PNG_FILLER_AFTER);
        bitmap->Create(width, height, 32, alpha);
    }
    // Lets png_read_image run every pass of an interlaced image, so each row ends complete.
    png_set_interlace_handling(s.m_Png);
    png_read_update_info(s.m_Png, s.m_Info);
    // png_read_update_info applies the transformations set above, and the row size it reports must
    // equal the bitmap's line before libpng writes into it. A 4-bit palette image 10 pixels wide,
    // for example, unpacks to 10 bytes.
    if (png_get_rowbytes(s.m_Png, s.m_Info) != bitmap->GetBytesPerLine())
        throw Error("PNG: unexpected row layout");

    // Each row pointer aims into the bitmap, so the image is decoded in place.
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = bitmap->GetLine(y);
    png_read_image(s.m_Png, rows.data());
    // Reads the chunks after the image data, so data cut off there still ends in an Error.
    png_read_end(s.m_Png, nullptr);
    return bitmap;
}

std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap, std::size_t paletteEntries)
{
    if (bitmap.IsEmpty() || bitmap.GetWidth() == 0 || bitmap.GetHeight() == 0)
        throw Error("PNG: nothing to encode");
    // The entry count is checked for every bitmap, though only 8-bit bitmaps use it.
    if (paletteEntries == 0 || paletteEntries > Bitmap::kPaletteSize)
        throw Error("PNG: a palette holds 1 to 256 colours");
    std::vector<std::uint8_t> out;
    WriteStructs s;
    png_set_write_fn(s.m_Png, &out, WriteToMemory, FlushNothing);

    const std::uint32_t width = bitmap.GetWidth();
    const std::uint32_t height = bitmap.GetHeight();
    // 32-bit rows are handed over as they lie in memory (B, G, R, A); a row without
    // alpha first loses its unused byte.
    std::vector<std::uint8_t> rgbRow;
    if (bitmap.GetBitsPerPixel() == 8) {
        png_set_IHDR(s.m_Png, s.m_Info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color colours[Bitmap::kPaletteSize];
        png_byte alphas[Bitmap::kPaletteSize];
        int opaqueFrom = 0;
        // opaqueFrom ends one past the last entry whose alpha is not 255. Alphas 255, 128, 255,
        // 255 give 2, so only two tRNS values are written.
        for (std::size_t i = 0; i < paletteEntries; ++i) {
            const PaletteEntry& e = bitmap.GetPalette()[i];
            colours[i] = png_color{e.red, e.green, e.blue};
            alphas[i] = e.alpha;
            if (e.alpha != 255)
                opaqueFrom = static_cast<int>(i) + 1;
        }
        png_set_PLTE(s.m_Png, s.m_Info, colours, static_cast<int>(paletteEntries));
        // Entries after the last translucent one are opaque without being listed.
        if (bitmap.HasAlpha() && opaqueFrom > 0)
            png_set_tRNS(s.m_Png, s.m_Info, alphas, opaqueFrom, nullptr);
    } else {
        png_set_IHDR(s.m_Png, s.m_Info, width, height, 8,
                     bitmap.HasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!bitmap.HasAlpha())
            rgbRow.resize(std::size_t(width) * 3);
    }
    png_write_info(s.m_Png, s.m_Info);
    // Set after the header so that it applies to the rows: B, G, R (and A) reach the file as R, G,
    // B (and A).
    if (bitmap.GetBitsPerPixel() == 32)
        png_set_bgr(s.m_Png);

    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* line = bitmap.GetLine(y);
        if (!rgbRow.empty()) {
            // Copies the first three bytes of each 4-byte pixel and drops the unused fourth.
            for (std::uint32_t x = 0; x < width; ++x)
                std::memcpy(&rgbRow[std::size_t(x) * 3], line + std::size_t(x) * 4, 3);
            line = rgbRow.data();
        }
        png_write_row(s.m_Png, line);
    }
    // Writes the closing chunk, after which the vector holds the whole file.
    png_write_end(s.m_Png, nullptr);
    return out;
}

} // namespace imaging
