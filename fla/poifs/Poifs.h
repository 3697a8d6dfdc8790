#pragma once

#include "LowCoreBase/base/Stream.h"
#include "fla/poifs/BatTable.h"
#include "fla/poifs/PropertyNode.h"
#include "fla/poifs/RbTree.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Poifs {

// Seeks to an absolute offset and writes n bytes; true only when the seek lands there
// and every byte is written.
bool SeekAndWrite(CStream* target, std::uint64_t offset, const void* data, std::uint64_t size);

// Writes a compound file (512-byte sectors, 64-byte mini sectors) whose streams are all
// children of the root entry. Streams are handed over one after the other, whole or piece
// by piece; large ones go straight to their final place in the target, which must accept
// a seek beyond its end, and small ones into the mini stream's sectors as each ends, so
// no stream and no run of small streams ever has to be held in memory. Nothing is thrown
// out of this class: a failed write makes Write, Append or Close answer false, and a file
// that failed once stays failed.
class Poifs {
public:
    // A sector could not be written or the file would outgrow its format; thrown inside
    // the writer only, which turns it into a false answer.
    class WriteException : public std::runtime_error {
    public:
        WriteException() : std::runtime_error("The compound file cannot be written.") {}
    };

    explicit Poifs(CStream* target = nullptr);
    ~Poifs();
    Poifs(const Poifs&) = delete;
    Poifs& operator=(const Poifs&) = delete;

    bool Open(CStream* target);
    // Adds one stream. False when no file is open, when the file failed before, for an
    // empty name, a name already used (names differing only in case are the same name)
    // or a stream that would take the file past its size limit.
    bool Write(const std::wstring& name, const void* data, unsigned long size);
    // The same in pieces: BeginStream (refused for the same names, or while another stream
    // is open), Append as often as needed, EndStream.
    bool BeginStream(const std::wstring& name);
    bool Append(const void* data, unsigned long size);
    bool EndStream();
    // Writes the mini stream, the directory, the allocation tables and the header, and
    // releases the target in every case. True at once when no file is open.
    bool Close();

    bool IsOpen() const { return m_Target != nullptr; }

private:
    using Tree = RbTree<PropertyNode>;
    using Node = Tree::RbNode;

    // The stream being handed over: its first bytes wait until it is known whether it is
    // small; a big one is written as it comes.
    // A chain of sectors being filled.
    struct Chain {
        std::uint32_t m_First = kEndOfChain;
        std::uint32_t m_Last = kEndOfChain;
        std::uint32_t m_Fill = kSectorSize;   // bytes used in the last sector
    };

    struct OpenStream {
        Node* m_Node = nullptr;
        std::vector<std::uint8_t> m_Head;
        std::uint64_t m_Size = 0;
        Chain m_Chain;
        bool m_Big = false;
    };

    struct DirectorySector {
        std::uint32_t m_Sector;
        std::array<const Node*, kEntriesPerDirectorySector> m_Nodes;
    };

    void Reset();
    Node* CreateProperty(const std::u16string& name);
    std::uint32_t WriteBig(const std::uint8_t* data, std::uint64_t size);
    void AppendBig(Chain& chain, const std::uint8_t* data, std::uint64_t size);
    std::uint32_t WriteSmall(const std::uint8_t* data, std::uint64_t size);
    void Put(std::uint64_t offset, const void* data, std::uint64_t size);
    void FlushSmallStreams();
    void FlushDirectory();
    void FlushAllocationTables();
    void FlushHeader();
    void PadToWholeSectors();
    void EncodeEntry(const Node* node, std::uint8_t* entry) const;

    CStream* m_Target = nullptr;
    BatTable m_Bat;
    std::uint32_t m_NextEntry = 1;
    std::vector<DirectorySector> m_DirectorySectors;
    Tree m_Tree;
    Node m_RootNode{};
    OpenStream m_Open;
    bool m_StreamOpen = false;
    // The mini stream: the small streams, each padded to whole mini sectors, written
    // into its chain of sectors as they come, like a large stream.
    Chain m_MiniChain;
    std::uint64_t m_MiniStreamSize = 0;
    std::vector<std::uint32_t> m_MiniFat;
    std::uint32_t m_MiniStreamStart = kEndOfChain;
    std::uint32_t m_MiniFatStart = kEndOfChain;
    std::uint32_t m_MiniFatSectors = 0;
    std::uint64_t m_HighWater = 0;
    bool m_Failed = false;
};

} // namespace Poifs
