#include "platform/foundation/SystemInfo.h"

#include "platform/foundation/FileManager.h"

#include <sys/utsname.h>
#include <system_error>
#include <thread>

namespace platform {

std::string SystemVersion()
{
    utsname name{};
    if (uname(&name) != 0)
        return "an unknown system";
    return std::string(name.sysname) + " " + name.release;
}

std::vector<std::string> MissingRequirements()
{
    std::vector<std::string> missing;
    // Settings, the component store and the resources unpacked from the program go to
    // the user's own folders; a shared temporary folder would let others tamper with them.
    if (!ConfigHome() || !DataHome())
        missing.push_back("a home folder for the settings and the component store: set HOME (or XDG_CONFIG_HOME "
                          "and XDG_DATA_HOME) to an absolute path");
    // Every job runs on a thread of its own.
    try {
        std::thread([] {}).join();
    } catch (const std::system_error& e) {
        missing.push_back(std::string("threads for the jobs: ") + e.what());
    }
    return missing;
}

} // namespace platform
