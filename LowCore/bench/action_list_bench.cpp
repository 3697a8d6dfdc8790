// Writing and reading long scripts: every branch distance is recomputed from its
// target index on writing, and must cost constant time per action.
#include "LowCore/actions/Actions.h"
#include "LowCore/core/SWFStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// `count` actions: pushes, with every tenth a Jump 4000 actions back (about 24 KB,
// inside the 16-bit distance) and every tenth an If a few actions ahead.
std::vector<std::uint8_t> LongScript(long count)
{
    std::vector<std::uint8_t> bytes;
    std::vector<long> starts;
    auto put16 = [&](long v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    for (long i = 0; i < count; ++i) {
        starts.push_back(static_cast<long>(bytes.size()));
        if (i % 10 == 9 && i >= 4000) {
            bytes.push_back(0x99);
            put16(2);
            put16(starts[static_cast<size_t>(i - 4000)] - (starts.back() + 5));
        } else if (i % 10 == 4) {
            bytes.push_back(0x9D);
            put16(2);
            put16(12);   // over the next two pushes
        } else {
            bytes.insert(bytes.end(), {0x96, 0x03, 0x00, 0x00, 'x', 0x00});
        }
    }
    bytes.push_back(0x00);
    return bytes;
}

void ReadInto(CActionsItem& list, const std::vector<std::uint8_t>& bytes)
{
    CSWFStream s;
    s.WriteBuf(bytes.data(), static_cast<unsigned long>(bytes.size()));
    s.SetPosition(0);
    list.ReadSWF(&s);
}

void BM_WriteScript(benchmark::State& state)
{
    const auto bytes = LongScript(state.range(0));
    CActionsItem list(nullptr, kAnyStyle);
    ReadInto(list, bytes);
    for (auto _ : state) {
        CSWFStream out;
        if (!list.WriteSWF(&out) || out.GetSize() != bytes.size())
            state.SkipWithError("the script did not write back");
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteScript)->RangeMultiplier(2)->Range(12500, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_ReadScript(benchmark::State& state)
{
    const auto bytes = LongScript(state.range(0));
    for (auto _ : state) {
        CActionsItem list(nullptr, kAnyStyle);
        ReadInto(list, bytes);
        benchmark::DoNotOptimize(list.GetSize());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadScript)->RangeMultiplier(2)->Range(12500, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
