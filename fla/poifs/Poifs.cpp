/*
 * Writes a compound file into a seekable target as streams arrive. Open writes a provisional
 * header. Each stream gets a directory entry in a red-black tree and takes its sectors from m_Bat.
 * Close writes the mini stream's tail and mini FAT, then the directory, the FAT and DIFAT sectors,
 * the final header and zero padding. Large streams go straight to their sectors through AppendBig,
 * while small ones wait in m_Open until their size is known. Every write goes through Put, which
 * throws WriteException on failure; public methods catch it and set m_Failed, which blocks further
 * streams until Close.
 */
#include "fla/poifs/Poifs.h"

#include "LowCoreBase/base/Str.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Poifs {

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kEntrySize = 128;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;
constexpr std::uint8_t kRed = 0;
constexpr std::uint8_t kBlack = 1;

// Little-endian, low byte first, as is Put32.
void Put16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Rounds up, so Ceil(100, 64) is 2. The result is cut to 32 bits.
std::uint32_t Ceil(std::uint64_t value, std::uint64_t unit)
{
    return static_cast<std::uint32_t>((value + unit - 1) / unit);
}

} // namespace

bool SeekAndWrite(CStream* target, std::uint64_t offset, const void* data, std::uint64_t size)
{
    constexpr auto kLongMax = static_cast<std::uint64_t>(std::numeric_limits<long>::max());
    // CStream takes long offsets, so the end of the write must also fit. The check is written as a
    // subtraction so it cannot wrap.
    if (target == nullptr || offset > kLongMax || size > kLongMax - offset)
        return false;
    if (target->Seek(static_cast<long>(offset), CStream::Begin) != static_cast<long>(offset))
        return false;
    // A zero-length write still seeks but never calls Write.
    return size == 0 || target->Write(data, static_cast<long>(size)) == static_cast<long>(size);
}

Poifs::Poifs(CStream* target)
{
    // The root entry lives outside the tree with index 0, so it is always directory entry 0.
    m_RootNode.m_Value = PropertyNode(Str::ConvertUnicodeToUtf16(L"Root Entry"), 0);
    if (target != nullptr)
        Open(target);
}

Poifs::~Poifs()
{
    // Nothing may leave a destructor, whatever it is: it would end the process.
    try {
        Close();
    } catch (...) {
        m_Target = nullptr;
    }
}

void Poifs::Reset()
{
    m_MiniChain = Chain();
    m_MiniStreamSize = 0;
    m_MiniFat.clear();
    m_DirectorySectors.clear();
    // Sector 1 is the first directory sector that BatTable::Reset hands out. The root takes slot
    // 0, so stream entries start at index 1.
    m_DirectorySectors.push_back(DirectorySector{1, {&m_RootNode, nullptr, nullptr, nullptr}});
    m_Tree.Clear();
    m_NextEntry = 1;
    m_MiniStreamStart = kEndOfChain;
    m_MiniFatStart = kEndOfChain;
    m_MiniFatSectors = 0;
    m_HighWater = 0;
    m_Failed = false;
    m_Open = OpenStream();
    m_StreamOpen = false;
    m_Bat.Reset();
}

bool Poifs::Open(CStream* target)
{
    if (m_Target != nullptr && !Close())
        return false;
    if (target == nullptr)
        return false;
    m_Target = target;
    Reset();
    try {
        // Writing the header at once shows early whether the target accepts writes. Close writes
        // it again with the final values.
        FlushHeader();
    } catch (const WriteException&) {
        m_Failed = true;
        Close();
        return false;
    }
    return true;
}

void Poifs::Put(std::uint64_t offset, const void* data, std::uint64_t size)
{
    if (!SeekAndWrite(m_Target, offset, data, size))
        throw WriteException();
    // m_HighWater is the furthest byte written so far; PadToWholeSectors extends the file from
    // there.
    m_HighWater = std::max(m_HighWater, offset + size);
}

Poifs::Node* Poifs::CreateProperty(const std::u16string& name)
{
    const std::uint32_t index = m_NextEntry;
    // Four entries fit in a sector. Entry 4 starts a new directory sector chained after the
    // previous one and takes slot 0 of it.
    if (index % kEntriesPerDirectorySector == 0) {
        const std::uint32_t sector = m_Bat.AllocBlock(m_DirectorySectors.back().m_Sector);
        m_DirectorySectors.push_back(DirectorySector{sector, {nullptr, nullptr, nullptr, nullptr}});
    }
    m_NextEntry = index + 1;
    // The tree's nodes are kept in a std::deque, whose push_back keeps earlier elements in place.
    // The pointer stored in the directory sector therefore stays valid.
    Node* node = m_Tree.Insert(PropertyNode(name, index));
    m_DirectorySectors.back().m_Nodes[index % kEntriesPerDirectorySector] = node;
    return node;
}

