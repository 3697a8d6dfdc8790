#pragma once

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Exif.h"

#include <memory>
#include <string>
#include <vector>

// The one way from a JPEG of a movie to its pixels: the JPEG data of a bitmap tag is
// first made one canonical stream (CanonizeJpeg of the object model), then decoded
// here.
//
// Decodes a complete JPEG stream held in memory into a new bitmap (8-bit grey or
// 32-bit colour, as the picture is) and hands its Exif block to `exif`. Null when the
// data cannot be decoded whole or the picture is over the size cap, with the reason
// in `why` when given; never throws for bad data.
std::unique_ptr<imaging::Bitmap> GetJpeg(const std::vector<unsigned char>& jpeg, imaging::Exif& exif,
                                         std::string* why = nullptr);
