/*
 * Benchmarks saving. Build fills a document with `items` equal raw media streams and a first-layer
 * timeline of 300 frames. SaveHundredMegabytes then saves it to a file once per iteration through
 * SaveEachIteration, and reads peak resident memory before and after. WriteTimelineRecords writes
 * only the first page's records into one reused memory stream.
 */
#include "fla/bench/SaveLoop.h"
#include "fla/document/Fla.h"
#include "fla/tests/support/RawPayload.h"
#include "fla/timeline/PicFrame.h"

#include "LowCoreBase/base/Stream.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// ru_maxrss is the process's peak resident size, which Linux gives in kilobytes, so dividing by
// 1024 gives MiB. Being a peak, a later reading never falls below an earlier one.
double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A document whose media payloads add up to `total` bytes in `items` streams, with a
// timeline of a few hundred small frames beside them.
void Build(Fla::CFla& document, std::size_t total, std::size_t items)
{
    for (std::size_t i = 0; i < items; ++i) {
        // Each stream gets total / items bytes and any remainder is dropped. For example,
        // 100,000,000 / 4 gives 25,000,000 bytes, and a total of 0 gives empty streams.
        std::vector<std::uint8_t> bytes(total / items);
        // Only the first byte of each 4096 is set, from the offset and stream index; the rest stay
        // zero.
        for (std::size_t k = 0; k < bytes.size(); k += 4096)
            bytes[k] = static_cast<std::uint8_t>(k * 31 + i);
        fla_testing::AdoptRaw(document.m_Bits, std::move(bytes));
    }
    Fla::CPicLayer* layer = document.GetFirstPage()->m_Timeline.GetFirstLayer();
    for (int f = 0; f < 300; ++f) {
        Fla::CPicFrame* frame = layer->AddFrame();
        frame->m_Script.m_Source = "gotoAndPlay(" + std::to_string(f) + ");";
        frame->m_Shape.m_FillStyles.emplace_back();
        for (int e = 0; e < 20; ++e) {
            Fla::CEdge edge;
            edge.m_AnchorDx = e;
            edge.m_AnchorDy = -e;
            frame->m_Shape.m_Edges.push_back(edge);
        }
    }
}

// Saving a document with 100 MB of media payload to a file.
void SaveHundredMegabytes(benchmark::State& state)
{
    const std::size_t total = 100 * 1000 * 1000;
    Fla::CFla document;
    Build(document, total, static_cast<std::size_t>(state.range(0)));
    // Read before any save, so it records what building the document took; the reading after the
    // loop shows what saving added on top.
    const double documentMiB = PeakResidentMiB();
    SaveEachIteration(state, document);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
    state.counters["resident_MiB_document"] = documentMiB;
    state.counters["resident_MiB_peak"] = PeakResidentMiB();
    // With Arg(4), each stream is 25,000,000 bytes, about 23.8 MiB.
    state.counters["largest_stream_MiB"] = static_cast<double>(total / static_cast<std::size_t>(state.range(0))) / kMiB;
}
BENCHMARK(SaveHundredMegabytes)->Arg(1)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The record writer alone: a timeline of many small records into memory.
void WriteTimelineRecords(benchmark::State& state)
{
    Fla::CFla document;
    // A total of 0 in one item adds a single empty payload, so what is written is almost all
    // timeline records.
    Build(document, 0, 1);
    // Gives the resources their numbers before writing, as Save does.
    document.Renumerate();
    CMemoryStream memory;
    Fla::CStream out(&memory, false);
    out.SetVersion(Fla::CStream::Version4);
    std::size_t bytes = 0;
    for (auto _ : state) {
        memory.Seek(0, CStream::Begin);
        // Rewinding and clearing the map of written objects each pass makes every iteration write
        // the same bytes from the start, as Save does before each stream.
        out.ResetMap();
        document.GetFirstPage()->m_Resource.Write(out);
        // The size of one pass's output, which the rate multiplies by the iteration count.
        bytes = static_cast<std::size_t>(memory.GetPosition());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(WriteTimelineRecords)->Unit(benchmark::kMillisecond);

} // namespace
