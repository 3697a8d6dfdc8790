#pragma once

#include "testing/helpers/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// How a program that opens a window behaved: whether it still ran when `event` (a path
// it makes once started) appeared, and how it ended once told to quit (SIGTERM).
struct WindowRun {
    bool eventSeen = false;
    bool runningAtEvent = false;
    CommandResult result;   // the status is the program's after SIGTERM
};

// Starts the program, waits for `event` to exist while the program runs, up to a bound
// generous for a busy machine (ten minutes), then ends it with SIGTERM. Tests wait for
// the event itself, never a fixed time.
WindowRun RunWindowUntil(const std::vector<std::string>& argv, const std::filesystem::path& event);

} // namespace testing_support
