#include "vexa/tests/MovieBuilder.h"
#include "vexa/tests/ScriptMovies.h"

#include "vexa/extractor/extract_all.h"
#include "vexa/tree/as/action.h"
#include "vexa/tree/as/visitor.h"
#include "vexa/tree/namer.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/timeline.h"

#include "LowCore/core/SWFStream.h"
#include "LowCoreBase/base/Interface.h"

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Jpeg.h"
#include "platform/imaging/Png.h"
#include "testing/helpers/BenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

using namespace movie_builder;
using vexa::tree::resource_kind;

namespace {

std::filesystem::path Scratch()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("quenby-extract-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::uint64_t BytesBelow(const std::filesystem::path& folder)
{
    std::uint64_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}

// Extracts `movie` into `out`, emptied first; no group is written as documents.
bool ExtractAfresh(const Bytes& movie, const vexa::extractor::format_codes& codes, const std::filesystem::path& out)
{
    CSWFStream stream;
    stream.WriteBuf(movie.data(), static_cast<unsigned long>(movie.size()));
    std::filesystem::remove_all(out);
    return vexa::extractor::extract_all(&stream, codes, &CNullInterface::Instance(), out.string(), {});
}

// Extracts images and texts of `movie`; answers the bytes written.
std::uint64_t ExtractOnce(const Bytes& movie, const std::filesystem::path& out)
{
    vexa::extractor::format_codes codes;
    codes.fill(vexa::extractor::skip);
    codes[vexa::tree::index_of(resource_kind::images)] = 2;
    codes[vexa::tree::index_of(resource_kind::texts)] = 2;
    if (!ExtractAfresh(movie, codes, out))
        return 0;
    return std::filesystem::exists(out) ? BytesBelow(out) : 0;
}

// Gradients under noise: pictures that compress about as well as real artwork.
imaging::Bitmap Picture(std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    imaging::Bitmap b;
    b.Create(width, height, 32, true);
    std::mt19937 random(seed);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t noise = random() & 7;
            const std::uint32_t r = (x * 255 / width + noise) & 255;
            const std::uint32_t g = (y * 255 / height + noise) & 255;
            const std::uint32_t bl = ((x + y) * 127 / (width + height) + noise) & 255;
            b.SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | bl);
        }
    return b;
}

constexpr int kBitmaps = 6;
constexpr std::uint32_t kSide = 1024;

const std::vector<imaging::Bitmap>& Pictures()
{
    static const std::vector<imaging::Bitmap> pictures = [] {
        std::vector<imaging::Bitmap> out;
        for (int i = 0; i < kBitmaps; ++i)
            out.push_back(Picture(kSide, kSide, static_cast<std::uint32_t>(i + 1)));
        return out;
    }();
    return pictures;
}

// Opaque 32-bit lossless bitmaps (DefineBitsLossless2, format 5).
const Bytes& LosslessMovie()
{
    static const Bytes movieBytes = [] {
        std::vector<TagRecord> tags;
        std::uint16_t id = 1;
        for (const imaging::Bitmap& b : Pictures()) {
            Bytes argb;
            argb.reserve(std::size_t(kSide) * kSide * 4);
            for (std::uint32_t y = 0; y < kSide; ++y)
                for (std::uint32_t x = 0; x < kSide; ++x) {
                    const std::uint32_t v = b.GetPixel(x, y);
                    argb.insert(argb.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                                             std::uint8_t(v)});
                }
            tags.push_back(lossless(2, id++, 5, kSide, kSide, argb));
        }
        tags.push_back(show_frame());
        return movie(tags);
    }();
    return movieBytes;
}

const Bytes& JpegMovie()
{
    static const Bytes movieBytes = [] {
        std::vector<TagRecord> tags;
        std::uint16_t id = 1;
        for (const imaging::Bitmap& b : Pictures()) {
            const auto jpeg = imaging::EncodeJpeg(b, 85);
            tags.push_back(jpeg2(id++, Bytes(jpeg.begin(), jpeg.end())));
        }
        tags.push_back(show_frame());
        return movie(tags);
    }();
    return movieBytes;
}

