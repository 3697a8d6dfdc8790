#include "ActionsCommand.h"

#include "inspect/MovieScripts.h"
#include "inspect/PcodeListing.h"
#include "movie/SWF.h"
#include "core/SWFMessageSinks.h"
#include "core/SWFStream.h"

#include <cstdio>

int ListMovieActions(const char* path)
{
    CCollectingSink sink;
    CSWFStream stream;
    CSWF swf(nullptr, 255, true);
    swf.m_Sink = &sink;
    stream.m_Sink = &sink;
    if (!stream.LoadFromFile(path) || !swf.ReadSWF(&stream)) {
        std::fprintf(stderr, "swftool: %s is not a readable SWF movie\n", path);
        return 1;
    }
    for (const MovieScript& script : CollectMovieScripts(swf))
        std::printf("// %s\n%s", script.place.c_str(), PcodeListing(*script.actions).c_str());
    return 0;
}
