/*
 * Turns pictures into the compressed pixel payload of bitmap items and writes it as a chunked
 * record. Pixels come from a bitmap, or from a PNG stream decoded first, and pass through Deflate,
 * which reorders each pixel to alpha, red, green, blue, premultiplies straight colours and
 * compresses slice by slice into one buffer sized by deflateBound. Init and the exception paths
 * fall back on a 7 x 7 placeholder whose compressed bytes are built once and copied into each
 * payload that needs them. Write emits the size fields, then the compressed bytes in
 * length-prefixed chunks ended by a zero word.
 */
#include "fla/media/ParametrizedFactory.h"
#include "fla/media/PngMediaBitsData.h"

#include "platform/imaging/Png.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace Fla {

namespace {

// An opaque near-white square with a red diamond and a small red cross: what a bitmap
// shows until it is given its picture.
constexpr std::uint32_t kPlaceholder[7][7] = {
    {0xFFFFFEEE, 0xFFFFFCFF, 0xFFF7FFFF, 0xFFCA0600, 0xFFFEFEFF, 0xFFFDFDFD, 0xFFFFFFF6},
    {0xFFFFFCFF, 0xFFF7FFFF, 0xFFCF0006, 0xFFF7FFF6, 0xFFD60000, 0xFFFFFEFF, 0xFFFEF8FF},
    {0xFFF7FFFF, 0xFFCF0006, 0xFFFFFFF1, 0xFFD20000, 0xFFFFFAFF, 0xFFCE0100, 0xFFF8FFF9},
    {0xFFCA0600, 0xFFF7FFF6, 0xFFD20000, 0xFFC60400, 0xFFCD0100, 0xFFFBFFFF, 0xFFCE000C},
    {0xFFFEFEFF, 0xFFD60000, 0xFFFFFAFF, 0xFFCD0100, 0xFFF6F8FF, 0xFFCF0408, 0xFFFBFFF5},
    {0xFFFDFDFD, 0xFFFFFEFF, 0xFFCE0100, 0xFFFBFFFF, 0xFFCF0408, 0xFFFDFEFF, 0xFFF8FFFA},
    {0xFFFFFFF6, 0xFFFEF8FF, 0xFFF8FFFA, 0xFFCE000C, 0xFFFBFFF5, 0xFFF8FFFA, 0xFFFFF7FF},
};

// The placeholder as the payload stores it, compressed once.
const std::vector<std::uint8_t>& PlaceholderBits()
{
    // Built once, on the first call, at compression level 1. A failed compression leaves the
    // vector empty, and Init then stores no pixels.
    static const std::vector<std::uint8_t> bits = [] {
        std::uint8_t raw[sizeof kPlaceholder];
        std::size_t at = 0;
        // Each 32-bit pixel is split high byte first, so a value 0xAARRGGBB becomes the bytes AA,
        // RR, GG, BB, which is the stored order.
        for (const auto& row : kPlaceholder)
            for (std::uint32_t pixel : row)
                for (int shift = 24; shift >= 0; shift -= 8)
                    raw[at++] = static_cast<std::uint8_t>(pixel >> shift);
        // compressBound gives the worst-case size, so one call fits; the vector is then cut to the
        // size compress2 reports.
        uLongf size = compressBound(sizeof raw);
        std::vector<std::uint8_t> packed(size);
        if (compress2(packed.data(), &size, raw, sizeof raw, 1) != Z_OK)
            size = 0;
        packed.resize(size);
        return packed;
    }();
    return bits;
}

// Rows are converted and compressed this many bytes at a time.
constexpr std::size_t kSliceBytes = 64 * 1024;

// A straight colour multiplied by its alpha, rounded.
std::uint8_t Premultiply(std::uint8_t colour, std::uint8_t alpha)
{
    // Adding 127 before dividing rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) /
    // 255 = 100, and 255 at alpha 255 stays 255. The int product peaks at 65152, so nothing
    // overflows.
    return static_cast<std::uint8_t>((colour * alpha + 127) / 255);
}

// zlib at level 9 over the pixels as alpha, red, green, blue, the colours multiplied by
// the alpha where the bitmap holds them straight. Empty when the compressor fails.
std::vector<std::uint8_t> Deflate(const imaging::Bitmap& bitmap, bool straight)
{
    // Kept in 64 bits so the product of width, 4 and height does not wrap.
    const std::uint64_t rowBytes = std::uint64_t(bitmap.GetWidth()) * 4;
    const std::uint64_t raw = rowBytes * bitmap.GetHeight();
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        return {};
    // deflateBound sizes the output for the whole raw image, so every deflate call has room and
    // nothing has to be drained mid-stream.
    std::vector<std::uint8_t> packed(deflateBound(&z, static_cast<uLong>(raw)));
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());

