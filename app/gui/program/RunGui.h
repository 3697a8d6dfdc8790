#pragma once

#include <filesystem>

namespace gui {

// The window program's entry: runs until the window is closed; the exit status. Free
// of the toolkit's headers, for the console's main to call.
int RunGui(int argc, char** argv, const std::filesystem::path& resources);

} // namespace gui
