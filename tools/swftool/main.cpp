// Maintainer tool: reads movies with the object model and shows or rewrites them.
#include "tools/swftool/ActionsCommand.h"
#ifdef QUENBY_SWFTOOL_CONVERT
#include "tools/swftool/ConvertCommand.h"
#endif
#include "LowCore/core/Describe.h"
#ifdef QUENBY_SWFTOOL_DECOMPILE
#include "tools/swftool/Decompile.h"
#endif
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/AtomicFile.h"
#include "tools/swftool/Input.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Only the commands compiled in by the two build flags are listed; answers 2.
int Usage()
{
    std::fputs("usage: swftool roundtrip IN OUT   read IN and write it back as OUT\n"
               "       swftool dump IN            print the object tree of IN\n"
               "       swftool actions IN         list the frame scripts of IN as p-code\n"
               "       swftool --version          the build version\n"
#ifdef QUENBY_SWFTOOL_DECOMPILE
               "       swftool decompile [--classes DIR] IN...\n"
               "                                  print every script of each IN as ActionScript;\n"
               "                                  with --classes also write the ActionScript 2\n"
               "                                  classes as .as files under DIR\n"
#endif
#ifdef QUENBY_SWFTOOL_CONVERT
               "       swftool convert IN OUT.fla [--version 6|7|8|9]\n"
               "                                  convert IN into a document\n"
#endif
               ,
               stderr);
    return 2;
}

// Answers 1 when loading, writing or saving fails, else 0.
int RoundTrip(const char* in, const char* out)
{
    CCollectingSink sink;
    CSWF swf(nullptr, kAnyStyle, true);
    if (!LoadInputMovie(in, swf, sink, true))
        return 1;
    CSWFStream written;
    // The writer reports into the same sink as the loader, so one PrintReports shows load and
    // write reports together, even when writing fails.
    written.m_Sink = &sink;
    const bool ok = swf.WriteSWF(&written);
    PrintReports(sink);
    if (!ok) {
        std::fprintf(stderr, "swftool: writing %s failed\n", out);
        return 1;
    }
    // OUT is saved only after WriteSWF succeeded; a failed write returns before the file is
    // touched.
    if (!written.SaveToFile(out)) {
        std::fprintf(stderr, "swftool: cannot save %s\n", out);
        return 1;
    }
    return 0;
}

int Dump(const char* in)
{
    CCollectingSink sink;
    CSWF swf(nullptr, kAnyStyle, true);
    if (!LoadInputMovie(in, swf, sink, true))
        return 1;
    // The tree goes to stdout and the reports follow on stderr, so redirecting stdout captures the
    // tree alone.
    std::fputs(DescribeObject(&swf).c_str(), stdout);
    PrintReports(sink);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    TakeFileSizeLimitAsWriteError();
    // Each command needs an exact argument count; a wrong count falls through to the usage text.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("swftool %s\n", SWFTOOL_BUILD_VERSION);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "roundtrip") == 0)
        return RoundTrip(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return Dump(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "actions") == 0)
        return ListMovieActions(argv[2]);
#ifdef QUENBY_SWFTOOL_DECOMPILE
    if (argc >= 3 && std::strcmp(argv[1], "decompile") == 0) {
        if (std::strcmp(argv[2], "--classes") != 0)
            return DecompileMovies(std::vector<const char*>(argv + 2, argv + argc));
        if (argc >= 5)
            return DecompileMovies(std::vector<const char*>(argv + 4, argv + argc), argv[3]);
    }
#endif
#ifdef QUENBY_SWFTOOL_CONVERT
    // ConvertMovie checks its own argument count and prints its own usage line.
    if (argc >= 2 && std::strcmp(argv[1], "convert") == 0)
        return ConvertMovie(argc, argv);
#endif
    return Usage();
}
