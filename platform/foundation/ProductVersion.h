#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Where the version of the running system is kept on the systems the programs were
// first written for, and its key there.
inline const std::filesystem::path kSystemVersionFile = "/System/Library/CoreServices/SystemVersion.plist";
inline constexpr const char* kProductVersionKey = "ProductVersion";

// The version these platform services stand in for: the programs compare it with the
// system versions they declare they need.
inline constexpr const char* kPlatformSystemVersion = "10.4.11";

// The product version of the running system as dotted text, in the numbering that
// application bundles declare their minimum system in (SystemInfo.h tells the kernel's
// name and release instead): $QUENBY_SYSTEM_VERSION when it is
// set and not empty; else "ProductVersion" of the system version
// file when there is one (empty when that file cannot be read or lacks the key); else
// kPlatformSystemVersion.
std::string ProductVersion();

// "ProductVersion" of a system version file; empty when it cannot be read or the key is
// missing or not a text.
std::string ReadProductVersion(const std::filesystem::path& file);

} // namespace platform