bool Poifs::Write(const std::wstring& name, const void* data, unsigned long size)
{
    // Null data is accepted only for an empty stream.
    if (size > 0 && data == nullptr)
        return false;
    return BeginStream(name) && Append(data, size) && EndStream();
}

bool Poifs::BeginStream(const std::wstring& name)
{
    if (m_Target == nullptr || m_Failed || m_StreamOpen)
        return false;
    const std::u16string units = Str::ConvertUnicodeToUtf16(name);
    const PropertyNode probe(units, 0);
    // The probe carries the name as PropertyNode shortens it, and Find compares without case. A
    // name matching an existing one after truncation or upper-casing is therefore refused.
    if (probe.m_Name.empty() || !m_Tree.IsNil(m_Tree.Find(probe)))
        return false;
    try {
        m_Open = OpenStream();
        m_Open.m_Node = CreateProperty(units);
        // An empty stream keeps kEndOfChain as its start, since EndStream leaves it unchanged.
        m_Open.m_Node->m_Value.m_StartSector = kEndOfChain;
    } catch (const WriteException&) {
        m_Failed = true;
        return false;
    }
    m_StreamOpen = true;
    return true;
}

bool Poifs::Append(const void* data, unsigned long size)
{
    if (!m_StreamOpen || m_Failed || (size > 0 && data == nullptr))
        return false;
    // m_Size stays below kMaxFileSize, so the subtraction cannot wrap. A stream reaching 2 GiB
    // fails the whole file.
    if (size >= kMaxFileSize - m_Open.m_Size) {
        m_Failed = true;
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        // Bytes wait in m_Head while the total stays below 4096. With 4000 held, a 200-byte append
        // switches to big: the 4000 bytes are written first, then the 200 follow in the same
        // chain, and the head's memory is released.
        if (!m_Open.m_Big && m_Open.m_Head.size() + size < kMiniStreamCutoff) {
            m_Open.m_Head.insert(m_Open.m_Head.end(), bytes, bytes + size);
        } else {
            if (!m_Open.m_Big) {
                m_Open.m_Big = true;
                AppendBig(m_Open.m_Chain, m_Open.m_Head.data(), m_Open.m_Head.size());
                std::vector<std::uint8_t>().swap(m_Open.m_Head);
            }
            AppendBig(m_Open.m_Chain, bytes, size);
        }
    } catch (const WriteException&) {
        m_Failed = true;
        return false;
    } catch (const std::bad_alloc&) {
        m_Failed = true;
        return false;
    }
    m_Open.m_Size += size;
    return true;
}

bool Poifs::EndStream()
{
    if (!m_StreamOpen)
        return false;
    m_StreamOpen = false;
    // The stream counts as closed even after a failure, so Close does not end it a second time.
    if (m_Failed)
        return false;
    PropertyNode& property = m_Open.m_Node->m_Value;
    try {
        if (!m_Open.m_Big) {
            property.m_Size = static_cast<std::uint32_t>(m_Open.m_Head.size());
            if (!m_Open.m_Head.empty())
                property.m_StartSector = WriteSmall(m_Open.m_Head.data(), m_Open.m_Head.size());
        } else {
            // Append keeps the size below 2 GiB, so it fits 32 bits.
            property.m_Size = static_cast<std::uint32_t>(m_Open.m_Size);
            property.m_StartSector = m_Open.m_Chain.m_First;
        }
    } catch (const WriteException&) {
        m_Failed = true;
        return false;
    } catch (const std::bad_alloc&) {
        m_Failed = true;
        return false;
    }
    m_Open = OpenStream();
    return true;
}

