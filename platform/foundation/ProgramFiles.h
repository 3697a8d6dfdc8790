#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// A file that the suite's programs keep for themselves (a window program, a module
// loaded when first needed): lib/quenby/NAME beside the folder of the running
// program, as bin/ and lib/ sit side by side both in the build tree and where the
// suite is installed. It is found from the program's own path only, never from the
// working folder or the environment, which whoever starts the program chooses. None
// when the program's path cannot be read.
std::optional<std::filesystem::path> ProgramFile(const std::string& name);

} // namespace platform
