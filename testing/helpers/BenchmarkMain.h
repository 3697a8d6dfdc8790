#pragma once

#include "platform/Allocator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

namespace testing_support {

// The benchmarks named on the command line. One that throws, as a benchmark of the
// corpus does where the corpus is not beside the project, ends the run with its words
// and status 1, where the program would otherwise abort.
inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

// The main of a benchmark program: RunBenchmarks with the programs' allocator settings,
// so that the process keeps the heap it freed from one run to the next as the programs do.
inline int RunBenchmarksAsThePrograms(int argc, char** argv)
{
    platform::TuneAllocator();
    return RunBenchmarks(argc, argv);
}

} // namespace testing_support
