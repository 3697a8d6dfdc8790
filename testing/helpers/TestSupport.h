#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// The shared real-world corpus, and a file or folder of it. A test cannot judge anything
// without them, and reading nothing would crash it or leave it waiting for a job that
// never starts: where the corpus is not beside the project, the test asking is skipped at
// once, naming the folder; where the corpus lacks what is asked for, they throw and the
// test fails with those words.
std::filesystem::path CorpusDir();
std::filesystem::path CorpusPath(const std::string& relative);
// Every file below `folder` of the corpus whose name ends with `suffix`, sorted.
std::vector<std::filesystem::path> CorpusFiles(const std::string& folder, const std::string& suffix);

std::filesystem::path SourceDir();

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// A Mac projector of a movie: a stand-in for the player, the movie, and the trailer
// (its length, big-endian, and FA 12 34 56) by which it is found.
std::vector<std::uint8_t> MacProjectorOf(const std::vector<std::uint8_t>& movie);

// Fails the current test with a message naming the Debian package when a judge
// program is missing; true when it is there.
bool RequireTool(const std::string& program, const std::string& package);
// Debian's Python, which has the Debian Python modules.
std::string SystemPython();

struct CommandResult {
    int status = -1;       // exit status, or -1 when it could not run
    std::string out;       // standard output
    std::string err;       // standard error
};
// Runs a program with an argument vector (no shell), optionally feeding `input`.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input = {});
// The last line of a program's output that is not empty.
std::string LastLine(const std::string& text);

// A program run in the background with its outputs going into files, for tests that
// act on it while it runs (signals, a second copy at the same time).
class BackgroundCommand {
public:
    BackgroundCommand(const std::vector<std::string>& argv, const std::filesystem::path& out,
                      const std::filesystem::path& err);
    ~BackgroundCommand();   // waits for it, killing it first when it still runs
    BackgroundCommand(const BackgroundCommand&) = delete;
    BackgroundCommand& operator=(const BackgroundCommand&) = delete;
    void Signal(int signal) const;
    // Its exit status, -1 when it did not exit (a signal ended it).
    int Wait();

private:
    int m_Pid = -1;
    int m_Status = -1;
};

// What a folder holds, entry by entry (kind, size, modification time, link target),
// links not followed, the folders of `skip` and what they hold left out: equal
// snapshots taken before and after a run show that it changed nothing there.
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& root,
                                                  const std::vector<std::filesystem::path>& skip = {});
// The files below `root` named as the output writers name files still being written
// (".NAME.XXXXXX").
std::vector<std::string> TemporaryFilesBelow(const std::filesystem::path& root);

// A fresh folder removed with its contents at the end of its scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

private:
    std::filesystem::path m_Path;
};

// A folder (made with its parents) that takes no new entry, not even from the
// administrator these tests run as, until the end of its scope: made immutable with
// chattr. Where the file system cannot do that, Sealed() answers false and a note says
// what `what` is not tried.
class SealedFolder {
public:
    SealedFolder(std::filesystem::path folder, const std::string& what);
    ~SealedFolder();
    SealedFolder(const SealedFolder&) = delete;
    SealedFolder& operator=(const SealedFolder&) = delete;
    bool Sealed() const { return m_Sealed; }
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
    bool m_Sealed = false;
};

std::string HexBytes(const std::vector<std::uint8_t>& bytes);

} // namespace testing_support
