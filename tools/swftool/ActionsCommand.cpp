#include "ActionsCommand.h"
#include "Input.h"

#include "inspect/MovieScripts.h"
#include "inspect/PcodeListing.h"
#include "movie/SWF.h"
#include "core/SWFMessageSinks.h"
#include "core/SWFStream.h"

#include <cstdio>

int ListMovieActions(const char* path)
{
    CCollectingSink sink;
    CSWF swf(nullptr, kAnyStyle, true);
    if (!LoadInputMovie(path, swf, sink, false))
        return 1;
    for (const MovieScript& script : CollectMovieScripts(swf))
        std::printf("// %s\n%s", script.place.c_str(), PcodeListing(*script.actions).c_str());
    return 0;
}
