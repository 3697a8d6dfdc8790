#include "Input.h"

#include <cstdio>

void PrintReports(const CCollectingSink& sink)
{
    for (const auto& r : sink.Reports())
        std::fprintf(stderr, "%s\n", CCollectingSink::Describe(r).c_str());
}

bool LoadInputMovie(const char* path, CSWF& swf, CCollectingSink& sink, bool showReports)
{
    switch (LoadMovie(swf, path, &sink)) {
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
