/*
 * Builds the path lib/quenby/NAME from the grandparent folder of the running program, read through
 * /proc/self/exe.
 */
#include "platform/foundation/ProgramFiles.h"

namespace platform {

std::optional<std::filesystem::path> ProgramFile(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.is_absolute())
        return std::nullopt;
    return self.parent_path().parent_path() / "lib" / "quenby" / name;
}

} // namespace platform
