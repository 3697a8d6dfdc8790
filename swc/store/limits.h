#pragma once

#include <cstddef>
#include <cstdint>

namespace swc {

// A component package, and any one entry inflated from it, is at most this large.
inline constexpr std::uint64_t kMaxPackageBytes = 64ull << 20;
// All the entries that filling one component page inflates, together.
inline constexpr std::uint64_t kMaxPageInflatedBytes = 256ull << 20;
// A catalog's "include" and "exportAfter" descriptions are followed this deep.
inline constexpr int kMaxNodeDepth = 64;
// Entry names of this length or longer are not looked up.
inline constexpr std::size_t kMaxEntryNameLength = 260;
// A store file name is the class name and ".cm", within the file system's 255 bytes.
inline constexpr std::size_t kMaxClassNameBytes = 252;
// Folder walks go this many levels below the folder they start in, no deeper.
inline constexpr int kMaxFolderDepth = 64;

} // namespace swc
