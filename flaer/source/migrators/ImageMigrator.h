#pragma once

#include "context/Detector.h"

#include <cstdint>
#include <memory>

namespace Fla {
class CMediaBits;
}

namespace Tavro {

class CConversion;
class CFrameMigrator;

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

// A bitmap becomes its media item, with the export settings of the movie; nothing is
// placed.
class CImageDetector : public CDetector<CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;

    static std::unique_ptr<CDetector<CFrameMigrator>> Create();
    static bool m_bRegistered;
};

} // namespace Tavro
