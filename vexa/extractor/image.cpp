/*
 * Turns a tree image into file bytes and writes them. Lossless bitmaps are decoded through a pixel
 * sink and encoded as PNG, and the PNG or GIF a JPEG tag holds, like a plain JPEG, is copied as
 * stored. A DefineBitsJPEG3 with a usable alpha layer is decoded, given that layer as its alpha
 * channel, made straight again and encoded as PNG. extract_image picks the path from the image's
 * kind and alpha layer and sets the extension, and its progress overload writes the bytes to the
 * output path plus that extension. Notes report zlib-check trouble or a short alpha layer while
 * the file is still written.
 */
#include "vexa/extractor/image.h"

#include "vexa/extractor/details/write.h"
#include "vexa/progress/progress.h"
#include "vexa/tree/image.h"

#include "LowCore/media/Bitmaps.h"
#include "LowCore/movie/DumpItems.h"
#include "LowCoreBase/base/Counted.h"
#include "media/codecs/JpegHelpers.h"

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Error.h"
#include "platform/imaging/Exif.h"
#include "platform/imaging/Png.h"

#include <algorithm>

namespace vexa::extractor {

namespace {

// Colour stored multiplied by its alpha, made straight again.
std::uint8_t straight(std::uint8_t colour, std::uint8_t alpha)
{
    // Alpha 0 would divide by zero, and 255 leaves the colour as it is.
    if (alpha == 0 || alpha == 255)
        return colour;
    // Rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128, and colour 200 at
    // alpha 100 gives 510, which is clamped to 255.
    const unsigned value = (unsigned{colour} * 255 + alpha / 2) / alpha;
    return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

// The inflated alpha layer of a DefineBitsJPEG3, null when it does not inflate.
const CSWFStream* inflate_alpha(CZDumpItem& alpha, std::uint64_t pixels)
{
    // The expected size is the pixel count; the layer counts as inflated only when m_Compressed is
    // clear after GetData.
    if (alpha.m_Compressed)
        alpha.m_UncompressedSize = static_cast<std::int32_t>(pixels);
    const CSWFStream* layer = alpha.GetData();
    return alpha.m_Compressed ? nullptr : layer;
}

enum class alpha_layer { none, whole, shorter, damaged };

// A DefineBitsJPEG3 whose alpha data is empty, or inflates to nothing, is a plain
// JPEG; one whose data is damaged still counts, so that the damage is reported.
alpha_layer alpha_layer_of(tree::image& image)
{
    CZDumpItem* alpha = image.get_jpeg3_alpha();
    // A zero width also yields none, so extract_image falls to extract_jpeg, which reports the
    // image's problem.
    if (!alpha || alpha->m_Data->GetSize() == 0 || image.get_width() == 0)
        return alpha_layer::none;
    // The product is taken in 64 bits so a large width times height cannot wrap.
    const std::uint64_t pixels = std::uint64_t{image.get_width()} * image.get_height();
    const CSWFStream* layer = inflate_alpha(*alpha, pixels);
    if (!layer)
        return alpha_layer::damaged;
    if (layer->GetSize() == 0)
        return alpha_layer::none;
    // A layer longer than the picture counts as whole; extract_jpeg3 copies only width times
    // height bytes of it.
    return layer->GetSize() < pixels ? alpha_layer::shorter : alpha_layer::whole;
}

// On encoder failure the result is empty and `why` says so; callers take an empty vector as
// failure.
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

namespace {

// Fills a bitmap of the image's size with the pixels the object model decodes: 8-bit
// colour-mapped pixels with their table as the palette (entries past it black, and
// transparent when the bitmap has alpha), or 32-bit pixels with straight colour.
template <int Bits, bool Alpha>
class bitmap_sink : public CLosslessPixelSink {
public:
    // The bitmap's size comes from the image, not from Begin's arguments, which are ignored.
    explicit bitmap_sink(tree::image& image) : m_image(image) {}

    bool Begin(std::uint32_t, std::uint32_t, std::string& why) override
    {
        m_bitmap = std::make_unique<imaging::Bitmap>();
        // The 16- and 24-bit formats also get a 32-bit bitmap; only Alpha adds an alpha channel.
        if (!m_bitmap->Create(m_image.get_width(), m_image.get_height(), Bits == 8 ? 8 : 32, Alpha)) {
            why = "the bitmap has no pixels or more than allowed";
            return false;
        }
        return true;
    }

    void Palette(const std::uint8_t* rgba, std::size_t entries) override
    {
        // Every one of the bitmap's palette entries is set, so indices past the table never read
        // an unset entry.
        for (std::size_t i = 0; i < imaging::Bitmap::kPaletteSize; ++i) {
            imaging::PaletteEntry e{0, 0, 0, static_cast<std::uint8_t>(Alpha ? 0 : 255)};
            // Table colours with alpha are stored multiplied by it, as 32-bit pixels are.
            if (i < entries) {
                const std::uint8_t* c = rgba + i * 4;
                e = Alpha ? imaging::PaletteEntry{straight(c[0], c[3]), straight(c[1], c[3]), straight(c[2], c[3]), c[3]}
                          : imaging::PaletteEntry{c[0], c[1], c[2], c[3]};
            }
            m_bitmap->SetPaletteEntry(i, e);
        }
    }

    void Row(std::uint32_t y, const std::uint8_t* pixels) override
    {
        const std::uint32_t width = m_bitmap->GetWidth();
        std::uint8_t* out = m_bitmap->GetLine(y);
        // For 32-bit rows the first and third colour bytes trade places, and alpha stays fourth.
        if constexpr (Bits == 8) {
            std::copy_n(pixels, width, out);
        } else {
            for (std::uint32_t x = 0; x < width; ++x, out += 4, pixels += 4) {
                out[0] = straight(pixels[2], pixels[3]);
                out[1] = straight(pixels[1], pixels[3]);
                out[2] = straight(pixels[0], pixels[3]);
                out[3] = pixels[3];
            }
        }
    }

    // Hands the bitmap over; the sink holds none afterwards.
    std::unique_ptr<imaging::Bitmap> take() { return std::move(m_bitmap); }

private:
    tree::image& m_image;
    std::unique_ptr<imaging::Bitmap> m_bitmap;
};

} // namespace

template <int Bits, bool Alpha>
std::unique_ptr<imaging::Bitmap> extract(tree::image& image, std::string& why)
{
    static_assert(Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32);
    CBitsLossLessItem* item = image.get_lossless();
    if (!item) {
        why = "the tag holds no bitmap";
        return nullptr;
    }
    // When Begin refuses the size, its reason reaches `why` and ReadPixels returns false.
    bitmap_sink<Bits, Alpha> sink(image);
    if (!item->ReadPixels(sink, why))
        return nullptr;
    return sink.take();
}

// The five combinations extract_png chooses from.
template std::unique_ptr<imaging::Bitmap> extract<32, true>(tree::image&, std::string&);
template std::unique_ptr<imaging::Bitmap> extract<24, false>(tree::image&, std::string&);
template std::unique_ptr<imaging::Bitmap> extract<16, false>(tree::image&, std::string&);
template std::unique_ptr<imaging::Bitmap> extract<8, false>(tree::image&, std::string&);
template std::unique_ptr<imaging::Bitmap> extract<8, true>(tree::image&, std::string&);

bool extract_png(tree::image& image, std::vector<std::uint8_t>& out, std::string& why, std::string* note)
{
    // Rejected before any decoding, so the sink never creates an empty bitmap.
    if (image.get_width() == 0 || image.get_height() == 0) {
        why = "the bitmap has no pixels: its width or height is 0";
        return false;
    }
    std::unique_ptr<imaging::Bitmap> bitmap;
    std::size_t paletteEntries = imaging::Bitmap::kPaletteSize;
    // Codes 0 to 3 pick the colour-mapped, 16-bit, 24-bit and 32-bit-with-alpha decoders.
    switch (image.get_bpp()) {
    case 0: {
        bitmap = image.has_alpha() ? extract<8, true>(image, why) : extract<8, false>(image, why);
        if (!bitmap)
            return false;
        // The PNG lists the table and no more, unless a pixel points past it.
        std::size_t used = std::size_t(image.get_png_palette_size()) + 1;
        // If the stored palette size is 15, `used` starts at 16; a pixel with index 20 raises it
        // to 21, so every index has an entry.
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
    // On failure encode has already set `why`.
    out = encode(*bitmap, paletteEntries, why);
    if (out.empty())
        return false;
    // The note is set only when the caller asked for one and the pixel data had a check problem;
    // the PNG is still written.
    if (const char* said = check_note(image); note && said)
        *note = said;
    return true;
}

const char* check_note(tree::image& image)
{
    const CBitsLossLessItem* item = image.get_lossless();
    // An image without a lossless item has no note.
    return item ? check_note(item->GetDataState()) : nullptr;
}

const char* check_note(BitmapDataState state)
{
    switch (state) {
    case BitmapDataState::CheckMissing:
        return "the pixel data lacks its zlib check; its pixels are written as they inflate, unchecked";
    case BitmapDataState::Damaged:
        return "the pixel data fails its zlib check; its pixels are written as they inflate, and some may be wrong";
    default:
        return nullptr;
    }
}

// Builds the damage note an FLA document carries: check problems first, then, for a body of the
// wrong length only, a count of the pixels the conversion made up.
std::string document_note(CBitsLossLessItem& bitmap)
{
    const BitmapDataState state = bitmap.GetDataState();
    if (const char* said = check_note(state))
        return said;
    if (state != BitmapDataState::WrongLength)
        return {};
    // The conversion's reading of the short body, which counts the pixels it made up.
    std::vector<std::uint8_t> rgba;
    std::string why;
    BitmapRepairs repairs;
    // No note when the conversion fails or made up no pixels.
    if (!bitmap.GetRGBA(rgba, why, repairs) || repairs.missingPixels == 0)
        return {};
    return "the pixel data ends early; " + Str::Counted(repairs.missingPixels, "pixel is", "pixels are") +
           " written transparent black";
}

bool extract_jpeg(tree::image& image, std::vector<std::uint8_t>& out, std::string& why)
{
    // A zero width marks an image the tree could not read, and its recorded problem becomes the
    // reason.
    if (image.get_width() == 0) {
        why = image.get_problem();
        return false;
    }
    // The bytes are copied as the movie holds them, with no decoding.
    out = image.get_file_data();
    return true;
}

bool extract_jpeg3(tree::image& image, std::vector<std::uint8_t>& out, std::string& why)
{
    if (image.get_width() == 0) {
        why = image.get_problem();
        return false;
    }
    imaging::Exif exif;
    std::string reason;
    // Only this path decodes the JPEG, because its colours must be combined with the alpha layer.
    const std::unique_ptr<imaging::Bitmap> decoded = GetJpeg(image.get_file_data(), exif, &reason);
    if (!decoded) {
        why = "the JPEG data cannot be decoded: " + reason;
        return false;
    }
    imaging::Bitmap& bitmap = *decoded;
    const std::uint64_t pixels = std::uint64_t{bitmap.GetWidth()} * bitmap.GetHeight();
    // Re-inflated for the decoded picture's size, which is what the alpha must cover;
    // extract_image comes here only when alpha_layer_of found a layer.
    const CSWFStream* layer = inflate_alpha(*image.get_jpeg3_alpha(), pixels);
    if (!layer) {
        why = "the alpha data is damaged";
        return false;
    }
    // Checked again against the decoded size, which can differ from the size the tree reports.
    if (layer->GetSize() < pixels) {
        why = "the alpha data is shorter than the picture";
        return false;
    }
    imaging::Bitmap mask;
    if (!mask.Create(bitmap.GetWidth(), bitmap.GetHeight(), 8)) {
        why = "the picture has no pixels";
        return false;
    }
    // The layer is one byte per pixel, row after row; bytes past width times height are ignored.
    for (std::uint32_t y = 0; y < mask.GetHeight(); ++y)
        std::copy_n(layer->GetData() + std::size_t{y} * mask.GetWidth(), mask.GetWidth(), mask.GetLine(y));
    bitmap.SetAlphaChannel(mask);
    // The picture's colour is stored multiplied by the alpha layer.
    for (std::uint32_t y = 0; y < bitmap.GetHeight(); ++y) {
        std::uint8_t* p = bitmap.GetLine(y);
        for (std::uint32_t x = 0; x < bitmap.GetWidth(); ++x, p += 4)
            for (int c = 0; c < 3; ++c)
                p[c] = straight(p[c], p[3]);
    }
    // The full palette size is passed because this bitmap has no colour table to trim.
    out = encode(bitmap, imaging::Bitmap::kPaletteSize, why);
    return !out.empty();
}

bool extract_image(tree::image& image, std::vector<std::uint8_t>& out, std::string& extension, std::string& why,
                   std::string* note)
{
    // Only JPEG data goes on to the alpha check; PNG and GIF keep their own format.
    switch (image.get_kind()) {
    case tree::image_data::lossless:
        extension = ".png";
        return extract_png(image, out, why, note);
    case tree::image_data::png:
        extension = ".png";
        return extract_jpeg(image, out, why);
    case tree::image_data::gif:
        extension = ".gif";
        return extract_jpeg(image, out, why);
    case tree::image_data::jpeg:
        break;
    }
    switch (alpha_layer_of(image)) {
    case alpha_layer::whole:
    case alpha_layer::damaged:
        extension = ".png";
        return extract_jpeg3(image, out, why);
    // A short layer is dropped and the picture is written as a plain JPEG with a note.
    case alpha_layer::shorter:
        // Players show such a picture whole and opaque.
        if (note)
            *note = "the alpha data is shorter than the picture; the picture is written without it, as players show it";
        break;
    case alpha_layer::none:
        break;
    }
    extension = ".jpg";
    return extract_jpeg(image, out, why);
}

bool extract_image(tree::image& image, progress::progress& parent, const OutputPath& path, std::string& why,
                   std::string* note)
{
    // A task of two steps; the first is counted once the bytes are ready.
    progress::progress task(parent, 2);
    std::vector<std::uint8_t> bytes;
    std::string extension;
    if (!extract_image(image, bytes, extension, why, note))
        return false;
    task.step();
    // On a failed write `why` carries the reason.
    return details::write_bytes(bytes, path + extension, &why);
}

} // namespace vexa::extractor
