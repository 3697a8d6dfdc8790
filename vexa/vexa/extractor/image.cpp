/*
 * Turns an image node into the bytes and extension of a file, then writes that file. Lossless
 * bitmaps are converted pixel by pixel into an imaging::Bitmap and encoded as PNG. Embedded PNG,
 * GIF and plain JPEG data are passed through as stored. A DefineBitsJPEG3 with an alpha layer is
 * decoded, given that layer as its alpha channel and encoded as PNG. Every failure returns false
 * with a reason in why.
 */
#include "extractor/image.h"

#include "extractor/details/write.h"
#include "progress/progress.h"
#include "tree/image.h"

#include "media/Bitmaps.h"
#include "movie/DumpItems.h"

#include "imaging/Bitmap.h"
#include "imaging/Error.h"
#include "imaging/Jpeg.h"
#include "imaging/Png.h"

#include <algorithm>

namespace vexa::extractor {

namespace {

// Rows are padded to a multiple of four bytes: a 5-byte row takes 8, and an 8-byte row stays 8.
std::size_t stride_of(std::size_t bytesPerRow) { return (bytesPerRow + 3) & ~std::size_t{3}; }

// The pixels of a lossless bitmap: at least as many bytes as its format needs.
const std::uint8_t* pixel_data(tree::image& image, std::string& why)
{
    CBitsLossLessItem* item = image.get_lossless();
    if (!item) {
        why = "the tag holds no bitmap";
        return nullptr;
    }
    const CSWFStream* data = item->GetPixelData(&why);
    // A null stream keeps whatever reason GetPixelData was given to write; only a stream without
    // bytes gets this reason.
    if (data && !data->GetData())
        why = "the tag holds no pixel data";
    return data ? data->GetData() : nullptr;
}

std::unique_ptr<imaging::Bitmap> make_bitmap(tree::image& image, int bits, bool alpha, std::string& why)
{
    auto bitmap = std::make_unique<imaging::Bitmap>();
    if (!bitmap->Create(image.get_width(), image.get_height(), bits, alpha)) {
        why = "the bitmap has no pixels or more than allowed";
        return nullptr;
    }
    return bitmap;
}

// Colour stored multiplied by its alpha, made straight again.
std::uint8_t straight(std::uint8_t colour, std::uint8_t alpha)
{
    if (alpha == 0 || alpha == 255)
        return colour;
    // Rounds to the nearest value and clamps: colour 100 at alpha 128 gives (25500 + 64) / 128 =
    // 199, and colour 200 at alpha 100 would give 510, kept at 255.
    const unsigned value = (unsigned{colour} * 255 + alpha / 2) / alpha;
    return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

// Five bits widened to eight by repeating the top bits, so 31 is full intensity.
std::uint8_t widen5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }

// The inflated alpha layer of a DefineBitsJPEG3, null when it does not inflate.
const CSWFStream* inflate_alpha(CZDumpItem& alpha, std::uint64_t pixels)
{
    // The expected size, one byte per pixel, is set before GetData; an item still marked
    // compressed afterwards is taken as one that did not inflate.
    if (alpha.m_Compressed)
        alpha.m_UncompressedSize = static_cast<std::int32_t>(pixels);
    const CSWFStream* layer = alpha.GetData();
    return alpha.m_Compressed ? nullptr : layer;
}

// A DefineBitsJPEG3 whose alpha data is empty, or inflates to nothing, is a plain
// JPEG; one whose data is damaged still counts, so that the damage is reported.
bool has_alpha_layer(tree::image& image)
{
    CZDumpItem* alpha = image.get_jpeg3_alpha();
    // A width of 0 is the same test extract_jpeg answers with get_problem, so such an image stays
    // on the plain JPEG path.
    if (!alpha || alpha->m_Data->GetSize() == 0 || image.get_width() == 0)
        return false;
    const CSWFStream* layer = inflate_alpha(*alpha, std::uint64_t{image.get_width()} * image.get_height());
    // A null layer means the inflate failed, and returning true sends the image to extract_jpeg3,
    // which reports it as damaged.
    return !layer || layer->GetSize() > 0;
}

std::vector<std::uint8_t> encode(const imaging::Bitmap& bitmap, std::size_t paletteEntries, std::string& why)
{
    try {
        return imaging::EncodePng(bitmap, paletteEntries);
    } catch (const imaging::Error& e) {
        why = std::string("the PNG encoder failed: ") + e.what();
        return {};
    }
}

} // namespace

template <bool Alpha>
void copy_indexed(imaging::Bitmap& bitmap, const std::uint8_t* data, std::uint32_t width, std::uint32_t height,
                  std::size_t entries)
{
    // Entries are R, G, B, plus A when Alpha is set; unused slots are black, opaque without alpha
    // and transparent with it.
    constexpr std::size_t entrySize = Alpha ? 4 : 3;
    for (std::size_t i = 0; i < imaging::Bitmap::kPaletteSize; ++i) {
        imaging::PaletteEntry e{0, 0, 0, static_cast<std::uint8_t>(Alpha ? 0 : 255)};
        if (i < entries) {
            const std::uint8_t* p = data + i * entrySize;
            e = imaging::PaletteEntry{p[0], p[1], p[2], Alpha ? p[3] : std::uint8_t{255}};
        }
        bitmap.SetPaletteEntry(i, e);
    }
    // The rows follow the table, each width bytes padded to four: width 5 after 10 RGB entries
    // starts at byte 30 with a stride of 8.
    const std::uint8_t* rows = data + entries * entrySize;
    const std::size_t stride = stride_of(width);
    for (std::uint32_t y = 0; y < height; ++y)
        std::copy_n(rows + y * stride, width, bitmap.GetLine(y));
}

template void copy_indexed<false>(imaging::Bitmap&, const std::uint8_t*, std::uint32_t, std::uint32_t, std::size_t);
template void copy_indexed<true>(imaging::Bitmap&, const std::uint8_t*, std::uint32_t, std::uint32_t, std::size_t);

template <int Bits, bool Alpha>
std::unique_ptr<imaging::Bitmap> extract(tree::image& image, std::string& why)
{
    static_assert(Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32);
    const std::uint8_t* data = pixel_data(image, why);
    if (!data)
        return nullptr;
    auto bitmap = make_bitmap(image, Bits == 8 ? 8 : 32, Alpha, why);
    if (!bitmap)
        return nullptr;
    const std::uint32_t width = bitmap->GetWidth();
    const std::uint32_t height = bitmap->GetHeight();
    if constexpr (Bits == 8) {
        // The table byte counts the entries less one.
        copy_indexed<Alpha>(*bitmap, data, width, height, std::size_t(image.get_png_palette_size()) + 1);
    } else {
        // 16-bit rows are padded to four bytes (width 3 takes 6 bytes, stride 8); 32-bit rows are
        // always a multiple of four.
        const std::size_t stride = Bits == 16 ? stride_of(std::size_t{width} * 2) : std::size_t{width} * 4;
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* in = data + y * stride;
            std::uint8_t* out = bitmap->GetLine(y);
            for (std::uint32_t x = 0; x < width; ++x, out += 4) {
                if constexpr (Bits == 16) {
                    // Read big-endian, with blue in the low five bits, then green and red, and the
                    // top bit ignored: 0x7C00 is full red.
                    const unsigned v = (unsigned{in[x * 2]} << 8) | in[x * 2 + 1];
                    out[0] = widen5(v & 31);
                    out[1] = widen5((v >> 5) & 31);
                    out[2] = widen5((v >> 10) & 31);
                    out[3] = 255;
                } else {
                    // A, R, G, B; without alpha the first byte is unused.
                    const std::uint8_t* px = in + x * 4;
                    const std::uint8_t a = Alpha ? px[0] : 255;
                    // Output bytes run B, G, R, A, the reverse of the stored R, G, B that follow
                    // A, and each colour is made straight by its alpha.
                    out[0] = straight(px[3], a);
                    out[1] = straight(px[2], a);
                    out[2] = straight(px[1], a);
                    out[3] = a;
                }
            }
        }
    }
    return bitmap;
}

