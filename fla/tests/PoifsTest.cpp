/*
 * Tests the compound-file writer by building images with Poifs::Poifs, in memory or on disk, and
 * checking them two ways. The Image struct parses the header, FAT, DIFAT and directory itself, so
 * tests can assert exact sector numbers, chains and tree colors. SaveAndJudge and
 * ExpectReadersAgree judge a saved file against the streams it should contain. Writing goes Open,
 * then Write or BeginStream/Append/EndStream for each stream, then Close, and image bytes are read
 * only after Close. Two test-only streams drive the error and size-limit paths: one fails past a
 * byte limit and one keeps only a size.
 */
#include "fla/poifs/Poifs.h"
#include "fla/poifs/StreamWriter.h"
#include "fla/tests/support/OleJudges.h"

#include "LowCoreBase/base/Str.h"
#include "LowCoreBase/base/Stream.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using fla_testing::ExpectReadersAgree;
using fla_testing::Streams;
using testing_support::TempDir;

namespace {

// Reads four bytes little-endian. The top byte is cast first because a uint8_t promoted to int and
// shifted left 24 would overflow for values of 0x80 and up.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed)
{
    // Fills the bytes from a linear congruential sequence seeded by seed, taking bits 16 to 23 of
    // the state for each byte, so the same size and seed always give the same content and
    // different seeds give different streams.
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

// Writes the streams, in the given order, into a memory image of a compound file.
std::vector<std::uint8_t> WriteImage(const std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>>& streams)
{
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void,
    // so a failure is recorded and the buffer is still returned. m_Buffer is read only after
    // Close, which does writes of its own.
    CMemoryStream memory;
    Poifs::Poifs file;
    EXPECT_TRUE(file.Open(&memory));
    for (const auto& [name, bytes] : streams)
        EXPECT_TRUE(file.Write(name, bytes.data(), bytes.size()));
    EXPECT_TRUE(file.Close());
    return memory.m_Buffer;
}

// What our own file says about itself, read the plain way (header, FAT through the DIFAT,
// the directory chain), to check the fields the readers are lenient about.
struct Image {
    // The whole file image, kept for Header, Chain and raw reads by the tests.
    std::vector<std::uint8_t> bytes;
    // FAT entries in sector order, 128 for each FAT sector, so fat[s] is the sector that follows
    // s.
    std::vector<std::uint32_t> fat;
    // One 128-byte directory entry. As CheckTree uses it, color 0 is red and 1 is black; size
    // holds only the 32 bits read at 0x78.
    struct Entry {
        std::u16string name;
        std::uint16_t nameLength;
        std::uint8_t type, color;
        std::uint32_t left, right, child, start, size;
    };
    // Every slot of every directory sector, unused ones included; index 0 is the root, and in
    // these tests entry n is the nth stream written.
    std::vector<Entry> entries;

    explicit Image(std::vector<std::uint8_t> file) : bytes(std::move(file))
    {
        std::vector<std::uint32_t> fatSectors;
        // The header lists up to 109 FAT sector numbers from 0x4C; free slots are skipped, so a
        // small file's short list is not padded.
        for (std::size_t i = 0; i < 109; ++i)
            if (U32(bytes, 0x4C + 4 * i) != Poifs::kFreeSector)
                fatSectors.push_back(U32(bytes, 0x4C + 4 * i));
        // The DIFAT chain starts at the sector in 0x44 and its length is at 0x48. Each DIFAT
        // sector adds 127 FAT sector numbers, and its last four bytes, at 508, link to the next
        // one.
        std::uint32_t difat = U32(bytes, 0x44);
        for (std::uint32_t n = 0; n < U32(bytes, 0x48); ++n) {
            const std::size_t at = Poifs::SectorOffset(difat);
            for (std::size_t i = 0; i < 127; ++i)
                if (U32(bytes, at + 4 * i) != Poifs::kFreeSector)
                    fatSectors.push_back(U32(bytes, at + 4 * i));
            difat = U32(bytes, at + 508);
        }
        for (std::uint32_t sector : fatSectors)
            for (std::size_t i = 0; i < 128; ++i)
                fat.push_back(U32(bytes, Poifs::SectorOffset(sector) + 4 * i));
        // The directory chain starts at the sector in 0x30 and follows the FAT; fat.at throws on a
        // sector past the FAT, so a bad link fails the test instead of reading out of range.
        for (std::uint32_t sector = U32(bytes, 0x30); sector != Poifs::kEndOfChain; sector = fat.at(sector)) {
            // Four 128-byte entries fill each 512-byte sector.
            for (std::size_t slot = 0; slot < 4; ++slot) {
                const std::size_t at = Poifs::SectorOffset(sector) + 128 * slot;
                Entry e;
                e.nameLength = U16(bytes, at + 0x40);
                // nameLength counts bytes including the terminating null, so the loop reads
                // nameLength/2 - 1 units: for "Root Entry", 22 gives 10 units.
                for (std::size_t i = 0; i + 2 < e.nameLength; i += 2)
                    e.name.push_back(static_cast<char16_t>(U16(bytes, at + i)));
                e.type = bytes[at + 0x42];
                e.color = bytes[at + 0x43];
                e.left = U32(bytes, at + 0x44);
                e.right = U32(bytes, at + 0x48);
                e.child = U32(bytes, at + 0x4C);
                e.start = U32(bytes, at + 0x74);
                e.size = U32(bytes, at + 0x78);
                entries.push_back(e);
            }
        }
    }

    std::uint32_t Header(std::size_t at) const { return U32(bytes, at); }
    // Follows FAT links from start; the length check stops after at most fat.size()+1 sectors, so
    // a looping chain still ends.
    std::vector<std::uint32_t> Chain(std::uint32_t start) const
    {
        std::vector<std::uint32_t> chain;
        for (std::uint32_t s = start; s != Poifs::kEndOfChain && chain.size() <= fat.size(); s = fat.at(s))
            chain.push_back(s);
        return chain;
    }
};

// Walks the directory tree below `index`: every name in order, no red node with a red
// child, and the same number of black nodes on every path. Answers the black height.
int CheckTree(const Image& image, std::uint32_t index, std::vector<std::u16string>& inOrder)
{
    // An absent child counts as one black level, so a black leaf gets height 2 and a red leaf
    // height 1.
    if (index == Poifs::kNoStream)
        return 1;
    const auto& e = image.entries.at(index);
    // A red entry's present children must both be black.
    for (std::uint32_t child : {e.left, e.right}) {
        if (child != Poifs::kNoStream && e.color == 0) {
            EXPECT_EQ(image.entries.at(child).color, 1) << "two red entries in a row";
        }
    }
    // Left subtree, then the entry, then the right subtree gives the names in sorted order when
    // the tree is a proper search tree.
    const int left = CheckTree(image, e.left, inOrder);
    inOrder.push_back(e.name);
    const int right = CheckTree(image, e.right, inOrder);
    EXPECT_EQ(left, right) << "unequal black heights below entry " << index;
    // Only black entries add to the returned height.
    return left + (e.color == 1 ? 1 : 0);
}

std::vector<std::u16string> CheckedDirectoryOrder(const Image& image)
{
    std::vector<std::u16string> names;
    // The root entry's child is the top of the tree of streams; with no streams it is kNoStream
    // and the list stays empty.
    const std::uint32_t top = image.entries.at(0).child;
    if (top != Poifs::kNoStream) {
        EXPECT_EQ(image.entries.at(top).color, 1) << "the tree's root is not black";
    }
    CheckTree(image, top, names);
    return names;
}

void SaveAndJudge(const std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>>& streams)
{
    // The inner block destroys the CFileStream and Poifs, after both report a successful close,
    // before the readers open the path.
    TempDir dir;
    const auto path = dir / "streams.cfb";
    {
        CFileStream out;
        ASSERT_TRUE(out.Open(path.string(), CFileStream::modeWrite));
        Poifs::Poifs file;
        ASSERT_TRUE(file.Open(&out));
        for (const auto& [name, bytes] : streams)
            ASSERT_TRUE(file.Write(name, bytes.data(), bytes.size()));
        ASSERT_TRUE(file.Close());
        ASSERT_TRUE(out.Close());
    }
    Streams expected;
    // Expected names are the first 31 units, as the writer stores them, converted to UTF-8; a
    // 40-unit name is expected under its first 31.
    for (const auto& [name, bytes] : streams)
        expected[Str::ConvertUnicodeToUtf8(name.substr(0, 31))] = bytes;
    ExpectReadersAgree(path, expected);
    EXPECT_EQ(std::filesystem::file_size(path) % 512, 0u) << "not padded to whole sectors";
}

} // namespace

TEST(PoifsJudges, SmallAndBigStreamsOpenInEveryReader)
{
    struct Case {
        const char* what;
        std::vector<std::size_t> sizes;
    };
    // In the directory case, nine streams plus the root need 10 entries, three sectors of four. In
    // the mini FAT case, 40 streams of 3000 bytes take 47 mini sectors each, 1880 in all, which at
    // 128 entries a sector need 15 mini FAT sectors.
    const Case cases[] = {
        {"no stream at all", {}},
        {"one empty stream", {0}},
        {"the sizes around the mini-stream cutoff", {0, 4095, 4096}},
        {"more streams than one directory sector holds", {1, 63, 64, 65, 511, 512, 513, 4097, 100000}},
        {"small streams whose mini FAT needs several sectors", std::vector<std::size_t>(40, 3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> streams;
        // Streams are named Stream 0, Stream 1 and so on and seeded by their index, so no two
        // share content.
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            streams.emplace_back(L"Stream " + std::to_wstring(i), Pattern(c.sizes[i], static_cast<unsigned>(i)));
        SaveAndJudge(streams);
    }
}

TEST(PoifsJudges, LongAndWideNames)
{
    // The 40-unit name is expected cut to 31 units, and the accented name checks that units past
    // ASCII survive in the directory.
    SaveAndJudge({{std::wstring(40, L'n'), Pattern(10, 1)},
                  {L"Contents", Pattern(5000, 2)},
                  {L"Page 0", Pattern(20, 3)},
                  {L"Sc\u00e8ne \u00e9t\u00e9", Pattern(30, 4)},
                  {L"symbol", Pattern(40, 5)}});
}

TEST(PoifsJudges, EightAndTwentyMebibyteStreamsUseDifatSectors)
{
    struct Case {
        std::size_t size;
        std::uint32_t difatSectors;
    };
    // 8 MiB is 16384 data sectors, needing about 130 FAT sectors against the 109 the header holds,
    // so one DIFAT sector lists the rest. 20 MiB is 40960 sectors, about 323 FAT sectors, and the
    // 214 past the header need two DIFAT sectors of 127.
    for (const Case& c : {Case{8u << 20, 1}, Case{20u << 20, 2}}) {
        SCOPED_TRACE(c.size);
        const auto big = Pattern(c.size, 7);
        const auto small = Pattern(300, 8);
        // The 300-byte streams are below the cutoff, so they go to the mini stream while the big
        // one takes its own sectors.
        const Image image(WriteImage({{L"Contents", small}, {L"Media 1", big}, {L"Page 0", small}}));
        EXPECT_EQ(image.Header(0x48), c.difatSectors);
        const std::uint32_t firstDifat = image.Header(0x44);
        // The 110th FAT sector is sector 109 x 128; its DIFAT sector comes right after it.
        EXPECT_EQ(firstDifat, 109u * 128 + 1);
        EXPECT_EQ(image.fat.at(firstDifat), Poifs::kDifatSectorMark);
        EXPECT_EQ(image.fat.at(109u * 128), Poifs::kFatSectorMark);
        // Every 128th sector is a FAT sector, and the last DIFAT link ends the chain.
        EXPECT_EQ(image.Header(0x2C), (image.bytes.size() / 512 - 1 + 127) / 128);
        // Walks difatSectors - 1 links from the first DIFAT sector to reach the last one.
        std::uint32_t difat = firstDifat;
        for (std::uint32_t n = 1; n < c.difatSectors; ++n)
            difat = U32(image.bytes, Poifs::SectorOffset(difat) + 508);
        EXPECT_EQ(U32(image.bytes, Poifs::SectorOffset(difat) + 508), Poifs::kEndOfChain);
        EXPECT_EQ(image.bytes.size() % 512, 0u);

        // The image is written to disk unchanged, so the readers see exactly the bytes inspected
        // above.
        TempDir dir;
        testing_support::WriteBytes(dir / "big.cfb", image.bytes);
        ExpectReadersAgree(dir / "big.cfb", {{"Contents", small}, {"Media 1", big}, {"Page 0", small}});
    }
}

TEST(Poifs, HeaderAndRootFollowTheFormatWithoutSmallStreams)
{
    // Entry 1 is Big and entry 2 is Empty, in write order; 4096 bytes is the cutoff itself and so
    // makes a big stream.
    const Image image(WriteImage({{L"Big", Pattern(4096, 1)}, {L"Empty", {}}}));
    EXPECT_EQ(std::vector<std::uint8_t>(image.bytes.begin(), image.bytes.begin() + 8),
              (std::vector<std::uint8_t>{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}));
    // The minor and major version fields; major version 3 is the 512-byte-sector form.
    EXPECT_EQ(U16(image.bytes, 0x18), 0x3E);
    EXPECT_EQ(U16(image.bytes, 0x1A), 3);
    // The directory starts at sector 1, and the cutoff stored at 0x38 is 4096: only streams
    // shorter than that go to the mini stream.
    EXPECT_EQ(image.Header(0x30), 1u);
    EXPECT_EQ(image.Header(0x38), 4096u);
    // No small stream: no mini FAT and no mini stream, both marked as absent chains.
    EXPECT_EQ(image.Header(0x3C), Poifs::kEndOfChain);
    EXPECT_EQ(image.Header(0x40), 0u);
    EXPECT_EQ(image.Header(0x44), Poifs::kEndOfChain);
    EXPECT_EQ(image.Header(0x48), 0u);
    const auto& root = image.entries.at(0);
    EXPECT_EQ(root.name, u"Root Entry");
    // 22 bytes are the 10 units of "Root Entry" plus the null, times two.
    EXPECT_EQ(root.nameLength, 22);
    EXPECT_EQ(root.type, 5);
    // The root holds the mini stream, so with no small stream it has no chain and size 0.
    EXPECT_EQ(root.start, Poifs::kEndOfChain);
    EXPECT_EQ(root.size, 0u);
    // The empty stream takes no sector at all.
    const auto& empty = image.entries.at(2);
    EXPECT_EQ(empty.name, u"Empty");
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.start, Poifs::kEndOfChain);
    // 4096 bytes are a big stream of 8 sectors.
    EXPECT_EQ(image.Chain(image.entries.at(1).start).size(), 8u);
    // Unused entries of the last directory sector.
    EXPECT_EQ(image.entries.at(3).type, 0);
    EXPECT_EQ(image.entries.at(3).left, Poifs::kNoStream);
    EXPECT_EQ(image.entries.at(3).child, Poifs::kNoStream);
}

TEST(Poifs, SmallStreamsGoToTheMiniStream)
{
    // 4095 bytes is one under the cutoff, so both streams are small.
    const Image image(WriteImage({{L"Small", Pattern(4095, 1)}, {L"Tiny", Pattern(1, 2)}}));
    const auto& root = image.entries.at(0);
    // 64 mini sectors for 4095 bytes, one for a single byte.
    EXPECT_EQ(root.size, 65u * 64);
    // One mini FAT sector of 128 entries covers the 65 mini sectors.
    EXPECT_EQ(image.Header(0x40), 1u);
    // Small starts at mini sector 0, and Tiny starts right after Small's 64 sectors, at 64.
    EXPECT_EQ(image.entries.at(1).start, 0u);
    EXPECT_EQ(image.entries.at(2).start, 64u);
    const std::size_t miniFat = Poifs::SectorOffset(image.Header(0x3C));
    // Small's chain runs 0 to 63, so entry 62 links to 63 and 63 ends it; Tiny's single sector 64
    // ends at once, and entry 65 is still free.
    EXPECT_EQ(U32(image.bytes, miniFat + 4 * 62), 63u);
    EXPECT_EQ(U32(image.bytes, miniFat + 4 * 63), Poifs::kEndOfChain);
    EXPECT_EQ(U32(image.bytes, miniFat + 4 * 64), Poifs::kEndOfChain);
    EXPECT_EQ(U32(image.bytes, miniFat + 4 * 65), Poifs::kFreeSector);
}

TEST(Poifs, FourthStreamOpensTheSecondDirectorySector)
{
    const auto small = Pattern(10, 1);
    // The root and three streams fill the four slots of directory sector 1, so its chain ends
    // there.
    const Image three(WriteImage({{L"A", small}, {L"B", small}, {L"C", small}}));
    EXPECT_EQ(three.fat.at(1), Poifs::kEndOfChain);
    const Image four(WriteImage({{L"A", small}, {L"B", small}, {L"C", small}, {L"D", small}}));
    // Allocated when the fourth entry is made, after the mini stream's first sector
    // (sector 2, taken when the first small stream ended): sector 3.
    EXPECT_EQ(four.fat.at(1), 3u);
    EXPECT_EQ(four.fat.at(3), Poifs::kEndOfChain);
    EXPECT_EQ(four.fat.at(2), Poifs::kEndOfChain) << "the four small streams fit one sector of the mini stream";
    // Entry 4 is the first slot of the second directory sector.
    EXPECT_EQ(four.entries.at(4).name, u"D");
}

TEST(Poifs, LongNamesAreCutTo31Units)
{
    const Image image(WriteImage({{std::wstring(40, L'x'), Pattern(3, 1)}}));
    // 31 units plus the terminator are 32 units, so nameLength is 64 bytes.
    EXPECT_EQ(image.entries.at(1).name, std::u16string(31, u'x'));
    EXPECT_EQ(image.entries.at(1).nameLength, 64);
}

TEST(Poifs, DirectoryIsAValidRedBlackTreeInFormatOrder)
{
    // Shorter names first; names of one length compare without regard to case.
    std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> streams = {
        {L"Symbol 1", {1}}, {L"Contents", {2}}, {L"Page 0", {3}}, {L"Media 1", {4}}, {L"b", {5}}, {L"A", {6}}, {L"C", {7}}};
    // Symbol 2 to Symbol 40 bring the count to 46 streams and 47 entries, spread over 12 directory
    // sectors. Symbol 10 and later are nine units long, so they sort after every eight-unit name.
    for (int i = 2; i <= 40; ++i)
        streams.emplace_back(L"Symbol " + std::to_wstring(i), std::vector<std::uint8_t>{8});
    const Image image(WriteImage(streams));
    const auto order = CheckedDirectoryOrder(image);
    ASSERT_EQ(order.size(), streams.size());
    // The single letters come first in case-blind order, then the names of 6, 7 and 8 units; at
    // equal length, Contents precedes Symbol 1 by its first unit.
    EXPECT_EQ(std::vector<std::u16string>(order.begin(), order.begin() + 7),
              (std::vector<std::u16string>{u"A", u"b", u"C", u"Page 0", u"Media 1", u"Contents", u"Symbol 1"}));
    // Each neighbouring pair of the in-order walk must be strictly increasing, which also rules
    // out two names that are equal after folding.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_TRUE(Poifs::PropertyNode(order[i - 1], 0) < Poifs::PropertyNode(order[i], 0))
            << Str::ConvertUnicodeToUtf8(std::wstring(order[i].begin(), order[i].end()));
}

TEST(Poifs, NamesCompareAsTheFormatSays)
{
    struct Case {
        std::u16string a, b;
        bool less;
    };
    // Both ABC/abc directions are false because folded-equal names are neither less than the
    // other; é folds to É, whose unit is above F.
    const Case cases[] = {
        {u"Page 0", u"Media 1", true},      // shorter first
        {u"Contents", u"Symbol 1", true},   // same length: by unit
        {u"abc", u"ABD", true},             // case does not count
        {u"ABC", u"abc", false},
        {u"abc", u"ABC", false},
        {u"\u00e9", u"\u00c9", false},      // Latin-1 letters fold too
        {u"\u00e9", u"F", false},
        {u"\u0430", u"\u0411", true},       // Cyrillic a before BE
    };
    for (const Case& c : cases)
        EXPECT_EQ(Poifs::PropertyNode(c.a, 0) < Poifs::PropertyNode(c.b, 0), c.less)
            << Str::ConvertUnicodeToUtf8(std::wstring(c.a.begin(), c.a.end())) << " / "
            << Str::ConvertUnicodeToUtf8(std::wstring(c.b.begin(), c.b.end()));
}

TEST(Poifs, RefusesWhatWouldMakeAnInvalidFile)
{
    CMemoryStream memory;
    Poifs::Poifs file;
    const std::uint8_t byte = 1;
    // A Write before any Open fails, and Open(nullptr) leaves the object unopened, so the next
    // Open still succeeds.
    EXPECT_FALSE(file.Write(L"Closed", &byte, 1)) << "no file is open";
    EXPECT_FALSE(file.Open(nullptr));
    ASSERT_TRUE(file.Open(&memory));
    EXPECT_TRUE(file.Write(L"Contents", &byte, 1));
    // Duplicates are found case-blind, matching the directory's name comparison.
    EXPECT_FALSE(file.Write(L"Contents", &byte, 1)) << "a name used twice";
    EXPECT_FALSE(file.Write(L"CONTENTS", &byte, 1)) << "names differing in case are the same";
    EXPECT_FALSE(file.Write(L"", &byte, 1)) << "an empty name";
    EXPECT_FALSE(file.Write(L"Null", nullptr, 5)) << "bytes that are not there";
    EXPECT_TRUE(file.Write(L"Other", &byte, 1)) << "refusals leave the file usable";
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close()) << "closing a closed file";
    // Other ends up as entry 2, right after Contents, so none of the refused writes made an entry.
    const Image image(memory.m_Buffer);
    EXPECT_EQ(image.entries.at(2).name, u"Other");
}

namespace {

// Accepts everything up to a limit and then fails, like a full disk.
class CFailingStream : public CMemoryStream {
public:
    // A write is taken whole or not at all: any write that would end past m_Limit bytes from the
    // start writes nothing and returns 0.
    explicit CFailingStream(long limit) : m_Limit(limit) {}
    long Write(const void* buffer, long count) override
    {
        if (GetPosition() + count > m_Limit)
            return 0;
        return CMemoryStream::Write(buffer, count);
    }

private:
    long m_Limit;
};

// Keeps no bytes: stands for a file far larger than memory.
class CSinkStream : public CStream {
public:
    long Read(void*, long) override { return 0; }
    // Only position and size are tracked; Read gives 0, so the stream can only be written.
    long Write(const void*, long count) override
    {
        m_Position += count;
        m_Size = std::max(m_Size, m_Position);
        return count;
    }
    long Seek(long offset, SeekOrigin origin) override
    {
        // End seeks are measured from the furthest position written.
        m_Position = (origin == Begin ? 0 : origin == Current ? m_Position : m_Size) + offset;
        return m_Position;
    }
    long GetSize() const override { return m_Size; }

private:
    long m_Position = 0;
    long m_Size = 0;
};

} // namespace

TEST(Poifs, WriteFailuresAreReportedAndNothingThrows)
{
    // 20000 bytes is above the cutoff, so Big goes to its own sectors; 100 bytes is a small
    // stream.
    const auto big = Pattern(20000, 1);
    const auto small = Pattern(100, 2);
    struct Case {
        long limit;
        bool openOk, bigOk, smallOk;
    };
    // The header fails; the big stream fails; the small stream, written into the mini
    // stream's first sector as it ends, fails; only the closing writes fail.
    for (const Case& c : {Case{100, false, false, false}, Case{5000, true, false, false},
                          Case{22100, true, true, false}, Case{22600, true, true, true}}) {
        SCOPED_TRACE(c.limit);
        CFailingStream target(c.limit);
        auto file = std::make_unique<Poifs::Poifs>();
        ASSERT_EQ(file->Open(&target), c.openOk);
        if (!c.openOk)
            continue;
        EXPECT_EQ(file->Write(L"Big", big.data(), big.size()), c.bigOk);
        EXPECT_EQ(file->Write(L"Small", small.data(), small.size()), c.smallOk) << "a failed file stays failed";
        // Close reports false in every case, the last one included, yet the object always ends
        // closed.
        EXPECT_FALSE(file->Close());
        EXPECT_FALSE(file->IsOpen());
    }
    // The destructor releases a failed target quietly.
    CFailingStream target(5000);
    {
        // target is declared first, so it outlives file; leaving scope without Close after a
        // failed write must not throw.
        Poifs::Poifs file;
        ASSERT_TRUE(file.Open(&target));
        EXPECT_FALSE(file.Write(L"Big", big.data(), big.size()));
    }
}

TEST(Poifs, FilesStayBelowTwoGibibytes)
{
    // A read-only mapping of zero pages gives a gibibyte of input without using memory.
    constexpr std::size_t kGiB = std::size_t{1} << 30;
    void* zeros = mmap(nullptr, kGiB, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    CSinkStream sink;
    Poifs::Poifs file;
    ASSERT_TRUE(file.Open(&sink));
    // part is 1 GiB less 256 KiB (4 x 512 x 128 bytes). One part plus its FAT stays below 2^31
    // bytes; two parts make 2 GiB less 512 KiB of data, and their roughly 16 MiB of FAT sectors
    // carry the file past the limit.
    const std::size_t part = kGiB - 4 * 512 * 128;
    EXPECT_TRUE(file.Write(L"First", zeros, part));
    EXPECT_FALSE(file.Write(L"Second", zeros, part)) << "past 2 GiB";
    // The refused write left the file failed, so Close reports false.
    EXPECT_FALSE(file.Close());
    munmap(zeros, kGiB);

    CSinkStream fits;
    // The same Poifs object opens again on a fresh sink after its failed Close.
    ASSERT_TRUE(file.Open(&fits));
    EXPECT_FALSE(file.Write(L"Huge", zeros, std::size_t{2} * kGiB)) << "one stream past the limit";
    EXPECT_FALSE(file.Close());
}

TEST(Poifs, StreamsInPiecesGiveTheSameFileAsWholeOnes)
{
    // 4095 bytes stays small, 5000 crosses the cutoff partway through its pieces, 300000 is big,
    // and Empty has no bytes.
    const auto small = Pattern(4095, 1);
    const auto crossing = Pattern(5000, 2);
    const auto big = Pattern(300000, 3);
    const std::vector<std::uint8_t> whole = WriteImage({{L"Small", small}, {L"Crossing", crossing}, {L"Big", big}, {L"Empty", {}}});

    CMemoryStream memory;
    Poifs::Poifs file;
    ASSERT_TRUE(file.Open(&memory));
    // Byte by byte across the mini-stream cutoff, then in uneven pieces.
    ASSERT_TRUE(file.BeginStream(L"Small"));
    EXPECT_FALSE(file.BeginStream(L"Other")) << "one stream at a time";
    for (std::uint8_t byte : small)
        ASSERT_TRUE(file.Append(&byte, 1));
    ASSERT_TRUE(file.EndStream());
    ASSERT_TRUE(file.BeginStream(L"Crossing"));
    // The fifth Append takes the total from 4000 to 5000, past the cutoff, and the result must
    // still match a single whole write.
    for (std::size_t done = 0; done < crossing.size(); done += 1000)
        ASSERT_TRUE(file.Append(crossing.data() + done, std::min<std::size_t>(1000, crossing.size() - done)));
    ASSERT_TRUE(file.EndStream());
    {
        // StreamWriter presents the open stream as a CStream. The pieces total 170514 bytes, and
        // the last write supplies the remaining 129486.
        Poifs::StreamWriter sink(file);
        ASSERT_TRUE(sink.Begin(L"Big"));
        std::size_t done = 0;
        for (std::size_t piece : {std::size_t{3}, std::size_t{70000}, std::size_t{511}, std::size_t{100000}}) {
            EXPECT_EQ(sink.Write(big.data() + done, static_cast<long>(piece)), static_cast<long>(piece));
            done += piece;
        }
        EXPECT_EQ(sink.Write(big.data() + done, static_cast<long>(big.size() - done)), static_cast<long>(big.size() - done));
        // A seek to the start does not move the writer; it returns the current length, 300000
        // here.
        EXPECT_EQ(sink.Seek(0, CStream::Begin), static_cast<long>(big.size())) << "it only appends";
        ASSERT_TRUE(sink.End());
    }
    // A stream still open when the file closes is ended with it.
    ASSERT_TRUE(file.BeginStream(L"Empty"));
    ASSERT_TRUE(file.Close());
    // Byte-for-byte equality with WriteImage shows that writing in pieces changes no sector
    // placement.
    EXPECT_TRUE(memory.m_Buffer == whole);
}
