#pragma once

#include "LowCoreBase/base/AtomicFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBitsLossLessItem;
enum class BitmapDataState : std::uint8_t;

namespace imaging {
class Bitmap;
}
namespace progress {
class progress;
}
namespace vexa::tree {
class image;
}

// The native files of the Images group: JPEG bitmaps are copied as JPEG files (or as
// the PNG or GIF files a JPEG tag may hold), and lossless bitmaps and JPEGs with an
// alpha layer are written as PNG. Each writer answers whether it wrote its file and,
// when not, says why in `why`.
namespace vexa::extractor {

// Writes `path` plus the extension the bitmap's data calls for, as a subtask of two
// steps of `parent`. What the file leaves out of the bitmap, or what nothing vouches
// for in it, goes into `note` when the file is written.
bool extract_image(tree::image& image, progress::progress& parent, const OutputPath& path, std::string& why,
                   std::string* note = nullptr);
// The bytes of the file and its extension (with the dot).
bool extract_image(tree::image& image, std::vector<std::uint8_t>& out, std::string& extension, std::string& why,
                   std::string* note = nullptr);

// The stored file of a JPEG kind: one canonical JPEG stream, or the PNG or GIF file.
bool extract_jpeg(tree::image& image, std::vector<std::uint8_t>& out, std::string& why);
// A DefineBitsJPEG3 with its alpha layer, as an RGBA PNG.
bool extract_jpeg3(tree::image& image, std::vector<std::uint8_t>& out, std::string& why);
// A lossless bitmap as PNG: palette images stay palette images (with their alpha in a
// transparency chunk), the others become RGB or RGBA. A body without its zlib check
// is written as it inflates, and `note` says so.
bool extract_png(tree::image& image, std::vector<std::uint8_t>& out, std::string& why, std::string* note = nullptr);
// What a file that holds a lossless bitmap's pixels as they inflate says of them when
// the zlib check of its body fails or is missing; null for any other bitmap.
const char* check_note(tree::image& image);
// The same for a lossless bitmap's body in that state; null for any other state.
const char* check_note(BitmapDataState state);
// What a document that holds a lossless bitmap says of the pixels the conversion gave
// it: those of a body whose check fails or is missing as it inflates (check_note), and
// those past the end of a body that ends early as transparent black; empty for a whole
// bitmap.
std::string document_note(CBitsLossLessItem& bitmap);

// The pixel readers of the lossless formats, over the object model's decoder: 32 bits
// with alpha (premultiplied colour made straight), 24 bits, 16 bits (15-bit colour),
// and 8-bit colour-mapped without and with alpha. Null, with the reason, for data that
// cannot be used.
template <int Bits, bool Alpha>
std::unique_ptr<imaging::Bitmap> extract(tree::image& image, std::string& why);

} // namespace vexa::extractor
