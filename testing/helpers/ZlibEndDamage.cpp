/*
 * Builds the table of zlib end-damage cases, each a one-bitmap movie paired with the plain bytes
 * its zlib data holds, how many of them inflate, and the lines each job is expected to give.
 * Pixels, MappedPixels and AlphaLayer supply known plain bytes; zlib and zlib_without_end turn
 * them into whole or damaged streams; Lossless and MovieOf wrap a stream into the fixed four-tag
 * movie. CompressedWithoutEnd damages the movie's own compressed body instead of a bitmap's body.
 */
#include "testing/helpers/ZlibEndDamage.h"

#include "testing/helpers/TagBuilder.h"

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Jpeg.h"

namespace testing_support {

namespace {

using namespace movie_builder;

// Opaque pixels whose colours change across the picture, so that a pixel lost shows.
Bytes Pixels()
{
    // 64 pixels of four bytes, 256 in all, opaque byte first; the largest values, at x = y = 7,
    // are 252, 252 and 196, so no channel wraps.
    Bytes raw;
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
            raw.insert(raw.end(), {0xFF, static_cast<std::uint8_t>(x * 36), static_cast<std::uint8_t>(y * 36),
                                   static_cast<std::uint8_t>(x * y * 4)});
    return raw;
}

// A colour table of four opaque colours with alpha, then the pixels' indexes, the last
// past the table.
Bytes MappedPixels()
{
    // Four table entries of four bytes each, every one ending in 0xFF.
    Bytes raw = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF, 0x70, 0x80, 0x90, 0xFF, 0xA0, 0xB0, 0xC0, 0xFF};
    for (unsigned i = 0; i < 64; ++i)
        raw.push_back(static_cast<std::uint8_t>(i == 63 ? 9 : i % 4));
    return raw;
}

// An alpha value for each pixel of an 8 x 8 picture, changing across it.
Bytes AlphaLayer()
{
    Bytes raw;
    // Falls from 255 to 66 at i = 63, never wrapping.
    for (unsigned i = 0; i < 64; ++i)
        raw.push_back(static_cast<std::uint8_t>(255 - i * 3));
    return raw;
}

Bytes Picture()
{
    imaging::Bitmap bitmap;
    bitmap.Create(8, 8, 32);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            bitmap.SetPixel(x, y, 0xFF000000u | (x * 32) << 16 | (y * 32) << 8 | 0x40);
    // These JPEG bytes become the picture part of the tag-35 body in the alpha case.
    return imaging::EncodeJpeg(bitmap);
}

TagRecord Lossless(const Bytes& zlibPixels)
{
    // Tag-36 body: character id 1, format 5, width 8, height 8, then the zlib data as given.
    return {36, BitWriter().u16(1).u8(5).u16(8).u16(8).bytes(zlibPixels).done()};
}

Bytes MovieOf(const TagRecord& bitmap)
{
    return movie({bitmap, shape3(2, 1), define_sprite(3, {place(2, 1), show_frame()}), place(3, 1), show_frame()});
}

// The whole movie compressed, its body lacking its end.
Bytes CompressedWithoutEnd(std::size_t cut)
{
    const Bytes plain = MovieOf(Lossless(zlib(Pixels())));
    // The first eight bytes of the plain movie stay uncompressed, with 'C' marking the rest as
    // compressed; the length field keeps the plain size.
    Bytes movie(plain.begin(), plain.begin() + 8);
    movie[0] = 'C';
    const Bytes body = zlib_without_end(Bytes(plain.begin() + 8, plain.end()), cut);
    movie.insert(movie.end(), body.begin(), body.end());
    return movie;
}

Bytes BodyOf(const Bytes& movie)
{
    // Drops the same eight header bytes, leaving exactly what a compressed body inflates to.
    return Bytes(movie.begin() + 8, movie.end());
}

} // namespace

