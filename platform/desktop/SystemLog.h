#pragma once

#include <string>

namespace platform {

// Writes one line to the system log (as a warning of the running program).
void WriteSystemLog(const std::string& line);

} // namespace platform
