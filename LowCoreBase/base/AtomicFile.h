#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Output files are written under an exclusively created temporary name in the
// target's own folder and renamed over the target once complete. Every temporary
// file alive is known, so that a program that has to end at once can remove them
// first (ExitRemovingTemporaries).
//
// Below the folder a user named, nothing is reached through a symbolic link: each
// level is opened on its own without following links, so neither a link planted in
// an output folder nor one swapped in while a job runs sends a file, a new folder or
// a removal anywhere else.

// Why a file operation failed: the system's error number and words fit for a log.
struct FileFailure {
    int code = 0;
    std::string reason;
};

// A place below a folder the user named. `folder` is taken as it is named, links and
// all; `relative` is walked name by name without following any link, and may not
// climb out with "..".
struct OutputPath {
    std::filesystem::path folder;
    std::filesystem::path relative;

    // A file named by its own path: its folder as named, and its last name.
    static OutputPath Of(const std::filesystem::path& file);
    std::filesystem::path Full() const { return folder / relative; }
    // The same place with `suffix` (an extension) after its last name.
    OutputPath operator+(const std::string& suffix) const;
};

// Makes the folder with every missing level (permission bits `mode` less the umask).
// A level that exists is taken, also when another program has just made it; one
// that is a link or not a folder fails. The levels this call made itself are added to
// `made`, by their paths below `path.folder`, outermost first.
bool MakeFolders(const OutputPath& path, FileFailure* failure = nullptr, unsigned mode = 0777,
                 std::vector<std::filesystem::path>* made = nullptr);
// Removes a regular file; a link, a folder or anything else stays and fails.
bool RemoveRegularFile(const OutputPath& path, FileFailure* failure = nullptr);
// Removes any entry but a folder: a file, or a link itself, never what it points to.
bool RemoveEntry(const OutputPath& path, FileFailure* failure = nullptr);
// Removes a folder when it is empty (and is a folder, not a link to one).
bool RemoveEmptyFolder(const OutputPath& path);

// A folder below an output folder, held open. A writer that can only be given a path
// (an encoder library) gets one that reaches this very folder, whatever is renamed or
// linked on the way to it meanwhile.
class HeldFolder {
public:
    // Null when the folder cannot be reached without following a link.
    static std::unique_ptr<HeldFolder> Open(const OutputPath& folder, FileFailure* failure = nullptr);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    // The path of the entry `name` of this folder.
    std::string PathOf(const std::string& name) const;

private:
    explicit HeldFolder(int fd) : m_Fd(fd) {}
    int m_Fd;
};

// Held by a job that writes many files into few folders, while it writes: the files
// its thread writes with WriteFileAtomically reach each folder through a descriptor
// that is opened once (level by level without following links, as always) and kept,
// instead of opening every level again for every file. The folders its thread makes
// with MakeFolders are kept alike, and a folder is made from the deepest folder on its
// way already reached. A folder replaced by a link meanwhile is not followed either:
// the files and folders go on into the folder first reached. One that was removed is
// reached again by its path.
class ReusedFolders {
public:
    ReusedFolders();
    ~ReusedFolders();
    ReusedFolders(const ReusedFolders&) = delete;
    ReusedFolders& operator=(const ReusedFolders&) = delete;

    struct Entry;

private:
    friend struct ReusedFolderAccess;
    std::vector<Entry> m_Entries;
    ReusedFolders* m_Outer;
};

// A file being written under its temporary name beside its target. Publish gives it
// the real name; one destroyed unpublished is removed.
class TemporaryFile {
public:
    // Null when the folder cannot be reached or the file cannot be made.
    static std::unique_ptr<TemporaryFile> Create(const OutputPath& target, FileFailure* failure = nullptr);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::FILE* File() const { return m_File; }
    // A path that reaches this very file while it is open, for a reader that needs a name.
    std::string Path() const;
    // Flushes and closes the file and renames it over the target; false, and no file
    // under either name, when any of it failed.
    bool Publish(FileFailure* failure = nullptr);
    // Closes and removes the file.
    void Discard();

private:
    TemporaryFile() = default;

    int m_Folder = -1;
    std::string m_Name;
    std::string m_Target;
    std::FILE* m_File = nullptr;
};

// Whether a folder entry's name has the form of a temporary file's name (a leading
// dot, then the target's name, a dot and six letters or digits).
bool IsTemporaryName(const std::string& name);

// Writes a whole file this way; false (and no file under the target) on any failure.
bool WriteFileAtomically(const OutputPath& target, const void* data, std::size_t size,
                         FileFailure* failure = nullptr);
bool WriteFileAtomically(const std::string& target, const void* data, std::size_t size);

// The same by path, for writers that reopen the temporary file by its name: opens a
// new temporary file beside `target` (its name goes to `tempPath`; null when it
// cannot be made), gives it the real name (removing it when that fails; the rename's
// errno is kept), or removes it.
std::FILE* OpenTemporaryBeside(const std::string& target, std::string& tempPath);
bool PublishTemporary(const std::string& tempPath, const std::string& target);
void RemoveTemporary(const std::string& tempPath);

// Ends the program at once with `status`, first removing every temporary file still
// being written; no new one can be made meanwhile.
[[noreturn]] void ExitRemovingTemporaries(int status);

// For a program's start: a limit on the size of files (ulimit -f) fails the write that
// would pass it (EFBIG), as a full disk fails one, instead of ending the program at once
// with its temporary files left behind.
void TakeFileSizeLimitAsWriteError();
