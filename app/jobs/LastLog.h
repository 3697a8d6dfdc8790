#pragma once

#include "app/panels/CustomController.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The log a panel would save, with the paths its header names.
struct SavedLog {
    int panelID = kConvertPanel;
    std::string input;
    std::string output;
    std::vector<std::string> lines;
};

// Where the log of the last job quenby ran, from the console or in a window, is kept for
// `quenby log save`; empty where there is no state folder.
std::filesystem::path LastLogFile();
// Keeps `log` as the last job's, in place of the one kept before; a log without lines
// is not kept. False (and why) when it could not be written, and then no log is kept.
bool KeepLastLog(SavedLog log, std::string* why = nullptr);
// The log kept last; nothing when none is.
std::optional<SavedLog> KeptLastLog();

} // namespace app
