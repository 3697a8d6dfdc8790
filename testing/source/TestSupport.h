#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The shared real-world corpus, and one of its folders.
std::filesystem::path CorpusDir();
std::filesystem::path CorpusPath(const std::string& relative);
// Every file below `folder` of the corpus whose name ends with `suffix`, sorted.
std::vector<std::filesystem::path> CorpusFiles(const std::string& folder, const std::string& suffix);

std::filesystem::path SourceDir();

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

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

std::string HexBytes(const std::vector<std::uint8_t>& bytes);

} // namespace testing_support
