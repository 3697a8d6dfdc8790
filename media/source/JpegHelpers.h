#pragma once

#include "imaging/Bitmap.h"
#include "imaging/Exif.h"

#include <memory>
#include <vector>

// Decodes a complete JPEG stream held in memory into a new bitmap (8-bit grey or
// 32-bit colour, as the picture is) and hands its Exif block to `exif`. Null when the
// data cannot be decoded whole or the picture is over the size cap; never throws for
// bad data.
std::unique_ptr<imaging::Bitmap> GetJpeg(const std::vector<unsigned char>& jpeg, imaging::Exif& exif);
