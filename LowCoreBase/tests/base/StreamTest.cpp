/*
 * Exercises the memory and file streams through their shared Read, Write, Seek and GetSize calls.
 * Memory streams grow and zero-fill on demand, and they clamp or refuse out-of-range positions and
 * counts. File streams opened for writing keep their bytes off the real path until Close succeeds.
 * Each test checks the buffer or file contents after a fixed sequence of calls, so the order of
 * Seek, Write and SetSize within a test matters. The last test uses a full device to show that a
 * failed flush is reported through HasFailed, GetErrorCode and Close.
 */
#include "LowCoreBase/base/AtomicFile.h"
#include "LowCoreBase/base/Stream.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <limits>

using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

// Copies the stream's raw buffer out so that a test can compare the whole contents with vector
// equality in one check.
std::vector<std::uint8_t> Bytes(const CMemoryStream& s) { return s.m_Buffer; }

} // namespace

TEST(MemoryStream, ReadWriteAndPosition)
{
    CMemoryStream s;
    // A fresh stream is empty, so position 0 is already the end: a read returns 0 bytes and
    // Seek(0, Current) reports 0.
    EXPECT_TRUE(s.IsAtEnd());
    char buf[8];
    EXPECT_EQ(s.Read(buf, 4), 0);
    EXPECT_EQ(s.Seek(0, CStream::Current), 0);

    const std::uint8_t four[] = {1, 2, 3, 4};
    EXPECT_EQ(s.Write(four, 4), 4);
    // Writing 3 bytes at position 2 overwrites two and appends one.
    s.Seek(2, CStream::Begin);
    const std::uint8_t three[] = {7, 8, 9};
    EXPECT_EQ(s.Write(three, 3), 3);
    // Trace: {1,2,3,4}, seek to 2, write {7,8,9}, which gives {1,2,7,8,9} with the position left
    // at 5, the new end.
    EXPECT_EQ(Bytes(s), (std::vector<std::uint8_t>{1, 2, 7, 8, 9}));
    EXPECT_EQ(s.Seek(0, CStream::Current), 5);

    s.Seek(1, CStream::Begin);
    // From position 1 only 4 of the requested 8 bytes remain (5 − 1), so Read returns the short
    // count, and the first byte read is the stream's second byte, 2.
    EXPECT_EQ(s.Read(buf, 8), 4);
    EXPECT_EQ(buf[0], 2);
    EXPECT_TRUE(s.IsAtEnd());
}

