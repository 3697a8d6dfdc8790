#pragma once

#include "fla/document/Fla.h"

#include "LowCoreBase/base/Stream.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// Saves the document to a file of its own once an iteration; the file is removed at the end.
inline void SaveEachIteration(benchmark::State& state, Fla::CFla& document)
{
    const auto path = std::filesystem::temp_directory_path() / ("fla-bench-" + std::to_string(getpid()) + ".fla");
    for (auto _ : state) {
        CFileStream out;
        if (!out.Open(path.string(), CFileStream::modeWrite) || !document.Save(&out, Fla::CStream::Version4) ||
            !out.Close()) {
            state.SkipWithError(document.GetSaveError().c_str());
            break;
        }
    }
    std::filesystem::remove(path);
}
