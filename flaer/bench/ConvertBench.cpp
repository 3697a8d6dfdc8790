// Conversion speed: the whole corpus in one process (movies per second, peak memory,
// the shares of reading, distilling and saving), and how time grows with frames, with
// placements, and with layers that run on untouched.
#include "AS2Definition.h"
#include "base/Interface.h"
#include "movie/SWF.h"
#include "core/SWFMessageSinks.h"
#include "core/SWFStream.h"
#include "SwfTestSupport.h"
#include "TestSupport.h"
#include "convert/Convert.h"
#include "document/Fla.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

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
bool ConvertOne(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& out, Timings& timings)
{
    const auto start = Clock::now();
    CCollectingSink sink;
    CSWF swf(nullptr, 255, true);
    swf.m_Sink = &sink;
    CSWFStream stream;
    stream.m_Sink = &sink;
    stream.WriteBuf(bytes.data(), static_cast<unsigned long>(bytes.size()));
    stream.SetPosition(0);
    const bool read = swf.ReadSWF(&stream);
    const auto distilling = Clock::now();
    timings.read += Seconds(start, distilling);
    if (!read)
        return false;
    std::unique_ptr<Fla::CFla> fla;
    std::unique_ptr<AS2::OopInfo> classes;
    Fla::CStream::Version version{};
    if (!Tavro::Convert(&swf, Tavro::Tuning(), &CNullInterface::Instance(), "bench_as", fla, classes, version))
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
    Timings timings;
    std::size_t converted = 0;
    for (auto _ : state)
        for (const auto& movie : movies)
            converted += ConvertOne(movie, out, timings) ? 1 : 0;
    std::filesystem::remove(out);
    const double total = timings.read + timings.distill + timings.save;
    state.counters["movies/s"] = benchmark::Counter(static_cast<double>(converted), benchmark::Counter::kIsRate);
    state.counters["read%"] = 100 * timings.read / total;
    state.counters["distill%"] = 100 * timings.distill / total;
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
    std::size_t converted = 0;
    for (auto _ : state)
        converted += ConvertOne(movie, out, timings) ? 1 : 0;
    std::filesystem::remove(out);
    if (converted != state.iterations())
        state.SkipWithError("the movie did not convert");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(GrowingStillLayers)->RangeMultiplier(2)->Range(1000, 8000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

void GrowingFrames(benchmark::State& state)
{
    const auto movie = Animation(static_cast<int>(state.range(0)), 4);
    const auto out = std::filesystem::temp_directory_path() / ("convert-bench-" + std::to_string(getpid()) + ".fla");
    Timings timings;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertOne(movie, out, timings));
    std::filesystem::remove(out);
    state.SetComplexityN(state.range(0));
    ReportSteps(state, timings);
}
BENCHMARK(GrowingFrames)->RangeMultiplier(2)->Range(1000, 16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void GrowingPlacements(benchmark::State& state)
{
    const auto movie = Animation(200, static_cast<int>(state.range(0)));
    const auto out = std::filesystem::temp_directory_path() / ("convert-bench-" + std::to_string(getpid()) + ".fla");
    Timings timings;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertOne(movie, out, timings));
    std::filesystem::remove(out);
    state.SetComplexityN(state.range(0));
    ReportSteps(state, timings);
}
BENCHMARK(GrowingPlacements)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
