#pragma once

#include <string>
#include <vector>

namespace platform {

// The running system's name and release, as its kernel gives them ("Linux 6.1.0").
std::string SystemVersion();

// What a program of this suite needs of the system and does not find here, one
// sentence each; empty when everything is there. Asked once at start-up, in place of
// comparing version numbers.
std::vector<std::string> MissingRequirements();

} // namespace platform