void Report(benchmark::State& state, std::uint64_t output, std::uint64_t input)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(output) * state.iterations());
    state.counters["output_MB"] = static_cast<double>(output) / 1e6;
    state.counters["input_MB"] = static_cast<double>(input) / 1e6;
}

} // namespace

// Images and texts of every corpus movie; bytes are those written.
static void BM_CorpusImagesAndTexts(benchmark::State& state)
{
    std::vector<Bytes> movies;
    std::uint64_t input = 0;
    for (const auto& path : testing_support::CorpusMovies()) {
        movies.push_back(testing_support::ReadBytes(path));
        input += movies.back().size();
    }
    std::uint64_t output = 0;
    for (auto _ : state) {
        output = 0;
        for (std::size_t i = 0; i < movies.size(); ++i)
            output += ExtractOnce(movies[i], Scratch() / "corpus" / std::to_string(i));
    }
    Report(state, output, input);
}
BENCHMARK(BM_CorpusImagesAndTexts)->Unit(benchmark::kMillisecond);

// Lossless bitmaps become PNG files: the whole extraction...
static void BM_LosslessMovie(benchmark::State& state)
{
    const Bytes& movieBytes = LosslessMovie();
    std::uint64_t output = 0;
    for (auto _ : state)
        output = ExtractOnce(movieBytes, Scratch() / "lossless");
    Report(state, output, movieBytes.size());
}
BENCHMARK(BM_LosslessMovie)->Unit(benchmark::kMillisecond);

// ...against libpng's own encoding of the same pictures, at the same level.
static void BM_LibpngAlone(benchmark::State& state)
{
    const auto& pictures = Pictures();
    std::uint64_t output = 0;
    for (auto _ : state) {
        output = 0;
        for (const imaging::Bitmap& b : pictures)
            output += imaging::EncodePng(b).size();
    }
    Report(state, output, 0);
}
BENCHMARK(BM_LibpngAlone)->Unit(benchmark::kMillisecond);

// JPEG bitmaps are copied as they are stored.
static void BM_JpegMovie(benchmark::State& state)
{
    const Bytes& movieBytes = JpegMovie();
    std::uint64_t output = 0;
    for (auto _ : state)
        output = ExtractOnce(movieBytes, Scratch() / "jpeg");
    Report(state, output, movieBytes.size());
}
BENCHMARK(BM_JpegMovie)->Unit(benchmark::kMillisecond);

namespace {

// A movie of `frames` frames in which one sprite with an enterFrame handler is moved
// eight times a frame: every frame shows it, and the chain of place tags at its depth
// grows all movie long.
Bytes MovingClipMovie(std::uint16_t frames)
{
    std::vector<TagRecord> tags = {shape3(1), define_sprite(2, {place2(1, 1), show_frame()}),
                                   script_movies::place_clip(1, 2, {{2, "play"}})};
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (int move = 0; move < 8; ++move)
            tags.push_back(place2(1));
        tags.push_back(show_frame());
    }
    return movie(tags);
}

// Movies of 2,500 to 65,535 frames, with the growth fitted to the frame count.
void FrameSeries(benchmark::internal::Benchmark* series)
{
    for (const int frames : {2500, 5000, 10000, 20000, 40000, 65535})
        series->Arg(frames);
    series->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

// Extracts the movie of `frames` frames in the state's every iteration, for a fit to
// the frame count.
void ExtractEveryIteration(benchmark::State& state, const Bytes& movieBytes, std::uint32_t frames,
                           const vexa::extractor::format_codes& codes, const std::filesystem::path& out)
{
    for (auto _ : state) {
        if (!ExtractAfresh(movieBytes, codes, out))
            state.SkipWithError("the extraction failed");
    }
    state.SetComplexityN(frames);
    state.counters["frames"] = frames;
    state.counters["input_MB"] = static_cast<double>(movieBytes.size()) / 1e6;
}

} // namespace

