#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A picture as the judge programs exchange it: 8-bit samples, 1 (grey), 3 (RGB) or
// 4 (RGBA) a pixel, rows from top to bottom.
struct RasterImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;

    bool operator==(const RasterImage&) const = default;
};

// Reads a binary PGM (P5) or PPM (P6) of maxval 255, as djpeg writes them; an empty
// image (0 channels) when the data is not one.
RasterImage ReadPnm(const std::string& bytes);
// Writes a grey or RGB image as binary PGM or PPM.
std::string WritePnm(const RasterImage& image);
// A deterministic picture of gradients with some noise, different for each seed.
RasterImage TestPicture(std::uint32_t width, std::uint32_t height, int channels, std::uint32_t seed = 1);

// The judge programs of libjpeg-turbo-progs: djpeg's reading of a JPEG (an empty
// image when it fails) and cjpeg's encoding of a grey or RGB picture with options.
// Both fail the current test when the program reports an error.
RasterImage Djpeg(const std::vector<std::uint8_t>& jpeg);
std::vector<std::uint8_t> Cjpeg(const RasterImage& picture, const std::vector<std::string>& options = {});

// The pixels of a decoded bitmap (grey, or opaque 0xFFRRGGBB from GetPixel) that
// differ from the judge's reading; all of them when the sizes or channels differ.
template <class Bitmap>
std::size_t Mismatches(const Bitmap& ours, const RasterImage& judge)
{
    const int channels = ours.GetBitsPerPixel() == 8 ? 1 : 3;
    if (ours.GetWidth() != judge.width || ours.GetHeight() != judge.height || channels != judge.channels)
        return std::size_t(-1);
    std::size_t differing = 0;
    const std::uint8_t* p = judge.pixels.data();
    for (std::uint32_t y = 0; y < judge.height; ++y)
        for (std::uint32_t x = 0; x < judge.width; ++x, p += channels) {
            const std::uint32_t expected = channels == 1 ? p[0] : 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
            differing += ours.GetPixel(x, y) != expected;
        }
    return differing;
}

} // namespace testing_support
