#pragma once

#include <string>

namespace platform {

// Whether a graphical desktop session can open files here: a display to show them
// on and the desktop's opener (xdg-open) on the PATH.
bool HasDesktop();

// Opens a file with the application the desktop chooses for it. The opener is
// started with an argument vector, so nothing in the path is read as a command or an
// option; it is not waited for. False when it could not be started.
bool OpenWithDesktop(const std::string& path);

} // namespace platform
