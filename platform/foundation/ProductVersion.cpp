#include "platform/foundation/ProductVersion.h"

#include "platform/foundation/PropertyList.h"

#include <cstdlib>

namespace platform {

std::string ReadProductVersion(const std::filesystem::path& file)
{
    const auto root = plist::ReadFile(file);
    const plist::Dictionary* info = root ? root->AsDictionary() : nullptr;
    const plist::Value* version = info ? info->Find(kProductVersionKey) : nullptr;
    return version && version->AsString() ? *version->AsString() : std::string();
}

std::string ProductVersion()
{
    // Set but empty is how a shell clears a variable: it counts as unset.
    if (const char* setting = std::getenv("QUENBY_SYSTEM_VERSION"); setting && *setting)
        return setting;
    std::error_code ec;
    if (std::filesystem::exists(kSystemVersionFile, ec))
        return ReadProductVersion(kSystemVersionFile);
    return kPlatformSystemVersion;
}

} // namespace platform
