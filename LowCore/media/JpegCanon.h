#pragma once

#include "LowCoreBase/base/EngineProfile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CJPEGDataItem;

// What the bytes of a JPEG data item really are: movies of version 8 and later may
// store a PNG or GIF file in DefineBitsJPEG2 and DefineBitsJPEG3.
enum class EmbeddedImageFormat { Jpeg, Png, Gif };
EmbeddedImageFormat GetEmbeddedImageFormat(const std::uint8_t* data, std::size_t size);
EmbeddedImageFormat GetEmbeddedImageFormat(CJPEGDataItem* item);

// The item's JPEG bytes as one stream from SOI to EOI: a tables stream and an image
// stream merge, stray SOI and EOI markers and bytes between segments go, a leading
// EOI SOI pair is repaired and the APP0 segment comes first. Never empty (FF D8 FF D9
// at least). PNG and GIF data are answered unchanged. The item's stream is left at
// its end. The converter's profile leaves every segment in stream order.
std::vector<unsigned char> CanonizeJpeg(CJPEGDataItem* item, EngineProfile profile = EngineProfile::Main);
// A DefineBits image together with the movie's JPEGTables data (null when the movie
// has none).
std::vector<unsigned char> CanonizeJpeg(CJPEGDataItem* tables, CJPEGDataItem* image,
                                        EngineProfile profile = EngineProfile::Main);
