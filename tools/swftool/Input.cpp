#include "tools/swftool/Input.h"

#include "appbase/shared/InputLoader.h"
#include "appbase/shared/MovieSurvey.h"

#include "LowCore/core/SWFStream.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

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
    CSWFStream data;
    if (!app::readContentsOfSWF(path, data, &note)) {
        if (note.empty())
            std::fprintf(stderr, "swftool: cannot read %s\n", path);
        else
            std::fprintf(stderr, "swftool: %s is not a readable SWF movie: %s\n", path, note.c_str());
        return false;
    }
    if (!note.empty())
        std::fprintf(stderr, "swftool: %s: %s\n", path, note.c_str());
    const app::MovieSurvey survey = app::SurveyMovie({data.GetData(), data.GetSize()});
    std::optional<std::string> why;
    switch (LoadMovie(swf, std::move(data), &sink)) {
    case LoadResult::Loaded:
        // A movie of which not one tag is there is no movie to show or rewrite.
        why = app::NothingToUse(survey);
        if (why)
            break;
        for (const std::string& warning : app::MissingPartWarnings(survey))
            std::fprintf(stderr, "swftool: %s: %s\n", path, warning.c_str());
        return true;
    case LoadResult::Unreadable:
        std::fprintf(stderr, "swftool: cannot read %s\n", path);
        return false;
    case LoadResult::LzmaCompressed:
        std::fprintf(stderr, "swftool: %s: %s\n", path, kLzmaNotSupported);
        return false;
    case LoadResult::NotAMovie:
        why = DescribeReadFailure(sink);
        break;
    }
    if (showReports)
        PrintReports(sink);
    std::fprintf(stderr, "swftool: %s is not a readable SWF movie: %s\n", path, why->c_str());
    return false;
}