template std::unique_ptr<imaging::Bitmap> extract<32, true>(tree::image&, std::string&);
template std::unique_ptr<imaging::Bitmap> extract<24, false>(tree::image&, std::string&);
template std::unique_ptr<imaging::Bitmap> extract<16, false>(tree::image&, std::string&);
template std::unique_ptr<imaging::Bitmap> extract<8, false>(tree::image&, std::string&);
template std::unique_ptr<imaging::Bitmap> extract<8, true>(tree::image&, std::string&);

bool extract_png(tree::image& image, std::vector<std::uint8_t>& out, std::string& why)
{
    if (image.get_width() == 0 || image.get_height() == 0) {
        why = "the bitmap has no pixels: its width or height is 0";
        return false;
    }
    std::unique_ptr<imaging::Bitmap> bitmap;
    std::size_t paletteEntries = imaging::Bitmap::kPaletteSize;
    switch (image.get_bpp()) {
    // bpp 0 holds palette indices, 1 holds 16-bit pixels, and 2 and 3 hold 32-bit pixels, without
    // and with alpha.
    case 0: {
        bitmap = image.has_alpha() ? extract<8, true>(image, why) : extract<8, false>(image, why);
        if (!bitmap)
            return false;
        // The PNG lists the table and no more, unless a pixel points past it.
        std::size_t used = std::size_t(image.get_png_palette_size()) + 1;
        for (std::uint32_t y = 0; y < bitmap->GetHeight(); ++y)
            for (std::uint32_t x = 0; x < bitmap->GetWidth(); ++x)
                used = std::max<std::size_t>(used, std::size_t{bitmap->GetLine(y)[x]} + 1);
        paletteEntries = used;
        break;
    }
    case 1: bitmap = extract<16, false>(image, why); break;
    case 2: bitmap = extract<24, false>(image, why); break;
    case 3: bitmap = extract<32, true>(image, why); break;
    default:
        why = "the lossless format is not one of 3, 4 and 5";
        return false;
    }
    if (!bitmap)
        return false;
    out = encode(*bitmap, paletteEntries, why);
    // An empty result is how encode reports failure, with why already set.
    return !out.empty();
}

