/*
 * Loads the movie at `path` without printing its reports, then prints each script as a "// place"
 * line followed by its p-code listing. Answers 1 when loading fails, else 0.
 */
#include "tools/swftool/ActionsCommand.h"
#include "tools/swftool/Input.h"

#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/inspect/MovieScripts.h"
#include "LowCore/inspect/PcodeListing.h"
#include "LowCore/movie/SWF.h"

#include <cstdio>

int ListMovieActions(const char* path)
{
    CCollectingSink sink;
    CSWF swf(nullptr, kAnyStyle, true);
    if (!LoadInputMovie(path, swf, sink, false))
        return 1;
    VisitMovieScripts(swf, [](const MovieScript& script) {
        std::printf("// %s\n%s", script.place.c_str(), PcodeListing(*script.List()).c_str());
    });
    return 0;
}
