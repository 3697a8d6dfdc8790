#include "Decompile.h"

#include "inspect/MovieScripts.h"
#include "ASPipeline.h"
#include "ASStringStream.h"
#include "base/Interface.h"
#include "movie/SWF.h"
#include "core/SWFMessageSinks.h"
#include "core/SWFStream.h"
#include "base/Str.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Passes the decompiler's warnings on to the error stream, after the script's place.
class WarningPrinter : public CNullInterface {
public:
    void SendWarning(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        const std::string text = Str::FormatV(format, args);
        va_end(args);
        std::fprintf(stderr, "swftool: %s: %s\n", m_Place.c_str(), text.c_str());
    }

    std::string m_Place;
};

} // namespace

int DecompileMovie(const char* path)
{
    CCollectingSink sink;
    CSWF movie(nullptr, 255, true);
    movie.m_Sink = &sink;
    {
        CSWFStream stream;
        if (!stream.LoadFromFile(path)) {
            std::fprintf(stderr, "swftool: cannot read %s\n", path);
            return 1;
        }
        stream.m_Sink = &sink;
        if (!movie.ReadSWF(&stream)) {
            std::fprintf(stderr, "swftool: %s is not a readable SWF movie\n", path);
            return 1;
        }
    }
    const AS::Tuning tuning;
    WarningPrinter warnings;
    bool first = true;
    for (const MovieScript& script : CollectMovieScripts(movie)) {
        warnings.m_Place = script.place;
        AS::StringStream out(tuning.look);
        AS::MakeActionsAndParse(script.actions, out, tuning, &warnings, movie.m_Header->m_Version);
        std::printf("%s// %s\n%s", first ? "" : "\n", script.place.c_str(), out.str().c_str());
        first = false;
    }
    return 0;
}
