// The timeline walk over long timelines: objects placed once and moved on every frame,
// with clip actions on their first placement. Each place tag is taken once and each
// frame's display list is handed over as it stands, so the walk costs the same per
// frame however long the objects have been on the stage.
#include "LowCore/core/TagTable.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/TimelineWalk.h"
#include "LowCore/movie/SWF.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::uint16_t kDepths = 8;

void Fill(CTagsItem& tags, long frames)
{
    for (std::uint16_t depth = 1; depth <= kDepths; ++depth) {
        auto* place = static_cast<CPlaceObject2Tag*>(tags.Add(SwfTag::PlaceObject2));
        place->m_Depth = depth;
        place->m_HasCharacter = 1;
        place->m_CharacterID = depth;
        place->SetHasClipActions(true);
    }
    for (long f = 0; f < frames; ++f) {
        for (std::uint16_t depth = 1; depth <= kDepths; ++depth)
            static_cast<CPlaceObject2Tag*>(tags.Add(SwfTag::PlaceObject2))->m_Depth = depth;
        tags.Add(SwfTag::ShowFrame);
    }
}

// Reads what a consumer of every frame reads: each depth's character and latest place
// tag, and every place tag as it comes.
struct FrameReader : CTimelineVisitor {
    std::uint64_t seen = 0;
    void OnPlace(CPlaceObject2Tag& tag) override { seen += tag.GetClipActions() != nullptr; }
    void OnFrame(const CTimelineWalk& walk, bool) override
    {
        for (const auto& [depth, entry] : walk.GetDisplayList())
            seen += entry.character + (entry.last != nullptr);
    }
};

void BM_WalkTimeline(benchmark::State& state)
{
    CSWF swf(nullptr, kAnyStyle);
    Fill(*swf.m_Tags, state.range(0));
    for (auto _ : state) {
        FrameReader reader;
        CTimelineWalk().Walk(*swf.m_Tags, reader);
        benchmark::DoNotOptimize(reader.seen);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkTimeline)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
