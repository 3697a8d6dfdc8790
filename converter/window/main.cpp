// The window of tavro, a program of its own so that conversions from the console never
// load the toolkit. tavro starts it in its own place (the same process) when the window
// is to open, with the resource folder it found, the movie to take as input (may be
// empty), and then its own name and the toolkit's arguments.
#include "LowCoreBase/base/AtomicFile.h"
#include "converter/gui/launch/RunTavroGui.h"
#include "platform/Allocator.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("tavro_window: started by tavro, which opens the window ('tavro gui')\n", stderr);
        return 2;
    }
    platform::TuneAllocator();
    TakeFileSizeLimitAsWriteError();
    return tavro::RunTavroGui(argc - 3, argv + 3, argv[1], TAVRO_BUILD_VERSION, argv[2]);
}
