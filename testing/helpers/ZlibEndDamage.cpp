#include "testing/helpers/ZlibEndDamage.h"

#include "testing/helpers/TagBuilder.h"

namespace testing_support {

namespace {

using namespace movie_builder;

// Opaque pixels whose colours change across the picture, so that a pixel lost shows.
Bytes Pixels()
{
    Bytes raw;
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
            raw.insert(raw.end(), {0xFF, static_cast<std::uint8_t>(x * 36), static_cast<std::uint8_t>(y * 36),
                                   static_cast<std::uint8_t>(x * y * 4)});
    return raw;
}

Bytes MovieOf(const Bytes& zlibPixels)
{
    return movie({{36, BitWriter().u16(1).u8(5).u16(8).u16(8).bytes(zlibPixels).done()},
                  shape3(2, 1),
                  define_sprite(3, {place(2, 1), show_frame()}),
                  place(3, 1),
                  show_frame()});
}

// The whole movie compressed, its body lacking its end.
Bytes CompressedWithoutEnd(std::size_t cut)
{
    const Bytes plain = MovieOf(zlib(Pixels()));
    Bytes movie(plain.begin(), plain.begin() + 8);
    movie[0] = 'C';
    const Bytes body = zlib_without_end(Bytes(plain.begin() + 8, plain.end()), cut);
    movie.insert(movie.end(), body.begin(), body.end());
    return movie;
}

Bytes BodyOf(const Bytes& movie)
{
    return Bytes(movie.begin() + 8, movie.end());
}

} // namespace

std::vector<ZlibEndDamage> ZlibEndDamageCases()
{
    const Bytes pixels = Pixels();
    Bytes cut = zlib(pixels);
    cut.resize(cut.size() / 2);
    const Bytes plainMovie = BodyOf(MovieOf(zlib(pixels)));
    const std::string lacks = "the pixel data lacks its zlib check; its pixels are written as they inflate, unchecked";
    const std::string bodyLacks =
        "The movie's compressed body lacks its zlib check; it is used as it inflates, unchecked.";
    const std::string bitmapLacks =
        "Bitmap #1: its data lacks its zlib check; its pixels are kept as they inflate, unchecked.";
    // Every pixel inflates: only the check is missing, with the end of the deflate data.
    const auto withoutEnd = [&](const char* name, std::size_t cut) {
        return ZlibEndDamage{name,          MovieOf(zlib_without_end(pixels, cut)), pixels, pixels.size(), "",
                             {bitmapLacks}, "Images/Image 1: " + lacks + ".",       true,   {lacks}};
    };
    return {
        {"a bitmap whose deflate data is cut",
         MovieOf(cut),
         pixels,
         91,
         "",
         {"Bitmap #1: its data ends early; 42 pixels are transparent black."},
         "Images/Image 1 was not written: the pixel data is shorter than the bitmap needs.",
         false,
         {"the pixel data ends early; 42 pixels are written transparent black"}},
        withoutEnd("a bitmap without its check and the end code of its last block", 5),
        withoutEnd("a bitmap without its check and its last block", 6),
        {"a compressed movie without its check and the end code of its last block",
         CompressedWithoutEnd(5),
         plainMovie,
         plainMovie.size(),
         bodyLacks,
         {},
         "",
         true,
         {}},
        {"a compressed movie without its check and its last block",
         CompressedWithoutEnd(6),
         plainMovie,
         plainMovie.size(),
         bodyLacks,
         {},
         "",
         true,
         {}},
    };
}

} // namespace testing_support