std::vector<ZlibEndDamage> ZlibEndDamageCases()
{
    const Bytes pixels = Pixels();
    Bytes cut = zlib(pixels);
    // Half of the full stream is kept; 91 of the 256 bytes inflate, 22 whole pixels plus 3 bytes,
    // so 64 - 22 = 42 pixels lack data.
    cut.resize(cut.size() / 2);
    Bytes header = zlib(pixels);
    // Only the two-byte zlib header is left, so nothing inflates and the bitmap is left out.
    header.resize(2);
    const Bytes mapped = MappedPixels();
    const Bytes alpha = AlphaLayer();
    Bytes alphaCut = zlib(alpha);
    // Of the 64 alpha bytes 30 inflate, so 64 - 30 = 34 pixels are transparent.
    alphaCut.resize(alphaCut.size() / 2);
    const Bytes jpeg = Picture();
    // What the compressed-movie cases must inflate to, and all of it does.
    const Bytes plainMovie = BodyOf(MovieOf(Lossless(zlib(pixels))));
    const std::string lacks = "the pixel data lacks its zlib check; its pixels are written as they inflate, unchecked";
    const std::string bodyLacks =
        "The movie's compressed body lacks its zlib check; it is used as it inflates, unchecked.";
    const std::string bitmapLacks =
        "Bitmap #1: its data lacks its zlib check; its pixels are kept as they inflate, unchecked.";
    const std::string pastTable = "1 pixel names a colour past its colour table and takes the first colour";
    const std::string leftOut = "the pixel data does not inflate";
    const std::string alphaEnds = "its alpha data ends early; 34 pixels are transparent";
    // Every pixel inflates: only the check is missing, with the end of the deflate data.
    const auto withoutEnd = [&](const char* name, std::size_t cut) {
        return ZlibEndDamage{name,
                             MovieOf(Lossless(zlib_without_end(pixels, cut))),
                             pixels,
                             pixels.size(),
                             "",
                             {bitmapLacks},
                             "Images/Image 1: " + lacks + ".",
                             "Image 1.png",
                             {lacks}};
    };
    // Each entry lists name, movie, raw, inflating, movieWarning, conversion, picture, pictureFile
    // and document, in the order of ZlibEndDamage's fields. In the colour-mapped case the extra
    // byte 3 is the table size minus one, four colours; the JPEG case gives the JPEG's length, the
    // JPEG, then the cut alpha stream.
    return {
        {"a bitmap whose deflate data is cut",
         MovieOf(Lossless(cut)),
         pixels,
         91,
         "",
         {"Bitmap #1: its data ends early; 42 pixels are transparent black."},
         "Images/Image 1 was not written: the pixel data is shorter than the bitmap needs.",
         "",
         {"the pixel data ends early; 42 pixels are written transparent black"}},
        withoutEnd("a bitmap without its check and the end code of its last block", 5),
        withoutEnd("a bitmap without its check and its last block", 6),
        {"a bitmap whose deflate data ends after its header",
         MovieOf(Lossless(header)),
         pixels,
         0,
         "",
         {"Bitmap #1 is left out: " + leftOut + "."},
         "Images/Image 1 was not written: " + leftOut + ".",
         "",
         {"it is left out: " + leftOut}},
        {"a colour-mapped bitmap without its check, a pixel past its colour table",
         MovieOf({36, BitWriter().u16(1).u8(3).u16(8).u16(8).u8(3).bytes(zlib_without_end(mapped, 5)).done()}),
         mapped,
         mapped.size(),
         "",
         {bitmapLacks, "Bitmap #1: " + pastTable + "."},
         "Images/Image 1: " + lacks + ".",
         "Image 1.png",
         {lacks, pastTable}},
        {"a JPEG whose alpha data is cut",
         MovieOf(
             {35, BitWriter().u16(1).u32(static_cast<std::uint32_t>(jpeg.size())).bytes(jpeg).bytes(alphaCut).done()}),
         alpha,
         30,
         "",
         {"Bitmap #1: " + alphaEnds + "."},
         "Images/Image 1: the alpha data is shorter than the picture; the picture is written without it, as players "
         "show it.",
         "Image 1.jpg",
         {alphaEnds}},
        {"a compressed movie without its check and the end code of its last block",
         CompressedWithoutEnd(5),
         plainMovie,
         plainMovie.size(),
         bodyLacks,
         {},
         "",
         "Image 1.png",
         {}},
        {"a compressed movie without its check and its last block",
         CompressedWithoutEnd(6),
         plainMovie,
         plainMovie.size(),
         bodyLacks,
         {},
         "",
         "Image 1.png",
         {}},
    };
}

} // namespace testing_support
