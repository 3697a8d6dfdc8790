/*
 * Creates the process's scratch folder once, named from the first caller's name and the process
 * id, and registers its removal at exit.
 */
#include "testing/helpers/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testing_support {

const std::filesystem::path& FuzzScratchFolder(const char* name)
{
    // Only the first call runs this initialiser, so the name of any later call is ignored.
    static const std::filesystem::path folder = [name] {
        auto f = std::filesystem::temp_directory_path() / ("quenby-" + std::string(name) + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(f);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(FuzzScratchFolder(nullptr), ec);
        });
        return f;
    }();
    return folder;
}

} // namespace testing_support
