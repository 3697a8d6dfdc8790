#pragma once

#include <filesystem>
#include <string>

namespace tavro {

// The window program's entry: runs until the window is closed; the exit status. `movie`
// (may be empty) is opened as the input. Free of the toolkit's headers, for the
// console's main to call.
int RunTavroGui(int argc, char** argv, const std::filesystem::path& resources, const std::string& version,
                const std::string& movie);

} // namespace tavro
