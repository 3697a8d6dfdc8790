#include "tools/swftool/Input.h"

#include "appbase/shared/InputLoader.h"

#include <cstdio>
#include <filesystem>

void PrintReports(const CCollectingSink& sink)
{
    for (const auto& r : sink.Reports())
        std::fprintf(stderr, "%s\n", CCollectingSink::Describe(r).c_str());
}

bool LoadInputMovie(const char* path, CSWF& swf, CCollectingSink& sink, bool showReports)
{
    // Read as the programs read their movies: a named pipe or a device is never
    // opened, and a file far larger than its movie is read only as far as the movie's
    // header says it goes.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "swftool: cannot read %s: %s\n", path,
                     std::filesystem::exists(path, ec) ? "not a regular file" : "no such file");
        return false;
    }
    std::string note;
    auto data = app::dataWithContentsOfSWF(path, &note);
    if (!note.empty())
        std::fprintf(stderr, "swftool: %s: %s\n", path, note.c_str());
    if (!data) {
        std::fprintf(stderr, "swftool: cannot read %s\n", path);
        return false;
    }
    switch (LoadMovie(swf, std::move(*data), &sink)) {
    case LoadResult::Loaded:
        return true;
    case LoadResult::Unreadable:
        std::fprintf(stderr, "swftool: cannot read %s\n", path);
        return false;
    case LoadResult::LzmaCompressed:
        std::fprintf(stderr, "swftool: %s: %s\n", path, kLzmaNotSupported);
        return false;
    case LoadResult::NotAMovie:
        break;
    }
    if (showReports)
        PrintReports(sink);
    std::fprintf(stderr, "swftool: %s is not a readable SWF movie: %s\n", path, DescribeReadFailure(sink).c_str());
    return false;
}