// Images (none) and scripts (the one handler) of ever longer movies: the reading, the
// walk of the timeline and the handler's listing all grow with the frames, and the fit
// says how (it must stay linear).
static void BM_FrameCount(benchmark::State& state)
{
    const auto frames = static_cast<std::uint16_t>(state.range(0));
    const Bytes movieBytes = MovingClipMovie(frames);
    vexa::extractor::format_codes codes;
    codes.fill(vexa::extractor::skip);
    codes[vexa::tree::index_of(resource_kind::images)] = 2;
    codes[vexa::tree::index_of(resource_kind::scripts)] = 1;
    ExtractEveryIteration(state, movieBytes, frames, codes, Scratch() / "frames");
}
BENCHMARK(BM_FrameCount)->Apply(FrameSeries);

// The tree of the same movies with every frame's placements applied, as writing each
// frame as a movie of its own needs: each frame starts from the state the frame before
// left, so this too must grow with the frames alone.
static void BM_EveryFrameApplied(benchmark::State& state)
{
    const auto frames = static_cast<std::uint16_t>(state.range(0));
    const Bytes movieBytes = MovingClipMovie(frames);
    for (auto _ : state) {
        auto tree = tree_of(movieBytes);
        if (!tree) {
            state.SkipWithError("the movie did not read");
            break;
        }
        for (const auto& frame : tree->get_main_timeline().get_frames())
            frame->decompile();
    }
    state.SetComplexityN(frames);
    state.counters["frames"] = frames;
}
BENCHMARK(BM_EveryFrameApplied)->Apply(FrameSeries);

namespace {

// Eight shapes, each moved in every one of `frames` frames, as `quenby_samples
// --large` makes them.
Bytes EightMovingShapesMovie(std::uint16_t frames)
{
    std::vector<TagRecord> tags;
    for (std::uint16_t id = 1; id <= 8; ++id)
        tags.push_back(shape3(id));
    for (std::uint16_t depth = 1; depth <= 8; ++depth)
        tags.push_back(place2(depth, depth));
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (std::uint16_t depth = 1; depth <= 8; ++depth)
            tags.push_back(place2(depth));
        tags.push_back(show_frame());
    }
    return movie(tags);
}

} // namespace

// Every kind of ever longer movies in the formats of `quenby extract --all`, each
// frame as a movie of its own: the frames'
// movies place each depth once, so time and bytes written grow with the frames.
static void BM_EveryKindOfLongMovies(benchmark::State& state)
{
    const auto frames = static_cast<std::uint16_t>(state.range(0));
    const Bytes movieBytes = EightMovingShapesMovie(frames);
    vexa::extractor::format_codes codes;
    codes.fill(0);
    codes[vexa::tree::index_of(resource_kind::images)] = 2;
    codes[vexa::tree::index_of(resource_kind::texts)] = 2;
    codes[vexa::tree::index_of(resource_kind::sounds)] = 2;
    codes[vexa::tree::index_of(resource_kind::video)] = 4;
    codes[vexa::tree::index_of(resource_kind::scripts)] = 0;
    const auto out = Scratch() / "every-kind";
    std::uint64_t output = 0;
    for (auto _ : state) {
        if (!ExtractAfresh(movieBytes, codes, out))
            state.SkipWithError("the extraction failed");
        state.PauseTiming();
        output = BytesBelow(out);
        state.ResumeTiming();
    }
    state.SetComplexityN(frames);
    state.counters["frames"] = frames;
    state.counters["output_MB"] = static_cast<double>(output) / 1e6;
}
BENCHMARK(BM_EveryKindOfLongMovies)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(65535)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

