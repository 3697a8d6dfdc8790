/*
 * Converts pictures between RasterImage and the binary PNM that the djpeg and cjpeg programs read
 * and write, and runs those programs through RunCommand. ReadPnm parses a P5 or P6 header with
 * NextNumber and copies the samples, and WritePnm writes the reverse for 1 or 3 channels. Cjpeg
 * feeds WritePnm's output to cjpeg, and Djpeg reads djpeg's output back with ReadPnm.
 */
#include "testing/helpers/RasterImage.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>

namespace testing_support {

namespace {

// The next header number of a PNM, skipping blanks and comments; -1 when none.
long NextNumber(const std::string& bytes, std::size_t& at)
{
    // Blanks and '#' comments can alternate, so the loop repeats until the next character is
    // neither.
    for (;;) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n')
                ++at;
            continue;
        }
        break;
    }
    long value = -1;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
        // Starting from -1 lets a header with no digits return -1; for "640" the value goes 6, 64,
        // 640.
        value = (value < 0 ? 0 : value * 10) + (bytes[at] - '0');
        ++at;
    }
    return value;
}

} // namespace

RasterImage ReadPnm(const std::string& bytes)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
        return {};
    std::size_t at = 2;
    const long width = NextNumber(bytes, at);
    const long height = NextNumber(bytes, at);
    const long maxval = NextNumber(bytes, at);
    // Only maxval 255 is accepted, so each sample is one byte, and at least one byte must remain
    // for the blank that ends the header.
    if (width <= 0 || height <= 0 || maxval != 255 || at >= bytes.size())
        return {};
    ++at;   // the single blank after maxval
    RasterImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.channels = bytes[1] == '5' ? 1 : 3;
    // For a 4x2 P6 image this is 4*2*3 = 24 bytes; any bytes after them are ignored.
    const std::size_t size = std::size_t(width) * std::size_t(height) * std::size_t(image.channels);
    if (bytes.size() - at < size)
        return {};
    image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return image;
}

std::string WritePnm(const RasterImage& image)
{
    std::string out = (image.channels == 1 ? "P5\n" : "P6\n") + std::to_string(image.width) + " "
                      + std::to_string(image.height) + "\n255\n";
    out.append(image.pixels.begin(), image.pixels.end());
    return out;
}

RasterImage TestPicture(std::uint32_t width, std::uint32_t height, int channels, std::uint32_t seed)
{
    RasterImage image{width, height, channels, {}};
    image.pixels.reserve(std::size_t(width) * height * static_cast<std::size_t>(channels));
    // The seed is mixed in by a multiplicative hash, then one linear congruential step per sample
    // adds noise of 0 to 15 (the top 4 bits of the state) to the gradient, wrapping at 256.
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                state = state * 1664525u + 1013904223u;
                const std::uint32_t base = (x * (97 + 31 * c) + y * (59 + 17 * c) + seed * 13 + (x ^ y) * c) & 0xFF;
                image.pixels.push_back(static_cast<std::uint8_t>((base + (state >> 28)) & 0xFF));
            }
    return image;
}

RasterImage Djpeg(const std::vector<std::uint8_t>& jpeg)
{
    const auto r = RunCommand({"djpeg", "-pnm"}, std::string(jpeg.begin(), jpeg.end()));
    // A failed run fails the test but still returns, and ReadPnm then yields an empty image for
    // unusable output.
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadPnm(r.out);
}

std::vector<std::uint8_t> Cjpeg(const RasterImage& picture, const std::vector<std::string>& options)
{
    std::vector<std::string> argv = {"cjpeg"};
    argv.insert(argv.end(), options.begin(), options.end());
    const auto r = RunCommand(argv, WritePnm(picture));
    EXPECT_EQ(r.status, 0) << r.err;
    return std::vector<std::uint8_t>(r.out.begin(), r.out.end());
}

} // namespace testing_support