// A fresh Chain has m_Fill equal to kSectorSize, so its first byte allocates a sector, and a zero
// size allocates nothing. Bytes landing right after the current run join it. A FAT sector or
// another chain's sector in between starts a new Put. For example, with a chain's sector 127 at
// offset 65536, the next allocation makes 128 a FAT sector and gives 129 at 66560, not 66048, so
// two Puts are made.
void Poifs::AppendBig(Chain& chain, const std::uint8_t* data, std::uint64_t size)
{
    // Sectors that follow each other in the file are written with one call.
    std::uint64_t runOffset = 0;
    const std::uint8_t* runData = data;
    std::uint64_t runLength = 0;
    while (size > 0) {
        if (chain.m_Fill == kSectorSize) {
            const std::uint32_t sector = m_Bat.AllocBlock(chain.m_Last);
            if (chain.m_First == kEndOfChain)
                chain.m_First = sector;
            chain.m_Last = sector;
            chain.m_Fill = 0;
        }
        const std::uint64_t piece = std::min<std::uint64_t>(size, kSectorSize - chain.m_Fill);
        const std::uint64_t offset = SectorOffset(chain.m_Last) + chain.m_Fill;
        if (runLength > 0 && runOffset + runLength != offset) {
            Put(runOffset, runData, runLength);
            runLength = 0;
        }
        if (runLength == 0) {
            runOffset = offset;
            runData = data;
        }
        runLength += piece;
        data += piece;
        size -= piece;
        chain.m_Fill += static_cast<std::uint32_t>(piece);
    }
    if (runLength > 0)
        Put(runOffset, runData, runLength);
}

std::uint32_t Poifs::WriteBig(const std::uint8_t* data, std::uint64_t size)
{
    Chain chain;
    AppendBig(chain, data, size);
    return chain.m_First;
}

std::uint32_t Poifs::WriteSmall(const std::uint8_t* data, std::uint64_t size)
{
    // Mini sectors are numbered by the mini FAT's length. With 5 entries, 100 bytes take mini
    // sectors 5 and 6: entry 5 holds 6 and entry 6 holds kEndOfChain. 28 zero bytes pad the
    // stream, so the next one starts on a mini sector boundary.
    const auto first = static_cast<std::uint32_t>(m_MiniFat.size());
    const std::uint32_t count = Ceil(size, kMiniSectorSize);
    for (std::uint32_t i = 1; i <= count; ++i)
        m_MiniFat.push_back(first + i);
    m_MiniFat.back() = kEndOfChain;
    static constexpr std::uint8_t kZeros[kMiniSectorSize] = {};
    AppendBig(m_MiniChain, data, size);
    AppendBig(m_MiniChain, kZeros, std::uint64_t{kMiniSectorSize} * count - size);
    m_MiniStreamSize += std::uint64_t{kMiniSectorSize} * count;
    return first;
}

void Poifs::FlushSmallStreams()
{
    if (m_MiniFat.empty())
        return;
    // The 0xFF fill leaves unused entries as kFreeSector. For example, 130 entries need 2 sectors.
    m_MiniFatSectors = Ceil(m_MiniFat.size(), kEntriesPerFatSector);
    std::vector<std::uint8_t> table(std::uint64_t{m_MiniFatSectors} * kSectorSize, 0xFF);
    for (std::size_t i = 0; i < m_MiniFat.size(); ++i)
        Put32(&table[4 * i], m_MiniFat[i]);
    // The mini stream's last sector is filled up, so that no byte of the file is left
    // unwritten.
    static constexpr std::uint8_t kZeros[kSectorSize] = {};
    AppendBig(m_MiniChain, kZeros, kSectorSize - m_MiniChain.m_Fill);
    m_MiniStreamStart = m_MiniChain.m_First;
    // The mini FAT is written as an ordinary sector chain. It takes its sectors here, before the
    // directory and the tables that record them are written.
    m_MiniFatStart = WriteBig(table.data(), table.size());
}

void Poifs::EncodeEntry(const Node* node, std::uint8_t* entry) const
{
    const PropertyNode& property = node->m_Value;
    for (std::size_t i = 0; i < property.m_Name.size(); ++i)
        Put16(entry + 2 * i, property.m_Name[i]);
    // This is the name length in bytes including the terminating zero, so "Root Entry" with 10
    // units gives 22.
    Put16(entry + 0x40, static_cast<std::uint16_t>(2 * property.m_Name.size() + 2));
    Put32(entry + 0x4C, kNoStream);
    if (node == &m_RootNode) {
        entry[0x42] = kTypeRoot;
        entry[0x43] = kBlack;
        Put32(entry + 0x44, kNoStream);
        Put32(entry + 0x48, kNoStream);
        const Node* top = m_Tree.GetRoot();
        if (!m_Tree.IsNil(top))
            Put32(entry + 0x4C, top->m_Value.m_Index);
        Put32(entry + 0x74, m_MiniStreamStart);
        Put32(entry + 0x78, static_cast<std::uint32_t>(m_MiniStreamSize));
        return;
    }
    entry[0x42] = kTypeStream;
    entry[0x43] = node->m_Red ? kRed : kBlack;
    Put32(entry + 0x44, m_Tree.IsNil(node->m_Left) ? kNoStream : node->m_Left->m_Value.m_Index);
    Put32(entry + 0x48, m_Tree.IsNil(node->m_Right) ? kNoStream : node->m_Right->m_Value.m_Index);
    Put32(entry + 0x74, property.m_StartSector);
    Put32(entry + 0x78, property.m_Size);
}