namespace {

// A script, a block of streaming sound and a move in every frame, beside a sprite of
// 1,000 frames with a script in each, as `quenby_samples --large FRAMES --moves 1
// --scripts --sound --sprite` makes them (with uncompressed sound).
Bytes ScriptedSoundMovie(std::uint32_t frames)
{
    std::vector<TagRecord> sprite = {place2(1, 1)};
    for (int f = 0; f < 1000; ++f) {
        sprite.push_back(script_movies::do_action("push \"sprite frame " + std::to_string(f) + "\"; trace"));
        sprite.push_back(show_frame());
    }
    std::vector<TagRecord> tags = {shape3(1), place2(1, 1), define_sprite(2, sprite), place2(2, 2),
                                   stream_head2(SoundFormat{3, 1, true, false}, 46)};
    const Bytes samples = ramp(92);
    for (std::uint32_t f = 0; f < frames; ++f) {
        tags.push_back(stream_block(samples));
        tags.push_back(place2(1));
        tags.push_back(script_movies::do_action("push \"frame " + std::to_string(f) + "\"; trace"));
        tags.push_back(show_frame());
    }
    return movie(tags);
}

void ScriptedSeries(benchmark::internal::Benchmark* series)
{
    for (const int frames : {8192, 16384, 32768, 65535})
        series->Arg(frames);
    series->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

} // namespace

// The streaming sound of ever longer movies with a script in every frame: the frames
// are cut and every frame's script joins the script tree, as every kind that reads
// frames needs, and the fit says how the work grows with the frames (it must stay
// linear).
static void BM_SoundOfAScriptInEveryFrame(benchmark::State& state)
{
    const auto frames = static_cast<std::uint32_t>(state.range(0));
    const Bytes movieBytes = ScriptedSoundMovie(frames);
    vexa::extractor::format_codes codes;
    codes.fill(vexa::extractor::skip);
    codes[vexa::tree::index_of(resource_kind::sounds)] = 2;
    ExtractEveryIteration(state, movieBytes, frames, codes, Scratch() / "scripted-sound");
}
BENCHMARK(BM_SoundOfAScriptInEveryFrame)->Apply(ScriptedSeries);

// The script tree of the same movies, every node named and every script's text made
// once, without the files.
static void BM_ScriptTreeOfAScriptInEveryFrame(benchmark::State& state)
{
    const auto frames = static_cast<std::uint32_t>(state.range(0));
    const Bytes movieBytes = ScriptedSoundMovie(frames);
    struct texts : vexa::tree::as::recursive_visitor {
        vexa::tree::namer tree_namer;
        vexa::tree::as::action_namer namer{tree_namer};
        std::size_t bytes = 0;
        using recursive_visitor::visit;
        void visit(vexa::tree::as::action& n) override { bytes += namer.get_wide_name(n).size(); }
        void visit(vexa::tree::as::script& n) override
        {
            bytes += namer.get_wide_name(n).size() + n.get_script().size();
            n.forget_script();
        }
        void visit(vexa::tree::as::action_pool& n) override { n.accept_pooled(*this); }
    };
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto tree = tree_of(movieBytes);
        if (!tree) {
            state.SkipWithError("the movie did not read");
            break;
        }
        texts walk;
        tree->get_actions().accept_visitor(static_cast<vexa::tree::as::action_visitor&>(walk));
        bytes = walk.bytes;
    }
    state.SetComplexityN(frames);
    state.counters["frames"] = frames;
    state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ScriptTreeOfAScriptInEveryFrame)->Apply(ScriptedSeries);

// Every kind of the same movies in the formats of `quenby extract --all`: a file for
// every frame and every script, the sound and the sprite; the fit says how the whole
// job grows with the frames (it must stay linear).
static void BM_EveryKindOfAScriptInEveryFrame(benchmark::State& state)
{
    const auto frames = static_cast<std::uint32_t>(state.range(0));
    const Bytes movieBytes = ScriptedSoundMovie(frames);
    vexa::extractor::format_codes codes;
    for (const vexa::extractor::format_table& table : vexa::extractor::format_tables)
        codes[vexa::tree::index_of(table.kind)] = table.for_all;
    ExtractEveryIteration(state, movieBytes, frames, codes, Scratch() / "scripted-every-kind");
}
BENCHMARK(BM_EveryKindOfAScriptInEveryFrame)->Apply(ScriptedSeries);

int main(int argc, char** argv)
{
    const int status = testing_support::RunBenchmarks(argc, argv);
    std::filesystem::remove_all(Scratch());
    return status;
}
