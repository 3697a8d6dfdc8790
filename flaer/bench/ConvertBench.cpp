// Conversion speed: the whole corpus in one process (movies per second, peak memory,
// the shares of reading, decompiling, migrating and saving), and how time grows with
// frames, placements, layers that run on untouched, shapes and edges.
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Interface.h"
#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "flaer/convert/Convert.h"
#include "testing/helpers/BenchmarkMain.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct Timings {
    double read = 0;
    double distill = 0;
    double save = 0;
};

// Reads, converts and saves one movie, adding the time of each step.
bool ConvertOne(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& out, Timings& timings,
                const Tavro::Tuning& tuning = Tavro::Tuning())
{
    const auto start = Clock::now();
    CCollectingSink sink;
    CSWF swf(nullptr, kAnyStyle, true);
    const bool read = LoadMovie(swf, bytes.data(), bytes.size(), &sink) == LoadResult::Loaded;
    const auto distilling = Clock::now();
    timings.read += Seconds(start, distilling);
    if (!read)
        return false;
    std::unique_ptr<Fla::CFla> fla;
    std::unique_ptr<AS2::OopInfo> classes;
    Fla::CStream::Version version{};
    if (!Tavro::Convert(&swf, tuning, &CNullInterface::Instance(), "bench_as", fla, classes, version))
        return false;
    const auto saving = Clock::now();
    timings.distill += Seconds(distilling, saving);
    CFileStream file;
    const bool saved = file.Open(out.string(), CFileStream::modeWrite) && fla->Save(&file, version) && file.Close();
    timings.save += Seconds(saving, Clock::now());
    return saved;
}

