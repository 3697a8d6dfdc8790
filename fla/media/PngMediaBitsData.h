#pragma once

#include "fla/media/Media.h"

#include "platform/imaging/Bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Fla {

// The 7 x 7 placeholder picture that bitmap payloads hold until they get their own.
imaging::Bitmap MakePlaceholderBitmap();

// A bitmap stored as zlib-compressed 32-bit pixels: alpha, red, green, blue (each
// pixel big-endian), rows from top to bottom, the colours multiplied by the alpha as
// in the movie's own 32-bit bitmaps. A new payload holds a small placeholder picture
// until it is given a real one.
class CPngMediaBitsData : public CMediaData<CMediaBits> {
public:
    static constexpr MediaBitsDataType kKey = MediaBitsPng;
    // The record keeps the row length in bytes in a 16-bit field.
    static constexpr std::uint32_t kMaxWidth = 0xFFFF / 4;
    static constexpr std::uint32_t kMaxHeight = 0xFFFF;
    // The compressed pixels are stored in runs of at most this many bytes.
    static constexpr std::size_t kChunkSize = 2048;

    CPngMediaBitsData();
    CPngMediaBitsData(const CPngMediaBitsData&) = default;
    CPngMediaBitsData& operator=(const CPngMediaBitsData&) = default;

    static std::unique_ptr<CMediaData<CMediaBits>> Create(const CMediaData<CMediaBits>* prototype);

    void Write(CStream& out) const override;
    void Adopt(CMediaBits& item) override;

    // Packs the pixels of a bitmap (8-bit ones through their palette). False, and the
    // payload unchanged, when the compressor fails. An empty picture, or one the record
    // cannot describe (wider than kMaxWidth, higher than kMaxHeight), throws MediaError;
    // any exception leaves the placeholder in the payload. (Bitmaps themselves are
    // capped in pixels when they are made.)
    // `colours` says how the bitmap holds them: straight colours are multiplied by
    // their alpha as they are packed.
    enum class Colours { Premultiplied, Straight };
    bool EncodeImage(const imaging::Bitmap& bitmap, Colours colours = Colours::Premultiplied);
    // Decodes the PNG file held in the stream from its position to its end (straight
    // colours), then packs it. The decoder's exception passes on, the placeholder in
    // the payload.
    bool EncodeImage(::CStream& png);
    // Puts the 7 x 7 placeholder picture into the payload.
    void Init();

    const std::vector<std::uint8_t>& GetBits() const { return m_Bits; }
    std::uint16_t GetWidth() const { return m_Width; }
    std::uint16_t GetHeight() const { return m_Height; }

private:
    std::vector<std::uint8_t> m_Bits;
    std::uint16_t m_Width = 0;
    std::uint16_t m_Height = 0;
};

} // namespace Fla
