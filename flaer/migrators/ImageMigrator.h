#pragma once

#include <cstdint>

namespace Fla {
class CMediaBits;
}

namespace Tavro {

class CConversion;

// Makes the bitmap media item "Image <id>" of a bitmap of the movie, once: JPEGs stay
// JPEG (one canonical stream, a DefineBits joined with the movie's tables); lossless
// bitmaps, JPEGs with alpha data and PNG pictures become the document's compressed
// bitmap payload. Placed images and bitmap fills both find their item through it.
class CImageMigrator {
public:
    explicit CImageMigrator(CConversion* conversion) : m_Conversion(conversion) {}

    // The item of the bitmap `id`; null when the movie has no bitmap of that id or it
    // cannot be converted, which is said once per bitmap.
    Fla::CMediaBits* Migrate(unsigned long id);

private:
    CConversion* m_Conversion;
};

} // namespace Tavro
