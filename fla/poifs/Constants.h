#pragma once

#include <cstdint>

namespace Poifs {

constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kMiniSectorSize = 64;
// Streams smaller than this live in the mini stream.
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::uint32_t kEntriesPerFatSector = kSectorSize / 4;
constexpr std::uint32_t kHeaderDifatEntries = 109;
constexpr std::uint32_t kEntriesPerDirectorySector = kSectorSize / 128;
// Names hold at most 31 UTF-16 units and a terminating zero.
constexpr std::uint32_t kMaxNameUnits = 31;

constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSectorMark = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSectorMark = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

// Files of 512-byte sectors stay below 2 GiB, which readers of such files assume.
constexpr std::uint64_t kMaxFileSize = 0x80000000ull;
constexpr std::uint32_t kMaxSectors = static_cast<std::uint32_t>((kMaxFileSize - kSectorSize) / kSectorSize);

inline std::uint64_t SectorOffset(std::uint32_t sector)
{
    return kSectorSize + std::uint64_t{kSectorSize} * sector;
}

} // namespace Poifs
