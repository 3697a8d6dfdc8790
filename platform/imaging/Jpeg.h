#pragma once

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Exif.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace imaging {

// Decodes a JPEG held in memory. Open reads only the headers, which is enough for
// the picture size and the Exif block; MakeBmp then decodes the pixels. Every
// failure throws Error, among them data that ends before the picture is complete.
class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // The bytes must stay in place until Close or the decoder's end.
    void Open(const std::uint8_t* data, std::size_t size);
    void Close();

    std::uint32_t GetWidth() const;
    std::uint32_t GetHeight() const;
    // Colour components of the stored picture: 1 grey, 3 colour, 4 CMYK.
    int GetComponents() const;
    const Exif& GetExifData() const { return m_Exif; }

    // Grey pictures become 8-bit bitmaps with a grey palette, all others 32-bit
    // pixels without alpha. On failure the bitmap is left empty.
    void MakeBmp(Bitmap& bitmap);

private:
    struct State;
    std::unique_ptr<State> m_State;
    Exif m_Exif;
};

// Encodes a bitmap as a baseline JPEG of the given quality (1 to 100); alpha is
// dropped and an 8-bit bitmap with a grey palette gives a grey JPEG. Throws Error.
std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality = 90);

} // namespace imaging