    const bool opaque = !bitmap.HasAlpha();
    // Whole rows per slice, at least one: a width of 1000 gives 4000-byte rows and 65536 / 4000 =
    // 16 rows, a 64000-byte slice. The inner max keeps a zero width from dividing by zero.
    const std::uint32_t rowsPerSlice = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, kSliceBytes / std::max<std::uint64_t>(rowBytes, 1)));
    // The slice is no taller than the image, so a 7-row picture allocates room for 7 rows only.
    std::vector<std::uint8_t> slice(static_cast<std::size_t>(rowBytes * std::min<std::uint64_t>(rowsPerSlice, bitmap.GetHeight())));
    int status = Z_OK;
    std::uint32_t y = 0;
    do {
        const std::uint32_t rows = std::min(rowsPerSlice, bitmap.GetHeight() - y);
        std::uint8_t* to = slice.data();
        for (std::uint32_t r = 0; r < rows; ++r) {
            // In memory a pixel is blue, green, red, alpha: the stored order is the reverse.
            const std::uint8_t* from = bitmap.GetLine(y + r);
            for (std::uint32_t x = 0; x < bitmap.GetWidth(); ++x, from += 4, to += 4) {
                // A bitmap without alpha is read as fully opaque, which also sends it down the
                // branch that copies colours unchanged.
                const std::uint8_t alpha = opaque ? 0xFF : from[3];
                to[0] = alpha;
                if (straight && alpha != 0xFF) {
                    to[1] = Premultiply(from[2], alpha);
                    to[2] = Premultiply(from[1], alpha);
                    to[3] = Premultiply(from[0], alpha);
                } else {
                    to[1] = from[2];
                    to[2] = from[1];
                    to[3] = from[0];
                }
            }
        }
        y += rows;
        z.next_in = slice.data();
        // Only the bytes written in this pass are fed in, since the last slice may hold fewer
        // rows.
        z.avail_in = static_cast<uInt>(to - slice.data());
        // Z_FINISH is passed on the slice that reaches the bottom row, Z_NO_FLUSH before it. The
        // loop stops on any status other than Z_OK.
        status = deflate(&z, y == bitmap.GetHeight() ? Z_FINISH : Z_NO_FLUSH);
    } while (status == Z_OK && y < bitmap.GetHeight());
    // Only a stream that reached Z_STREAM_END counts; anything else returns empty, which
    // EncodeImage reports as false.
    const bool ended = status == Z_STREAM_END;
    packed.resize(z.total_out);
    deflateEnd(&z);
    if (!ended)
        return {};
    packed.shrink_to_fit();
    return packed;
}

} // namespace

// Builds an uncompressed 32-bit copy of the placeholder table, pixel by pixel, separate from the
// compressed form Init stores.
imaging::Bitmap MakePlaceholderBitmap()
{
    imaging::Bitmap bitmap;
    bitmap.Create(7, 7, 32);
    for (std::uint32_t y = 0; y < 7; ++y)
        for (std::uint32_t x = 0; x < 7; ++x)
            bitmap.SetPixel(x, y, kPlaceholder[y][x]);
    return bitmap;
}

CPngMediaBitsData::CPngMediaBitsData()
{
    Init();
}

// Copies the prototype when it is a CPngMediaBitsData; otherwise it makes a default payload
// holding the placeholder.
std::unique_ptr<CMediaData<CMediaBits>> CPngMediaBitsData::Create(const CMediaData<CMediaBits>* prototype)
{
    return CreatePayload<CPngMediaBitsData>(prototype);
}

