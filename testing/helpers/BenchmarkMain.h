#pragma once

#include "platform/Allocator.h"

#include <benchmark/benchmark.h>

namespace testing_support {

// The main of a benchmark program: the benchmarks named on its command line, run
// with the programs' allocator settings so that the process keeps the heap it freed
// from one run to the next as the programs do.
inline int RunBenchmarksAsThePrograms(int argc, char** argv)
{
    platform::TuneAllocator();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace testing_support
