#include "fla/bench/SaveLoop.h"
#include "fla/document/Fla.h"
#include "fla/media/PngMediaBitsData.h"

#include "LowCoreBase/base/Stream.h"
#include "platform/imaging/Bitmap.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Kind 0, like a scanned or rendered image: smooth colour ramps, a few flat areas and a
// little noise, with an alpha that varies across it. Kind 1, like a drawing: flat areas of
// a few colours with hard edges, opaque.
imaging::Bitmap Picture(std::uint32_t width, std::uint32_t height, std::uint32_t seed, int kind = 0)
{
    imaging::Bitmap bitmap;
    bitmap.Create(width, height, 32, true);
    if (kind == 1) {
        constexpr std::uint32_t kColours[4] = {0xFFFFFFFF, 0xFFE02020, 0xFF2040C0, 0xFF000000};
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t dx = x - width / 2, dy = y - height / 2;
                const std::uint32_t ring = (dx * dx + dy * dy + seed) / 9000;
                bitmap.SetPixel(x, y, kColours[(ring + (x / 200)) % 4]);
            }
        return bitmap;
    }
    std::mt19937 random(seed);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const bool flat = ((x / 128) + (y / 128)) % 5 == 0;
            const std::uint32_t noise = flat ? 0 : random() & 0x03030303;
            const std::uint32_t red = (x * 255 / width) & 0xFF;
            const std::uint32_t green = (y * 255 / height) & 0xFF;
            const std::uint32_t blue = ((x + y) / 4) & 0xFF;
            const std::uint32_t alpha = flat ? 255 : 192 + ((x ^ y) & 63);
            bitmap.SetPixel(x, y, ((alpha << 24 | red << 16 | green << 8 | blue) ^ noise));
        }
    }
    return bitmap;
}

// libpng's own encoder at zlib level 9, with its default (adaptive) row filters, into memory.
std::size_t LibpngEncode(const imaging::Bitmap& bitmap, std::vector<std::uint8_t>& out)
{
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* sink = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            sink->insert(sink->end(), data, data + size);
        },
        nullptr);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, bitmap.GetWidth(), bitmap.GetHeight(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (std::uint32_t y = 0; y < bitmap.GetHeight(); ++y)
        png_write_row(png, const_cast<png_bytep>(bitmap.GetLine(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.size();
}

constexpr std::uint32_t kSide = 1024;

// Packing one 1024 x 1024 picture of each kind into the bitmap payload (zlib level 9
// over the pixels).
void PngPayloadEncode(benchmark::State& state)
{
    const imaging::Bitmap bitmap = Picture(kSide, kSide, 1, static_cast<int>(state.range(0)));
    Fla::CPngMediaBitsData payload;
    for (auto _ : state)
        benchmark::DoNotOptimize(payload.EncodeImage(bitmap));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide * 4);
    state.counters["compressed_bytes"] = static_cast<double>(payload.GetBits().size());
}
BENCHMARK(PngPayloadEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// libpng encoding the same picture at the same zlib level: the yardstick.
void LibpngEncodeLevel9(benchmark::State& state)
{
    const imaging::Bitmap bitmap = Picture(kSide, kSide, 1, static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(LibpngEncode(bitmap, out));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide * 4);
    state.counters["compressed_bytes"] = static_cast<double>(out.size());
}
BENCHMARK(LibpngEncodeLevel9)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Saving a document whose bitmaps hold 100 MB of pixels (25 pictures of 1000 x 1000),
// packed beforehand; the rate counts the pixel bytes.
void SaveHundredMegabytesOfBitmaps(benchmark::State& state)
{
    constexpr std::uint32_t kPictures = 25;
    constexpr std::uint32_t kPictureSide = 1000;
    Fla::CFla document;
    std::size_t stored = 0;
    for (std::uint32_t i = 0; i < kPictures; ++i) {
        auto* payload = document.m_Bits.Fabricate<Fla::CPngMediaBitsData>();
        payload->EncodeImage(Picture(kPictureSide, kPictureSide, i));
        stored += payload->GetBits().size();
        document.m_Bits.Adopt(payload);
    }
    SaveEachIteration(state, document);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPictures * kPictureSide * kPictureSide * 4);
    state.counters["stored_MB"] = static_cast<double>(stored) / 1e6;
}
BENCHMARK(SaveHundredMegabytesOfBitmaps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