void CPngMediaBitsData::Init()
{
    // The size is set to 7 x 7 to match the placeholder, even when its compressed bytes came out
    // empty.
    m_Bits = PlaceholderBits();
    m_Width = 7;
    m_Height = 7;
}

bool CPngMediaBitsData::EncodeImage(const imaging::Bitmap& bitmap, Colours colours)
{
    try {
        const std::uint64_t width = bitmap.GetWidth();
        const std::uint64_t height = bitmap.GetHeight();
        // The checks run before any packing, so a rejected bitmap never reaches Deflate. The width
        // limit keeps width * 4 inside the 16-bit row field that Write stores (16383 * 4 = 65532).
        if (bitmap.IsEmpty() || width == 0 || height == 0)
            throw MediaError("The bitmap is empty.");
        if (width > kMaxWidth || height > kMaxHeight)
            throw MediaError("The bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is larger than a document can hold (" + std::to_string(kMaxWidth) + " x " +
                             std::to_string(kMaxHeight) + ").");
        const bool straight = colours == Colours::Straight;
        // 32-bit bitmaps are read in place; other depths go through ToBgra32 first, because
        // Deflate reads four bytes per pixel.
        std::vector<std::uint8_t> packed =
            bitmap.GetBitsPerPixel() == 32 ? Deflate(bitmap, straight) : Deflate(bitmap.ToBgra32(), straight);
        if (packed.empty())
            return false;
        // The members change only after packing succeeded, so a false return leaves the earlier
        // picture in place.
        m_Bits = std::move(packed);
        m_Width = static_cast<std::uint16_t>(width);
        m_Height = static_cast<std::uint16_t>(height);
        return true;
    } catch (...) {
        // Any exception replaces whatever the payload held with the placeholder before it
        // propagates.
        Init();
        throw;
    }
}

bool CPngMediaBitsData::EncodeImage(::CStream& png)
{
    try {
        const long from = png.Seek(0, ::CStream::Current);
        const long size = png.GetSize();
        // Reads from the current position to the end; a negative position, or one at or past the
        // end, gives an empty buffer.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(from >= 0 && size > from ? size - from : 0));
        // A short read throws rather than passing a truncated file to the decoder.
        if (static_cast<std::size_t>(png.Read(bytes.data(), static_cast<long>(bytes.size()))) != bytes.size())
            throw MediaError("The PNG image could not be read.");
        const std::unique_ptr<imaging::Bitmap> bitmap = imaging::DecodePng(bytes.data(), bytes.size(), true);
        // PNG pixels are straight, so they are premultiplied as they are packed. The inner call
        // already resets to the placeholder on an exception; this outer catch covers reading and
        // decoding errors.
        return EncodeImage(*bitmap, Colours::Straight);
    } catch (...) {
        Init();
        throw;
    }
}

void CPngMediaBitsData::Adopt(CMediaBits& item)
{
    // Names the item after its number and clears its JPEG size field.
    item.m_Name = "png bits " + std::to_string(item.GetNumber());
    item.m_JpegDataSize = 0;
}

void CPngMediaBitsData::Write(CStream& out) const
{
    out.WriteByte(3);
    out.WriteByte(5);
    // EncodeImage admits no width whose row length would not fit.
    out.WriteWord(static_cast<std::uint16_t>(m_Width * 4));
    out.WriteWord(m_Width);
    out.WriteWord(m_Height);
    out.WriteLong(0);
    // The four longs are 0, width * 20, 0, height * 20: for the 7 x 7 placeholder, 0, 140, 0, 140.
    out.WriteLong(std::uint32_t{m_Width} * 20);
    out.WriteLong(0);
    out.WriteLong(std::uint32_t{m_Height} * 20);
    out.WriteWord(0x0101);
    // The compressed bytes go out in runs of at most kChunkSize, each after its 16-bit length:
    // 5000 bytes become runs of 2048, 2048 and 904.
    for (std::size_t at = 0; at < m_Bits.size(); at += kChunkSize) {
        const std::size_t length = std::min(kChunkSize, m_Bits.size() - at);
        out.WriteWord(static_cast<std::uint16_t>(length));
        out.WriteBytes(m_Bits.data() + at, length);
    }
    // A zero length ends the runs; with no bits, this is the only run word written.
    out.WriteWord(0);
}

} // namespace Fla