void Poifs::FlushDirectory()
{
    for (const DirectorySector& directory : m_DirectorySectors) {
        std::uint8_t sector[kSectorSize] = {};
        for (std::size_t slot = 0; slot < kEntriesPerDirectorySector; ++slot) {
            std::uint8_t* entry = sector + slot * kEntrySize;
            if (directory.m_Nodes[slot] != nullptr) {
                EncodeEntry(directory.m_Nodes[slot], entry);
            } else {
                // An unused slot is zero except for its three links, which read as none.
                Put32(entry + 0x44, kNoStream);
                Put32(entry + 0x48, kNoStream);
                Put32(entry + 0x4C, kNoStream);
            }
        }
        Put(SectorOffset(directory.m_Sector), sector, kSectorSize);
    }
}

void Poifs::FlushAllocationTables()
{
    const auto& links = m_Bat.GetLinks();
    // Entry 0 is the header's table, written by FlushHeader. Each later entry is a DIFAT sector
    // written at its own offset.
    for (std::size_t i = 1; i < links.size(); ++i) {
        std::uint8_t sector[kSectorSize];
        for (std::size_t k = 0; k < kEntriesPerFatSector; ++k)
            Put32(sector + 4 * k, links[i].m_Entries[k]);
        Put(links[i].m_Offset, sector, kSectorSize);
    }
    for (const BatTable::BatBlock& block : m_Bat.GetBlocks()) {
        std::uint8_t sector[kSectorSize];
        for (std::size_t k = 0; k < kEntriesPerFatSector; ++k)
            Put32(sector + 4 * k, block.m_Entries[k]);
        Put(SectorOffset(block.m_Sector), sector, kSectorSize);
    }
}

void Poifs::FlushHeader()
{
    std::uint8_t header[kSectorSize] = {};
    std::memcpy(header, kSignature, sizeof kSignature);
    // The 9 and 6 below are the base-2 logarithms of the 512-byte sector and the 64-byte mini
    // sector.
    Put16(header + 0x18, 0x003E);
    Put16(header + 0x1A, 3);
    Put16(header + 0x1C, 0xFFFE);
    Put16(header + 0x1E, 9);
    Put16(header + 0x20, 6);
    Put32(header + 0x2C, static_cast<std::uint32_t>(m_Bat.GetBlocks().size()));
    Put32(header + 0x30, m_DirectorySectors.front().m_Sector);
    Put32(header + 0x38, kMiniStreamCutoff);
    Put32(header + 0x3C, m_MiniFatStart);
    Put32(header + 0x40, m_MiniFatSectors);
    Put32(header + 0x44, m_Bat.GetFirstDifatSector());
    Put32(header + 0x48, m_Bat.GetDifatCount());
    // Slots of the header table that hold no FAT sector keep kFreeSector from NewLinkTable.
    const BatTable::LinkTable& table = m_Bat.GetLinks().front();
    for (std::size_t k = 0; k < kHeaderDifatEntries; ++k)
        Put32(header + 0x4C + 4 * k, table.m_Entries[k]);
    Put(0, header, kSectorSize);
}

void Poifs::PadToWholeSectors()
{
    // The file is extended to the end of the last sector handed out, because AppendBig leaves the
    // tail of a stream's last sector unwritten. For example, with 10 sectors the end is 512 + 5120
    // = 5632.
    const std::uint64_t end = SectorOffset(m_Bat.GetCount());
    static constexpr std::uint8_t kZeros[kSectorSize] = {};
    while (m_HighWater < end)
        Put(m_HighWater, kZeros, std::min<std::uint64_t>(end - m_HighWater, kSectorSize));
}

bool Poifs::Close()
{
    if (m_Target == nullptr)
        return true;
    // An open stream is finished here, so its data is kept.
    if (m_StreamOpen)
        EndStream();
    bool ok = !m_Failed;
    if (ok) {
        try {
            // FlushSmallStreams allocates sectors, so it must come before the directory and tables
            // that record them. The header needs the mini FAT start and DIFAT counts. Padding
            // needs the final sector count.
            FlushSmallStreams();
            FlushDirectory();
            FlushAllocationTables();
            FlushHeader();
            PadToWholeSectors();
        } catch (const WriteException&) {
            ok = false;
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    // The target is released and the failure cleared in every case, so Open can start a new file.
    m_Target = nullptr;
    m_Failed = false;
    return ok;
}

} // namespace Poifs
