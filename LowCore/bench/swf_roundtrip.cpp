// Reading and writing the corpus held in memory. Reports MB/s of uncompressed movie
// data; the compressed case is set beside zlib's own inflate of the same bytes.
#include "testing/helpers/BenchmarkMain.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

using namespace testing_support;

namespace {

struct Corpus {
    std::vector<Bytes> plain;        // every movie, uncompressed
    std::vector<Bytes> compressed;   // the same movies, compressed
    std::uint64_t plainBytes = 0;

    Corpus()
    {
        for (const auto& path : CorpusMovies()) {
            ReadMovie read(ReadBytes(path));
            if (!read.ok)
                continue;
            read.swf->m_Header->m_Compressed = false;
            plain.push_back(WriteMovie(*read.swf));
            plainBytes += plain.back().size();
            read.swf->m_Header->m_Compressed = true;
            compressed.push_back(WriteMovie(*read.swf));
        }
    }
};

const Corpus& TheCorpus()
{
    static const Corpus corpus;
    return corpus;
}

void ReadUncompressed(benchmark::State& state)
{
    const Corpus& c = TheCorpus();
    for (auto _ : state)
        for (const auto& m : c.plain) {
            ReadMovie read(m);
            benchmark::DoNotOptimize(read.ok);
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plainBytes));
}

void ReadCompressed(benchmark::State& state)
{
    const Corpus& c = TheCorpus();
    for (auto _ : state)
        for (const auto& m : c.compressed) {
            ReadMovie read(m);
            benchmark::DoNotOptimize(read.ok);
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plainBytes));
}

// zlib alone on the same compressed bodies: the yardstick for ReadCompressed.
void ZlibInflateOnly(benchmark::State& state)
{
    const Corpus& c = TheCorpus();
    Bytes out;
    for (auto _ : state)
        for (size_t i = 0; i < c.compressed.size(); ++i) {
            out.resize(c.plain[i].size());
            uLongf size = static_cast<uLongf>(out.size());
            uncompress(out.data(), &size, c.compressed[i].data() + 8, static_cast<uLong>(c.compressed[i].size() - 8));
            benchmark::DoNotOptimize(out.data());
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plainBytes));
}

void ReadAndWriteUncompressed(benchmark::State& state)
{
    const Corpus& c = TheCorpus();
    for (auto _ : state)
        for (const auto& m : c.plain) {
            ReadMovie read(m);
            read.swf->m_Header->m_Compressed = false;
            benchmark::DoNotOptimize(WriteMovie(*read.swf));
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plainBytes));
}

// One large movie: many tags of raw data, to see the per-byte cost apart from the
// per-tag cost of the small corpus movies.
void ReadLargeMovie(benchmark::State& state)
{
    std::vector<TagRecord> tags;
    for (int i = 0; i < 2000; ++i)
        tags.push_back({1000, Bytes(16 * 1024, static_cast<std::uint8_t>(i))});
    const Bytes movie = MakeMovie(8, tags, 0);
    for (auto _ : state) {
        ReadMovie read(movie);
        benchmark::DoNotOptimize(read.ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * movie.size()));
}

} // namespace

BENCHMARK(ReadUncompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndWriteUncompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLargeMovie)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    return testing_support::RunBenchmarksAsThePrograms(argc, argv);
}
