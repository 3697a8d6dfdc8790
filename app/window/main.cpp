// The window of quenby, a program of its own so that the console commands never load the
// toolkit. quenby starts it in its own place (the same process) when the window is to
// open, with the resource folder it found and then its own name and the toolkit's
// arguments.
#include "LowCoreBase/base/AtomicFile.h"
#include "app/gui/program/RunGui.h"
#include "platform/Allocator.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("quenby_window: started by quenby, which opens the window ('quenby gui')\n", stderr);
        return 2;
    }
    platform::TuneAllocator();
    TakeFileSizeLimitAsWriteError();
    return gui::RunGui(argc - 2, argv + 2, argv[1]);
}
