// The console front end of the suite: its commands drive the same jobs that the
// windows will.
#include "Allocator.h"

#include <cstdio>
#include <cstring>

namespace {

void PrintUsage(std::FILE* out)
{
    std::fputs(
        "usage: quenby convert MOVIE [OUTPUT.fla]\n"
        "       quenby extract MOVIE [FOLDER]\n"
        "\n"
        "MOVIE is a SWF file or a projector that carries one.\n"
        "The convert and extract jobs are not built yet.\n",
        out);
}

} // namespace

int main(int argc, char** argv)
{
    platform::TuneAllocator();
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    std::fprintf(stderr, "quenby: '%s' is not available yet\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
