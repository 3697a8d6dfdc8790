#pragma once

#include <string>
#include <vector>

namespace app {

// Opens the window by replacing this process with the window program `name` (one of the
// suite's program files), which is given `leading` and then the toolkit's arguments
// argv[0..argc). The windows live in a program of their own so that the console
// commands never load the toolkit. Returns only when the window program cannot be
// started, having said why on standard error after `command` ("quenby"); the exit
// status to end with.
int StartWindowProgram(const char* command, const std::string& name, const std::vector<std::string>& leading,
                       int argc, char** argv);

} // namespace app
