/*
 * Allocates the sectors of the file being written in rising order and records their chains in FAT
 * blocks of 128 entries each. A new FAT sector is taken whenever the sector count reaches a
 * multiple of 128, so each FAT sector sits at the start of the range it describes. Its number goes
 * into the header's 109-slot table. Once that table is full, it goes into DIFAT sectors of 127
 * slots each, chained through their last entry.
 */
#include "fla/poifs/BatTable.h"

#include "fla/poifs/Poifs.h"

namespace Poifs {

namespace {

BatTable::LinkTable NewLinkTable(std::uint64_t offset, std::uint32_t entriesToWrite, std::uint32_t sector)
{
    BatTable::LinkTable table;
    table.m_Entries.fill(kFreeSector);
    table.m_Offset = offset;
    table.m_Used = 0;
    table.m_EntriesToWrite = entriesToWrite;
    table.m_Sector = sector;
    return table;
}

} // namespace

void BatTable::Reset()
{
    m_Blocks.clear();
    m_Links.clear();
    m_Count = 0;
    m_Links.push_back(NewLinkTable(0x4C, kHeaderDifatEntries, kEndOfChain));
    AddFatSector();
    // The first directory sector.
    SetEntry(Take(), kEndOfChain);
}

std::uint32_t BatTable::Take()
{
    // kMaxSectors is 4194303, so SectorOffset puts the end of the last allowed sector exactly at 2
    // GiB.
    if (m_Count >= kMaxSectors)
        throw Poifs::WriteException();
    return m_Count++;
}

void BatTable::SetEntry(std::uint32_t sector, std::uint32_t value)
{
    m_Blocks[sector / kEntriesPerFatSector].m_Entries[sector % kEntriesPerFatSector] = value;
}

void BatTable::AddFatSector()
{
    const std::uint32_t sector = Take();
    BatBlock block;
    block.m_Entries.fill(kFreeSector);
    block.m_Sector = sector;
    m_Blocks.push_back(block);
    SetEntry(sector, kFatSectorMark);

    LinkTable* table = &m_Links.back();
    // A DIFAT sector keeps its last entry for the link to the next one, leaving 127 slots against
    // the header's 109. The 110th FAT sector therefore takes the first DIFAT sector.
    const std::uint32_t capacity = m_Links.size() == 1 ? kHeaderDifatEntries : kEntriesPerFatSector - 1;
    if (table->m_Used == capacity) {
        const std::uint32_t difat = Take();
        SetEntry(difat, kDifatSectorMark);
        // The first DIFAT sector is found through the header; later ones through the
        // last entry of the one before.
        if (m_Links.size() > 1)
            table->m_Entries[kEntriesPerFatSector - 1] = difat;
        m_Links.push_back(NewLinkTable(SectorOffset(difat), kEntriesPerFatSector, difat));
        // The last DIFAT sector ends the chain.
        m_Links.back().m_Entries[kEntriesPerFatSector - 1] = kEndOfChain;
        table = &m_Links.back();
    }
    table->m_Entries[table->m_Used++] = sector;
}

std::uint32_t BatTable::AllocBlock(std::uint32_t previous)
{
    // With a count of 128, sector 128 becomes a FAT sector and the caller gets 129.
    if (m_Count % kEntriesPerFatSector == 0)
        AddFatSector();
    const std::uint32_t sector = Take();
    if (previous != kEndOfChain)
        SetEntry(previous, sector);
    SetEntry(sector, kEndOfChain);
    return sector;
}

} // namespace Poifs