TEST(MemoryStream, SeekPastEndZeroFills)
{
    CMemoryStream s;
    const std::uint8_t four[] = {1, 2, 3, 4};
    s.Write(four, 4);
    // Seeking to 10 in a 4-byte stream grows the buffer to 10, with bytes 4 to 9 set to zero; Seek
    // returns the new absolute position.
    EXPECT_EQ(s.Seek(10, CStream::Begin), 10);
    EXPECT_EQ(Bytes(s), (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
    // End-relative: size 10 minus 2 gives 8. Then 8 + 3 = 11 lies past the end, which zero-fills
    // one more byte, so the size becomes 11.
    EXPECT_EQ(s.Seek(-2, CStream::End), 8);
    EXPECT_EQ(s.Seek(3, CStream::Current), 11);
    EXPECT_EQ(s.GetSize(), 11);
}

TEST(MemoryStream, RefusesNegativeCountsAndStopsAtTheStart)
{
    CMemoryStream s;
    const std::uint8_t four[] = {1, 2, 3, 4};
    s.Write(four, 4);
    // A position before the start becomes the start, from every origin.
    s.Seek(2, CStream::Begin);
    // Begin − 3, 2 − 5 from Current and 4 − 9 from End all clamp to 0. The minimum long from End
    // also gives 0 rather than a wrapped value.
    EXPECT_EQ(s.Seek(-3, CStream::Begin), 0);
    s.Seek(2, CStream::Begin);
    EXPECT_EQ(s.Seek(-5, CStream::Current), 0);
    EXPECT_EQ(s.Seek(-9, CStream::End), 0);
    EXPECT_EQ(s.Seek(std::numeric_limits<long>::min(), CStream::End), 0);
    s.Seek(2, CStream::Begin);
    // An origin outside the enum leaves the position where it was (2) and returns it.
    EXPECT_EQ(s.Seek(1, static_cast<CStream::SeekOrigin>(7)), 2);
    char buf[4];
    // Negative counts move nothing: read and write report 0 bytes, and the size stays 4.
    EXPECT_EQ(s.Read(buf, -1), 0);
    EXPECT_EQ(s.Write(four, -1), 0);
    EXPECT_EQ(s.GetSize(), 4);
    // A negative size passed to SetSize is ignored.
    s.SetSize(-1);
    EXPECT_EQ(s.GetSize(), 4);
    // Growth beyond the largest size is refused rather than wrapping.
    s.Seek(0, CStream::End);
    // From the end (4), growing by kMaxSize would exceed the limit, so the seek is refused and the
    // position stays at 4.
    EXPECT_EQ(s.Seek(CMemoryStream::kMaxSize, CStream::Current), 4);
}

TEST(MemoryStream, ShrinkMovesPositionAndClearReleases)
{
    CMemoryStream s;
    const std::uint8_t four[] = {1, 2, 3, 4};
    s.Write(four, 4);
    // Shrinking to 2 pulls the position back from 4 to the new end, 2. Growing to 3 afterwards
    // zero-fills the new byte but keeps the position at 2.
    s.SetSize(2);
    EXPECT_EQ(s.Seek(0, CStream::Current), 2);
    EXPECT_EQ(Bytes(s), (std::vector<std::uint8_t>{1, 2}));
    s.SetSize(3);
    EXPECT_EQ(Bytes(s), (std::vector<std::uint8_t>{1, 2, 0}));
    // The copy has its own buffer and position, so clearing the original leaves the copy at size 3
    // and position 2.
    CMemoryStream copy(s);
    s.Clear();
    EXPECT_EQ(s.GetSize(), 0);
    // Clear releases the capacity as well, not only the size.
    EXPECT_EQ(s.m_Buffer.capacity(), 0u);
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(copy.Seek(0, CStream::Current), 2);
}

TEST(FileStream, WritesUnderATemporaryNameUntilClosed)
{
    TempDir dir;
    const auto path = (dir / "out.bin").string();
    CFileStream f;
    ASSERT_TRUE(f.Open(path, CFileStream::modeWrite));
    EXPECT_EQ(f.Write("hello", 5), 5);
    // Before Close, size and seeks already work on the written bytes even though nothing exists
    // under the real name.
    EXPECT_FALSE(std::filesystem::exists(path));   // not under its real name yet
    EXPECT_EQ(f.GetSize(), 5);
    EXPECT_EQ(f.Seek(1, CStream::Begin), 1);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    // After Close the folder holds exactly one entry, so no temporary name is left beside the real
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    // An abandoned write leaves the old file untouched and no temporary behind.
    {
        // g goes out of scope without Close.
        CFileStream g;
        ASSERT_TRUE(g.Open(path, CFileStream::modeWrite));
        g.Write("xx", 2);
    }
    EXPECT_EQ(ReadBytes(path).size(), 5u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(FileStream, ReadAndReadWriteModes)
{
    TempDir dir;
    const auto path = (dir / "data.bin").string();
    // Seeds the file with six known bytes.
    ASSERT_TRUE(WriteFileAtomically(path, "abcdef", 6));

    CFileStream f;
    // An unopened stream reports failure: a read gives 0, Seek and GetSize give -1, and closing it
    // still succeeds.
    EXPECT_EQ(f.Read(nullptr, 1), 0);
    EXPECT_EQ(f.Seek(0, CStream::Begin), -1);
    EXPECT_EQ(f.GetSize(), -1);
    EXPECT_TRUE(f.Close());

    ASSERT_TRUE(f.Open(path, CFileStream::modeRead));
    char buf[8] = {};
    // Only 6 bytes exist, so an 8-byte read returns 6.
    EXPECT_EQ(f.Read(buf, 8), 6);
    EXPECT_EQ(f.Read(buf, -2), 0);
    // An unknown origin leaves the position at 6, where the previous read ended.
    EXPECT_EQ(f.Seek(2, static_cast<CStream::SeekOrigin>(9)), 6);

    // Mode 3 opens an existing file for reading and writing in place.
    ASSERT_TRUE(f.Open(path, CFileStream::modeReadWrite));
    // Read-write mode keeps the existing six bytes: writing XY at offset 2 replaces c and d in
    // place, as the read-back shows.
    EXPECT_EQ(f.Seek(2, CStream::Begin), 2);
    EXPECT_EQ(f.Write("XY", 2), 2);
    EXPECT_EQ(f.Seek(0, CStream::Begin), 0);
    EXPECT_EQ(f.Read(buf, 6), 6);
    EXPECT_EQ(std::string(buf, 6), "abXYef");
    EXPECT_TRUE(f.Close());

    // Read and read-write modes need an existing file, and write mode needs an existing parent
    // folder.
    EXPECT_FALSE(f.Open((dir / "missing").string(), CFileStream::modeRead));
    EXPECT_FALSE(f.Open((dir / "missing").string(), CFileStream::modeReadWrite));
    EXPECT_FALSE(f.Open((dir / "no-such-folder" / "x").string(), CFileStream::modeWrite));
}

TEST(FileStream, AFailedWriteIsReportedAtClose)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this machine";
    // A full device: the data cannot be flushed, so the close must fail, and the file
    // knows why as soon as a write reached the device: a write past the buffer, or a
    // seek, which hands the buffered bytes over first.
    const struct {
        const char* name;
        std::size_t size;
        bool seek;
    } cases[] = {
        {"a write past the buffer", 1 << 16, false},
        {"a seek after a buffered write", 16, true},
    };
    // SCOPED_TRACE tags each failure with the case name, so a failing case can be told apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFileStream f;
        ASSERT_TRUE(f.Open("/dev/full", CFileStream::modeReadWrite));
        std::vector<char> bytes(c.size, 'x');
        f.Write(bytes.data(), static_cast<long>(bytes.size()));
        if (c.seek)
            f.Seek(0, CStream::Begin);
        // The failure must already be recorded before Close, by the Write itself or by the Seek.
        EXPECT_TRUE(f.HasFailed());
        EXPECT_EQ(f.GetErrorCode(), ENOSPC);
        EXPECT_FALSE(f.Close());
    }
}
