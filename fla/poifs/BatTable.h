#pragma once

#include "fla/poifs/Constants.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Poifs {

// The sector allocation table (FAT) and the table of FAT sectors (DIFAT) of a file being
// written. Sectors are handed out in rising order; every 128th sector, starting at 0, is
// itself a FAT sector, and DIFAT sectors are taken when the header's 109 FAT slots are full.
class BatTable {
public:
    struct BatBlock {
        std::array<std::uint32_t, kEntriesPerFatSector> m_Entries;
        std::uint32_t m_Sector;
    };

    // One table of FAT sector numbers: the header's or a DIFAT sector's.
    struct LinkTable {
        std::array<std::uint32_t, kEntriesPerFatSector> m_Entries;
        std::uint64_t m_Offset;        // where the table is written
        std::uint32_t m_Used;          // FAT sector numbers held
        std::uint32_t m_EntriesToWrite;
        std::uint32_t m_Sector;        // the DIFAT sector that holds it (none for the header's)
    };

    BatTable() { Reset(); }

    // Sector 0 is the first FAT sector and sector 1 the first directory sector.
    void Reset();

    // Hands out the next sector, chained after `previous` unless that is kEndOfChain, and
    // marks it as the end of its chain. Throws Poifs::WriteException when the file would
    // grow past its size limit.
    std::uint32_t AllocBlock(std::uint32_t previous);

    std::uint32_t GetCount() const { return m_Count; }
    const std::vector<BatBlock>& GetBlocks() const { return m_Blocks; }
    const std::vector<LinkTable>& GetLinks() const { return m_Links; }
    // DIFAT sectors follow the header's table.
    std::uint32_t GetDifatCount() const { return static_cast<std::uint32_t>(m_Links.size() - 1); }
    std::uint32_t GetFirstDifatSector() const { return m_Links.size() > 1 ? m_Links[1].m_Sector : kEndOfChain; }

private:
    void AddFatSector();
    void SetEntry(std::uint32_t sector, std::uint32_t value);
    std::uint32_t Take();

    std::vector<BatBlock> m_Blocks;
    std::vector<LinkTable> m_Links;
    std::uint32_t m_Count = 0;
};

} // namespace Poifs
