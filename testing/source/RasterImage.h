#pragma once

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

} // namespace testing_support
