#pragma once

#include "base/EngineProfile.h"
#include "imaging/Bitmap.h"
#include "imaging/Exif.h"

#include <memory>
#include <vector>

class CJPEGDataItem;

// Decodes a complete JPEG stream held in memory into a new bitmap (8-bit grey or
// 32-bit colour, as the picture is) and hands its Exif block to `exif`. Null when the
// data cannot be decoded whole or the picture is over the size cap; never throws for
// bad data.
std::unique_ptr<imaging::Bitmap> GetJpeg(const std::vector<unsigned char>& jpeg, imaging::Exif& exif);

// Decodes the JPEG data of a SWF bitmap item: the item's bytes are first made one
// canonical JPEG stream (in the form `profile` makes). Null for data that is not a
// decodable JPEG (a PNG or GIF stored in a DefineBitsJPEG2 or 3 among them).
std::unique_ptr<imaging::Bitmap> CreateJpeg(CJPEGDataItem* item, imaging::Exif& exif,
                                            EngineProfile profile = EngineProfile::Main);
// The same for a DefineBits image whose tables stand in the movie's JPEGTables tag
// (`tables` null when the movie has none).
std::unique_ptr<imaging::Bitmap> CreateJpeg(CJPEGDataItem* tables, CJPEGDataItem* image, imaging::Exif& exif,
                                            EngineProfile profile = EngineProfile::Main);