bool extract_jpeg(tree::image& image, std::vector<std::uint8_t>& out, std::string& why)
{
    // A width of 0 is answered with the node's own get_problem text.
    if (image.get_width() == 0) {
        why = image.get_problem();
        return false;
    }
    // The stored file goes out unchanged.
    out = image.get_file_data();
    return true;
}

bool extract_jpeg3(tree::image& image, std::vector<std::uint8_t>& out, std::string& why)
{
    if (image.get_width() == 0) {
        why = image.get_problem();
        return false;
    }
    const std::vector<std::uint8_t>& jpeg = image.get_file_data();
    imaging::Bitmap bitmap;
    try {
        imaging::JpegDecoder decoder;
        decoder.Open(jpeg.data(), jpeg.size());
        decoder.MakeBmp(bitmap);
    } catch (const imaging::Error& e) {
        why = std::string("the JPEG data cannot be decoded: ") + e.what();
        return false;
    }
    // The layer holds one byte per decoded pixel, so a 10 by 4 picture needs at least 40 bytes;
    // the decoded size is used, not the tag's.
    const std::uint64_t pixels = std::uint64_t{bitmap.GetWidth()} * bitmap.GetHeight();
    const CSWFStream* layer = inflate_alpha(*image.get_jpeg3_alpha(), pixels);
    if (!layer || layer->GetSize() < pixels) {
        why = "the alpha data is damaged or shorter than the picture";
        return false;
    }
    imaging::Bitmap mask;
    if (!mask.Create(bitmap.GetWidth(), bitmap.GetHeight(), 8)) {
        why = "the picture has no pixels";
        return false;
    }
    // Copies the layer row by row, width bytes each, with no padding between rows.
    for (std::uint32_t y = 0; y < mask.GetHeight(); ++y)
        std::copy_n(layer->GetData() + std::size_t{y} * mask.GetWidth(), mask.GetWidth(), mask.GetLine(y));
    bitmap.SetAlphaChannel(mask);
    out = encode(bitmap, imaging::Bitmap::kPaletteSize, why);
    return !out.empty();
}

bool extract_image(tree::image& image, std::vector<std::uint8_t>& out, std::string& extension, std::string& why)
{
    switch (image.get_kind()) {
    // Only lossless bitmaps are re-encoded here; embedded PNG and GIF data go out as stored
    // through extract_jpeg.
    case tree::image_data::lossless:
        extension = ".png";
        return extract_png(image, out, why);
    case tree::image_data::png:
        extension = ".png";
        return extract_jpeg(image, out, why);
    case tree::image_data::gif:
        extension = ".gif";
        return extract_jpeg(image, out, why);
    case tree::image_data::jpeg:
        break;
    }
    // JPEG data becomes a PNG only when it has a usable alpha layer; otherwise it is written as
    // stored.
    if (has_alpha_layer(image)) {
        extension = ".png";
        return extract_jpeg3(image, out, why);
    }
    extension = ".jpg";
    return extract_jpeg(image, out, why);
}

bool extract_image(tree::image& image, progress::progress& parent, const OutputPath& path, std::string& why)
{
    // A task of two steps; the first is marked once the bytes are ready, before the write.
    progress::progress task(parent, 2);
    std::vector<std::uint8_t> bytes;
    std::string extension;
    if (!extract_image(image, bytes, extension, why))
        return false;
    task.step();
    // The extension chosen above is appended to the path, so the caller passes a path without one.
    return details::write_bytes(bytes, path + extension, &why);
}

} // namespace vexa::extractor
