#pragma once

#include "LowCore/media/Bitmaps.h"
#include "LowCoreBase/base/EngineProfile.h"

#include "platform/imaging/Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

class CDefineBitsJPEG3Tag;

// The pixels of a movie's lossless bitmaps and of its JPEGs with alpha data as 32-bit
// bitmaps, which the document stores as its compressed bitmap payload.
namespace Tavro {

// Why a bitmap could not be made, and what was made up for a damaged one.
struct BitmapNotes {
    std::string why;
    BitmapRepairs repairs;
    std::uint64_t missingAlpha = 0;   // pixels past the end of a JPEG's alpha data: transparent
    bool alphaless = false;           // a JPEG's alpha data is missing or inflates to nothing
};

// DefineBitsLossless in formats 3, 4 and 5: opaque pixels ("B8G8R8X8").
std::unique_ptr<imaging::Bitmap> CreateBitmap(CBitsLossLessItem* item, BitmapNotes& notes);
// DefineBitsLossless2 in formats 3 and 5: pixels with alpha ("B8G8R8A8"), colours kept
// as stored (multiplied by their alpha). Format 4 has no alpha form: null.
std::unique_ptr<imaging::Bitmap> CreateBitmapWithAlpha(CBitsLossLessItem* item, BitmapNotes& notes);
// DefineBitsJPEG3: the JPEG picture with its inflated alpha data as the alpha of each
// pixel. Alpha data that is missing or inflates to nothing is said in `notes`: the
// player shows such a picture opaque. The JPEG is read in the form `profile` gives it.
std::unique_ptr<imaging::Bitmap> CreateBitmapWithAlpha(CDefineBitsJPEG3Tag* tag, BitmapNotes& notes,
                                                       EngineProfile profile);

} // namespace Tavro
