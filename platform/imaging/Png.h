#pragma once

#include "platform/imaging/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace imaging {

// Decodes a PNG held in memory, taking the stored sample values as they are (no
// gamma correction). Palette images, and grey images of 8 bits or fewer without
// transparency, give 8-bit bitmaps (grey ones with a grey palette; a palette's
// transparency goes into the entries' alpha and sets the alpha flag); everything
// else gives 32-bit pixels, with the alpha flag when the image carries alpha.
// With `toBgra32` every image gives 32-bit pixels. Throws Error for bad data and
// for pictures over kMaxBitmapPixels.
std::unique_ptr<Bitmap> DecodePng(const std::uint8_t* data, std::size_t size, bool toBgra32 = false);

// Encodes a bitmap as PNG with 8 bits a channel: an 8-bit bitmap as a palette image
// of its first `paletteEntries` colours (1 to 256; no pixel may use an index past
// them), whose alpha goes into a transparency chunk when the bitmap has alpha; a
// 32-bit one as RGB, or as RGBA when it has alpha. Throws Error when the bitmap is
// empty or the encoder fails.
std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap, std::size_t paletteEntries = Bitmap::kPaletteSize);

} // namespace imaging
