#include "appbase/shared/InputLoader.h"

#include "testing/helpers/TestSupport.h"

#include "LowCore/core/SWFStream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

using namespace app;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::uint32_t v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
}

Bytes MacProjector(const Bytes& player, const Bytes& movie, std::uint32_t length)
{
    Bytes out = player;
    out.insert(out.end(), movie.begin(), movie.end());
    Put32(out, length, true);
    out.insert(out.end(), {0xFA, 0x12, 0x34, 0x56});
    return out;
}

Bytes WindowsProjector(const Bytes& player, const Bytes& movie, std::uint32_t length)
{
    Bytes out = player;
    out.insert(out.end(), movie.begin(), movie.end());
    Put32(out, 0xFA123456, false);
    Put32(out, length, false);
    return out;
}

Bytes Noise(std::size_t n, unsigned seed)
{
    Bytes out(n);
    for (auto& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return out;
}

// The bytes of memory the process holds in RAM.
std::int64_t Resident()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

// The memory a movie is read into is written first by the movie's bytes: while its first
// piece is read, the rest of it is not there yet, as it would be had it been filled with
// zeros before. The movie is larger than the blocks the allocator keeps in its own heap,
// so that its memory is fresh from the system.
TEST(InputLoader, AMovieIsReadIntoMemoryNothingFilledBefore)
{
    TempDir dir;
    constexpr std::size_t kMovie = 64u << 20;
    const Bytes movie = Noise(kMovie, 3);
    WriteBytes(dir / "large.swf", movie);
    const std::int64_t before = Resident();
    std::int64_t afterOnePiece = -1;
    int polls = 0;
    CSWFStream stream;
    ASSERT_TRUE(readContentsOfSWF((dir / "large.swf").string(), stream, nullptr, [&] {
        if (++polls == 2)
            afterOnePiece = Resident();
    }));
    EXPECT_EQ(polls, 8) << "read in pieces of 8 MiB";
    EXPECT_LT(afterOnePiece - before, static_cast<std::int64_t>(kMovie / 2));
    ASSERT_EQ(stream.GetSize(), kMovie);
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_FALSE(stream.IsView());
    EXPECT_TRUE(std::equal(movie.begin(), movie.end(), stream.GetData()));
}

// Projectors built from real movies give the movie back byte for byte.
TEST(InputLoader, ProjectorsOfCorpusMoviesLoadBackByteIdentical)
{
    const auto movies = testing_support::CorpusFiles("swf-tags", ".swf");
    ASSERT_FALSE(movies.empty());
    TempDir dir;
    unsigned seed = 1;
    for (std::size_t i = 0; i < movies.size(); i += 7) {
        const Bytes movie = ReadBytes(movies[i]);
        const Bytes player = Noise(1 + seed * 37 % 3000, seed);
        ++seed;
        const auto len = static_cast<std::uint32_t>(movie.size());
        WriteBytes(dir / "Player", MacProjector(player, movie, len));
        WriteBytes(dir / "player.exe", WindowsProjector(player, movie, len));
        WriteBytes(dir / "mac.EXE", MacProjector(player, movie, len));
        EXPECT_EQ(dataWithContentsOfSWF((dir / "Player").string()), movie) << movies[i];
        EXPECT_EQ(dataWithContentsOfSWF((dir / "player.exe").string()), movie) << movies[i];
        // The Mac form is tried first, even for a name ending in .exe.
        EXPECT_EQ(dataWithContentsOfSWF((dir / "mac.EXE").string()), movie) << movies[i];
        CSWFStream stream;
        ASSERT_TRUE(readContentsOfSWF((dir / "player.exe").string(), stream)) << movies[i];
        EXPECT_EQ(Bytes(stream.GetData(), stream.GetData() + stream.GetSize()), movie) << movies[i];
        EXPECT_TRUE(isCorrectFile((dir / "Player").string()));
    }
    const Bytes swf = ReadBytes(movies[0]);
    WriteBytes(dir / "intro.SWF", swf);
    EXPECT_EQ(dataWithContentsOfSWF((dir / "intro.SWF").string()), swf);
}

TEST(InputLoader, MalformedTrailersGiveNothing)
{
    const Bytes movie(1000, 0x46);
    const Bytes player(4000, 0x90);
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"zero", MacProjector(player, movie, 0)},
        {"equals size minus 8", MacProjector(player, movie, 5000)},
        {"beyond the file", MacProjector(player, movie, 0xFFFFFFF0u)},
        {"bad magic", [&] { Bytes b = MacProjector(player, movie, 1000); b.back() = 0x57; return b; }()},
        {"seven bytes.exe", Bytes(7, 0xFA)},
        {"win zero.exe", WindowsProjector(player, movie, 0)},
        {"win too long.exe", WindowsProjector(player, movie, 0xFFFFFFFFu)},
        {"win equals size minus 8.exe", WindowsProjector(player, movie, 5000)},
        {"win form without exe", WindowsProjector(player, movie, 1000)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, c.bytes);
        EXPECT_FALSE(dataWithContentsOfSWF((dir / c.name).string())) << c.name;
        CSWFStream stream;
        EXPECT_FALSE(readContentsOfSWF((dir / c.name).string(), stream)) << c.name;
    }
    // 5008 bytes with a stored length of 1000: the bytes at offsets 4000 to 4999.
    Bytes numbered(1000);
    for (std::size_t i = 0; i < numbered.size(); ++i)
        numbered[i] = static_cast<std::uint8_t>(i * 7);
    WriteBytes(dir / "ok.exe", WindowsProjector(player, numbered, 1000));
    EXPECT_EQ(dataWithContentsOfSWF((dir / "ok.exe").string()), numbered);
    EXPECT_FALSE(dataWithContentsOfSWF((dir / "missing.swf").string()));
    EXPECT_FALSE(dataWithContentsOfSWF(dir.Path().string()));
}

