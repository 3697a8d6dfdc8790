#pragma once

#include "testing/helpers/ScopedEnv.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The home and the XDG base folders a program keeps its settings, data, state and caches
// in, given as folders of a test's own below `dir`: home/, config/, data/, state/ and
// cache/. The suite runs every test with them pointing where nothing can be made
// (cmake/QuenbyTestHome.cmake), so a program or window a test runs gets them from here.

// `env` and the variables: the program's own command line follows.
std::vector<std::string> WithOwnHome(const std::filesystem::path& dir);

// The variables set in this process while the object lives, for the windows and
// controllers a test runs in itself and the programs they start.
class OwnHome {
public:
    explicit OwnHome(const std::filesystem::path& dir);

private:
    std::vector<std::unique_ptr<ScopedEnv>> m_Variables;
};

} // namespace testing_support
