/*
 * Builds document palettes from PNG data, held either in a byte buffer or in the rest of a stream.
 * The stream overload reads the remaining bytes and hands them to the buffer overload. That
 * overload decodes the image, sizes the palette to at most 128 rows, and fills each row with up to
 * 21 colours taken from the pixels through ColorFromArgb.
 */
#include "flaer/options/Tuning.h"

#include "LowCoreBase/base/Stream.h"
#include "platform/imaging/Error.h"
#include "platform/imaging/Png.h"

#include <algorithm>
#include <memory>

namespace Tavro {

// Splits the channels by shifting, so 0x80FF0000 gives red 255, green 0, blue 0 and alpha 128;
// each cast keeps only the low byte.
Fla::CColor ColorFromArgb(std::uint32_t argb)
{
    return Fla::CColor(static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                       static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24));
}

bool PaletteMaker::Make(Palette& palette, const void* data, unsigned long size)
{
    std::unique_ptr<imaging::Bitmap> bitmap;
    try {
        bitmap = imaging::DecodePng(static_cast<const std::uint8_t*>(data), size);
    } catch (const imaging::Error&) {
        return false;
    }
    const std::size_t rows = std::min<std::size_t>(bitmap->GetHeight(), kMaxRows);
    const std::size_t columns = std::min<std::size_t>(bitmap->GetWidth(), Palette::kColumns);
    // The rows are resized before the depth check, so a false result for a non-32-bit image still
    // leaves the palette resized.
    palette.m_Rows.assign(rows, Palette::PrivatePalette{});
    // The decoder gives palette images as 8-bit indexes and everything else as 32-bit
    // pixels (opaque ones with alpha 255), so of the depths a palette takes only the
    // 32-bit one can come back.
    if (bitmap->GetBitsPerPixel() != 32)
        return false;
    // Pixels beyond column 21 or row 128 are ignored; an image narrower than 21 pixels leaves the
    // rest of each row as newly constructed.
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            palette.m_Rows[r][c] = ColorFromArgb(bitmap->GetPixel(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r)));
    return true;
}

bool PaletteMaker::Make(Palette& palette, CStream* stream)
{
    // Seeking by zero from the current position only reports where the stream stands.
    const long position = stream->Seek(0, CStream::Current);
    const long size = stream->GetSize();
    // A position past the end gives an empty buffer rather than a negative size.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(0L, size - position)));
    const long read = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<long>(bytes.size()));
    // A short or failed read shrinks the buffer to what arrived, so the decoder sees only bytes
    // actually read.
    bytes.resize(static_cast<std::size_t>(std::max(0L, read)));
    return Make(palette, bytes.data(), bytes.size());
}

} // namespace Tavro