void CorpusConversion(benchmark::State& state)
{
    std::vector<std::vector<std::uint8_t>> movies;
    for (const auto& path : testing_support::CorpusMovies())
        movies.push_back(testing_support::ReadBytes(path));
    const auto out = std::filesystem::temp_directory_path() / ("convert-bench-" + std::to_string(getpid()) + ".fla");
    // Decompiling is what converting with scripts costs more than converting without.
    Tavro::Tuning withoutScripts;
    withoutScripts.script.scriptTuning.decompileScripts = false;
    Timings timings;
    Timings quiet;
    std::size_t converted = 0;
    for (auto _ : state) {
        for (const auto& movie : movies)
            converted += ConvertOne(movie, out, timings) ? 1 : 0;
        state.PauseTiming();
        for (const auto& movie : movies)
            ConvertOne(movie, out, quiet, withoutScripts);
        state.ResumeTiming();
    }
    std::filesystem::remove(out);
    const double total = timings.read + timings.distill + timings.save;
    const double decompile = std::max(0.0, timings.distill - quiet.distill);
    state.counters["movies/s"] = benchmark::Counter(static_cast<double>(converted), benchmark::Counter::kIsRate);
    state.counters["read%"] = 100 * timings.read / total;
    state.counters["decompile%"] = 100 * decompile / total;
    state.counters["migrate%"] = 100 * (timings.distill - decompile) / total;
    state.counters["save%"] = 100 * timings.save / total;
    state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(CorpusConversion)->Unit(benchmark::kMillisecond)->Iterations(3);

// The milliseconds of each step per conversion, to see which one grows.
void ReportSteps(benchmark::State& state, const Timings& timings)
{
    const double runs = static_cast<double>(state.iterations());
    state.counters["read_ms"] = 1000 * timings.read / runs;
    state.counters["distill_ms"] = 1000 * timings.distill / runs;
    state.counters["save_ms"] = 1000 * timings.save / runs;
}

// A movie of `frames` frames in which `objects` objects move every frame and a script
// and a label come every tenth frame.
std::vector<std::uint8_t> Animation(int frames, int objects)
{
    std::vector<testing_support::TagRecord> tags;
    tags.push_back({2, {1, 0, 0, 0, 0, 0, 0}});
    for (int f = 0; f < frames; ++f) {
        for (int o = 1; o <= objects; ++o) {
            // A translation matrix of 8-bit fields: x = f % 100, y = 0.
            const auto x = static_cast<std::uint8_t>((f % 100) << 1);
            const auto lo = static_cast<std::uint8_t>(o);
            const auto hi = static_cast<std::uint8_t>(o >> 8);
            if (f == 0)
                tags.push_back({26, {0x06, lo, hi, 1, 0, 0x10, x, 0}});
            else
                tags.push_back({26, {0x05, lo, hi, 0x10, x, 0}});
        }
        if (f % 10 == 0) {
            tags.push_back({12, {0x07, 0x00}});
            tags.push_back({43, {'l', static_cast<std::uint8_t>('0' + f % 7), 0}});
        }
        tags.push_back({1, {}});
    }
    return testing_support::MakeMovie(6, tags, static_cast<std::uint16_t>(frames));
}

// `objects` objects placed in the first of as many frames, of which each later one
// moves a single object: all the others run on, frame after frame.
std::vector<std::uint8_t> StillLayers(int objects)
{
    std::vector<testing_support::TagRecord> tags;
    tags.push_back({2, {1, 0, 0, 0, 0, 0, 0}});
    for (int f = 0; f < objects; ++f) {
        const auto lo = static_cast<std::uint8_t>(f + 1);
        const auto hi = static_cast<std::uint8_t>((f + 1) >> 8);
        if (f == 0)
            for (int o = 1; o <= objects; ++o)
                tags.push_back({26, {0x06, static_cast<std::uint8_t>(o), static_cast<std::uint8_t>(o >> 8), 1, 0, 0x10, 0, 0}});
        else
            tags.push_back({26, {0x05, lo, hi, 0x10, 2, 0}});
        tags.push_back({1, {}});
    }
    return testing_support::MakeMovie(6, tags, static_cast<std::uint16_t>(objects));
}

// Time should grow with the changes, not with layers times frames.
void GrowingStillLayers(benchmark::State& state)
{
    const auto movie = StillLayers(static_cast<int>(state.range(0)));
    const auto out = std::filesystem::temp_directory_path() / ("convert-bench-still-" + std::to_string(getpid()) + ".fla");
    Timings timings;
    benchmark::IterationCount converted = 0;
    for (auto _ : state)
        converted += ConvertOne(movie, out, timings) ? 1 : 0;
    std::filesystem::remove(out);
    if (converted != state.iterations())
        state.SkipWithError("the movie did not convert");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(GrowingStillLayers)->RangeMultiplier(2)->Range(1000, 8000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Converts one movie over and over; the time of each step per conversion.
void Growth(benchmark::State& state, const std::vector<std::uint8_t>& movie)
{
    const auto out = std::filesystem::temp_directory_path() / ("convert-bench-" + std::to_string(getpid()) + ".fla");
    Timings timings;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertOne(movie, out, timings));
    std::filesystem::remove(out);
    state.SetComplexityN(state.range(0));
    ReportSteps(state, timings);
}

void GrowingFrames(benchmark::State& state)
{
    Growth(state, Animation(static_cast<int>(state.range(0)), 4));
}
BENCHMARK(GrowingFrames)->RangeMultiplier(2)->Range(1000, 16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void GrowingPlacements(benchmark::State& state)
{
    Growth(state, Animation(200, static_cast<int>(state.range(0))));
}
BENCHMARK(GrowingPlacements)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One object moving right by one twip a frame over `frames` frames: every frame extends
// the run under test of the motion detector, which cuts runs at kMaxRun frames so that
// the time grows with the frames and not with their square.
std::vector<std::uint8_t> EvenMotion(int frames)
{
    std::vector<testing_support::TagRecord> tags;
    tags.push_back({2, {1, 0, 0, 0, 0, 0, 0}});
    for (int f = 0; f < frames; ++f) {
        // A MATRIX of 18-bit translation fields: no scale, no rotation, x = f, y = 0.
        std::vector<bool> bits = {0, 0, 1, 0, 0, 1, 0};
        for (int i = 17; i >= 0; --i)
            bits.push_back((f >> i) & 1);
        bits.insert(bits.end(), 18, false);
        std::vector<std::uint8_t> body = {static_cast<std::uint8_t>(f == 0 ? 0x06 : 0x05), 1, 0};
        if (f == 0)
            body.insert(body.end(), {1, 0});
        for (std::size_t i = 0; i < bits.size(); i += 8) {
            std::uint8_t byte = 0;
            for (std::size_t j = 0; j < 8; ++j)
                byte = static_cast<std::uint8_t>(byte << 1 | (i + j < bits.size() && bits[i + j]));
            body.push_back(byte);
        }
        tags.push_back({26, body});
        tags.push_back({1, {}});
    }
    return testing_support::MakeMovie(6, tags, static_cast<std::uint16_t>(frames));
}

void GrowingTween(benchmark::State& state)
{
    Growth(state, EvenMotion(static_cast<int>(state.range(0))));
}
BENCHMARK(GrowingTween)->RangeMultiplier(4)->Range(1024, 65534)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A movie of `shapes` squares, each drawn once into its own layer and once more
// scaled (which makes it a symbol), with `edges` edges each.
std::vector<std::uint8_t> Drawings(int shapes, int edges)
{
    std::vector<testing_support::TagRecord> tags;
    for (int s = 1; s <= shapes; ++s) {
        // DefineShape: id, an empty rectangle, one red fill, no lines, then the records.
        std::vector<std::uint8_t> body = {static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s >> 8), 0, 1, 0,
                                          0xFF, 0, 0, 0};
        // Bit fields: 1 fill bit, 0 line bits; a style change selecting fill 1 on side
        // 1, then `edges` horizontal edges of 8-bit deltas, then the end record.
        std::vector<bool> bits = {0, 0, 0, 1, 0, 0, 0, 0};
        const auto put = [&bits](std::uint32_t value, int count) {
            for (int i = count - 1; i >= 0; --i)
                bits.push_back((value >> i) & 1);
        };
        put(0b000100, 6);
        put(1, 1);
        for (int e = 0; e < edges; ++e) {
            put(0b11, 2);             // straight edge
            put(8 - 2, 4);            // 8-bit deltas
            put(0, 1);                // not general: one axis
            put(0, 1);                // horizontal
            put(e % 2 ? 0xF6 : 10, 8);
        }
        put(0, 6);
        for (std::size_t i = 0; i < bits.size(); i += 8) {
            std::uint8_t byte = 0;
            for (std::size_t j = 0; j < 8; ++j)
                byte = static_cast<std::uint8_t>(byte << 1 | (i + j < bits.size() && bits[i + j]));
            body.push_back(byte);
        }
        tags.push_back({2, body});
        const auto lo = static_cast<std::uint8_t>(2 * s);
        const auto hi = static_cast<std::uint8_t>((2 * s) >> 8);
        tags.push_back({26, {0x02, lo, hi, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s >> 8)}});
        // A matrix scaled by 2 (16.16 in 19-bit fields) with no translation.
        tags.push_back({26, {0x06, static_cast<std::uint8_t>(lo + 1), hi, static_cast<std::uint8_t>(s),
                             static_cast<std::uint8_t>(s >> 8), 0xCD, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00}});
    }
    tags.push_back({1, {}});
    return testing_support::MakeMovie(6, tags, 1);
}

void GrowingShapes(benchmark::State& state)
{
    Growth(state, Drawings(static_cast<int>(state.range(0)), 16));
}
BENCHMARK(GrowingShapes)->RangeMultiplier(2)->Range(500, 8000)->MinTime(2)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void GrowingEdges(benchmark::State& state)
{
    Growth(state, Drawings(4, static_cast<int>(state.range(0))));
}
BENCHMARK(GrowingEdges)->RangeMultiplier(2)->Range(2000, 32000)->MinTime(2)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    // Otherwise, once a movie's objects outgrow the allocator's trim threshold, every
    // conversion hands its heap back to the system and faults it in again.
    return testing_support::RunBenchmarksAsThePrograms(argc, argv);
}