TEST(InputLoader, AcceptanceAndOutputNaming)
{
    TempDir dir;
    for (const char* name : {"intro.SWF", "player.EXE", "clip.flv", "notes.txt", "Plain"})
        WriteBytes(dir / name, Bytes(16, 0));
    EXPECT_TRUE(isCorrectFile((dir / "intro.SWF").string()));
    EXPECT_TRUE(isCorrectFile((dir / "player.EXE").string()));
    EXPECT_FALSE(isCorrectFile((dir / "clip.flv").string()));
    EXPECT_FALSE(isCorrectFile((dir / "notes.txt").string()));
    EXPECT_FALSE(isCorrectFile((dir / "Plain").string()));
    EXPECT_TRUE(dataWithContentsOfSWF((dir / "clip.flv").string())); // the loader still reads it

    EXPECT_EQ(ProposeOutputs("/Movies/intro.swf").outputFile, "/Movies/intro_conv.fla");
    EXPECT_EQ(ProposeOutputs("/Movies/intro.swf").outputFolder, "/Movies/intro");
}

// The extraction's folder is the movie's path without its extension, and never the
// movie itself: a name without an extension (a Mac projector) takes "_objects" after it.
TEST(InputLoader, TheProposedFolderIsNeverTheMovieItself)
{
    const struct {
        const char* input;
        const char* document;
        const char* folder;
    } cases[] = {
        {"/Movies/intro.swf", "/Movies/intro_conv.fla", "/Movies/intro"},
        {"/Movies/Intro", "/Movies/Intro_conv.fla", "/Movies/Intro_objects"},
        {"/Movies/Player.app.exe", "/Movies/Player.app_conv.fla", "/Movies/Player.app"},
        {"/Movies/Intro.", "/Movies/Intro_conv.fla", "/Movies/Intro"},
        {"/Movies/.swf", "/Movies/.swf_conv.fla", "/Movies/.swf_objects"},
    };
    for (const auto& c : cases) {
        const ProposedOutputs outputs = ProposeOutputs(c.input);
        EXPECT_EQ(outputs.outputFile, c.document) << c.input;
        EXPECT_EQ(outputs.outputFolder, c.folder) << c.input;
        EXPECT_NE(outputs.outputFolder, c.input);
    }
    // A long name without an extension still fits a folder entry with its number.
    const std::string longName = "/Movies/" + std::string(253, 'x');
    const std::string folder = std::filesystem::path(ProposeOutputs(longName).outputFolder).filename().string();
    EXPECT_EQ(folder, std::string(241, 'x') + "_objects");
    EXPECT_LE(folder.size() + 6, 255u);
}

// A movie whose name fills a folder entry gets outputs that fit one, cut at a
// character, with room for a number; shorter names keep every byte.
TEST(InputLoader, ALongMovieNameGivesOutputsThatFitAFolderEntry)
{
    struct Case {
        std::string stem;
        std::string document;   // the document's name without "_conv.fla"
        std::string folder;
    } cases[] = {
        {std::string(247, 'x'), std::string(240, 'x'), std::string(247, 'x')},
        {std::string(251, 'x'), std::string(240, 'x'), std::string(249, 'x')},
        {std::string(240, 'x'), std::string(240, 'x'), std::string(240, 'x')},
        // Two-byte characters: the cut never splits one.
        {"\xC3\xA9" + std::string(239, 'x'), "\xC3\xA9" + std::string(238, 'x'), "\xC3\xA9" + std::string(239, 'x')},
        {std::string(239, 'x') + "\xC3\xA9\xC3\xA9", std::string(239, 'x'), std::string(239, 'x') + "\xC3\xA9\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem.size());
        const ProposedOutputs outputs = ProposeOutputs("/Movies/" + c.stem + ".swf");
        EXPECT_EQ(outputs.outputFile, "/Movies/" + c.document + "_conv.fla");
        EXPECT_EQ(outputs.outputFolder, "/Movies/" + c.folder);
        EXPECT_LE(std::filesystem::path(outputs.outputFile).filename().string().size() + 6, 255u);
    }
}

// A file larger than any movie may be whose header gives a length that cannot be taken
// gives nothing, with the reason; bytes that are no movie give nothing, without one.
TEST(InputLoader, AHeaderLengthThatCannotBeTakenIsRefusedWithItsReason)
{
    TempDir dir;
    struct Case {
        const char* name;
        Bytes head;
        std::string note;
    } cases[] = {
        {"plain, 512 MiB", {'F', 'W', 'S', 6, 0, 0, 0, 0x20},
         "the header gives a file length of 536870912 bytes, more than 256 MiB, the most allowed"},
        {"plain, 5 bytes", {'F', 'W', 'S', 6, 5, 0, 0, 0}, "the header gives a file length of 5, shorter than the header itself"},
        {"compressed, 8 bytes", {'C', 'W', 'S', 6, 8, 0, 0, 0},
         "the header gives a file length of 8, no longer than the header itself"},
        {"no movie", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, ""},
    };
    for (const Case& c : cases) {
        const auto path = dir / "large.swf";
        WriteBytes(path, c.head);
        std::filesystem::resize_file(path, (256u << 20) + 1);
        std::string note = "unchanged";
        EXPECT_FALSE(dataWithContentsOfSWF(path.string(), &note)) << c.name;
        EXPECT_EQ(note, c.note.empty() ? "unchanged" : c.note) << c.name;
    }
}
