#include "LowCoreBase/base/AtomicFile.h"

#include "LowCoreBase/base/FileNames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest name a folder entry may have.
constexpr std::size_t kMaxName = 255;
// What a temporary name adds to the target's: a leading dot, a dot and six characters.
constexpr std::size_t kTemporaryExtra = 8;

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_Fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_Fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_Fd = other.Release();
        }
        return *this;
    }
    ~UniqueFd() { Reset(); }
    int Get() const { return m_Fd; }
    explicit operator bool() const { return m_Fd >= 0; }
    int Release()
    {
        const int fd = m_Fd;
        m_Fd = -1;
        return fd;
    }
    void Reset()
    {
        if (m_Fd >= 0)
            close(m_Fd);
        m_Fd = -1;
    }

private:
    int m_Fd;
};

bool Fail(FileFailure* failure, int code, const std::string& reason)
{
    if (failure)
        *failure = FileFailure{code, reason};
    errno = code;
    return false;
}

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

std::string SystemReason(const std::filesystem::path& path, int code)
{
    return Quoted(path) + ": " + std::strerror(code);
}

// The temporary files being written, by folder and name, so that a program ending at
// once can remove them. Kept for the whole run (never destroyed), since the thread
// that ends the program may run while static objects are being destroyed.
struct LiveTemporaries {
    struct Entry {
        int folder;
        std::string name;
    };
    std::mutex lock;
    std::list<Entry> entries;

    void Forget(int folder, const std::string& name)
    {
        for (auto i = entries.begin(); i != entries.end(); ++i)
            if (i->folder == folder && i->name == name) {
                entries.erase(i);
                return;
            }
    }
};

LiveTemporaries& Live()
{
    static auto* live = new LiveTemporaries;
    return *live;
}

// A temporary name for `target` that stays within the limit of a name: the target's
// name, cut at a character boundary when it is long, between a dot and six random
// letters or digits.
std::string TemporaryName(const std::string& target)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The system's randomness is drawn for many names at once: a job may write a file
    // per frame of a long movie.
    thread_local unsigned char pool[96];
    thread_local std::size_t used = sizeof pool;
    unsigned char random[6] = {};
    if (used + sizeof random > sizeof pool && getrandom(pool, sizeof pool, 0) == static_cast<ssize_t>(sizeof pool))
        used = 0;
    if (used + sizeof random <= sizeof pool) {
        std::memcpy(random, pool + used, sizeof random);
        used += sizeof random;
    } else {
        // Without the system's randomness, the clock and the process still tell tries apart.
        static std::atomic<unsigned> counter{0};
        const auto seed = static_cast<unsigned long>(getpid()) * 7919u + counter++ +
                          static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (std::size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string name = "." + CutAtCharacter(target, kMaxName - kTemporaryExtra) + ".";
    for (unsigned char r : random)
        name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

} // namespace

bool IsTemporaryName(const std::string& name)
{
    if (name.size() < kTemporaryExtra + 1 || name.front() != '.' || name[name.size() - 7] != '.')
        return false;
    return std::all_of(name.end() - 6, name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

namespace {

// Makes a new file exclusively under a temporary name for `target` in `folder` (a
// folder descriptor, or AT_FDCWD with `prefix` the folder's path and a slash) and
// lists it as alive, both under the lock so that no exit can come between.
int CreateTemporary(int folder, const std::string& prefix, const std::string& target, std::string& created,
                    int& error)
{
    LiveTemporaries& live = Live();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + TemporaryName(target);
        std::lock_guard<std::mutex> guard(live.lock);
        // The mode an ordinary new file gets; the umask applies.
        const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            live.entries.push_back({folder, name});
            created = name;
            return fd;
        }
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

// Renames a live temporary file over its target, or removes it when that fails (the
// rename's errno is kept).
bool PublishLive(int folder, const std::string& name, const std::string& target)
{
    LiveTemporaries& live = Live();
    std::lock_guard<std::mutex> guard(live.lock);
    const bool renamed = renameat(folder, name.c_str(), folder, target.c_str()) == 0;
    const int error = errno;
    if (!renamed)
        unlinkat(folder, name.c_str(), 0);
    live.Forget(folder, name);
    errno = error;
    return renamed;
}

void RemoveLive(int folder, const std::string& name)
{
    LiveTemporaries& live = Live();
    std::lock_guard<std::mutex> guard(live.lock);
    unlinkat(folder, name.c_str(), 0);
    live.Forget(folder, name);
}

// Whether a name can stand for one entry of a folder.
bool IsEntryName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Where a walk down an output path starts instead of the named folder: a folder of the
// path already open, `levels` names down it.
struct WalkStart {
    int fd;
    std::size_t levels;
};

// Opens `path.folder` as named (or starts at `start`) and then each level of `relative`
// below it without following links; with `create`, missing levels are made with `mode`,
// and the ones this walk made are added to `made`, by their paths below the named folder.
// A walk from `start` that has no level left to walk answers no folder.
UniqueFd OpenFolder(const std::filesystem::path& folder, const std::filesystem::path& relative, bool create,
                    unsigned mode, FileFailure* failure, std::vector<std::filesystem::path>* made = nullptr,
                    const WalkStart* start = nullptr)
{
    UniqueFd fd;
    if (start == nullptr) {
        const std::filesystem::path named = folder.empty() ? std::filesystem::path(".") : folder;
        fd = UniqueFd(open(named.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd) {
            Fail(failure, errno, SystemReason(named, errno));
            return UniqueFd();
        }
    }
    int at = start == nullptr ? fd.Get() : start->fd;
    std::size_t skipped = 0;
    std::filesystem::path walked = folder;
    std::filesystem::path below;
    for (const auto& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".")
            continue;
        walked /= part;
        if (name == "..") {
            Fail(failure, EINVAL, Quoted(walked) + " leaves its folder");
            return UniqueFd();
        }
        below /= part;
        if (start != nullptr && skipped < start->levels) {
            ++skipped;
            continue;
        }
        if (create) {
            if (mkdirat(at, name.c_str(), static_cast<mode_t>(mode)) == 0) {
                if (made != nullptr)
                    made->push_back(below);
            } else if (errno != EEXIST) {
                Fail(failure, errno, SystemReason(walked, errno));
                return UniqueFd();
            }
        }
        UniqueFd next(openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            const int error = errno;
            struct stat status {};
            if (fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(status.st_mode)) {
                    Fail(failure, ELOOP, Quoted(walked) + " is a symbolic link, which is not followed");
                    return UniqueFd();
                }
                if (!S_ISDIR(status.st_mode)) {
                    Fail(failure, ENOTDIR, Quoted(walked) + " is not a folder");
                    return UniqueFd();
                }
            }
            Fail(failure, error, SystemReason(walked, error));
            return UniqueFd();
        }
        fd = std::move(next);
        at = fd.Get();
    }
    return fd;
}

} // namespace

OutputPath OutputPath::Of(const std::filesystem::path& file)
{
    return {file.parent_path(), file.filename()};
}

OutputPath OutputPath::operator+(const std::string& suffix) const
{
    OutputPath out = *this;
    out.relative += suffix;
    return out;
}

namespace {

// The folder that holds the entry `path` names, reached without following a link, and
// the entry's name.
UniqueFd FolderOfEntry(const OutputPath& path, std::string& name, FileFailure* failure)
{
    name = path.relative.filename().string();
    if (!IsEntryName(name)) {
        Fail(failure, EINVAL, Quoted(path.Full()) + " is not a file name");
        return UniqueFd();
    }
    return OpenFolder(path.folder, path.relative.parent_path(), false, 0, failure);
}

} // namespace

bool RemoveRegularFile(const OutputPath& path, FileFailure* failure)
{
    std::string name;
    const UniqueFd folder = FolderOfEntry(path, name, failure);
    if (!folder)
        return false;
    struct stat status {};
    if (fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail(failure, errno, SystemReason(path.Full(), errno));
    if (!S_ISREG(status.st_mode))
        return Fail(failure, EPERM, Quoted(path.Full()) + " is not a regular file");
    // Should the entry be swapped meanwhile, this removes the entry itself (a link,
    // never what it points to) or fails on a folder.
    if (unlinkat(folder.Get(), name.c_str(), 0) != 0)
        return Fail(failure, errno, SystemReason(path.Full(), errno));
    return true;
}

bool RemoveEntry(const OutputPath& path, FileFailure* failure)
{
    std::string name;
    const UniqueFd folder = FolderOfEntry(path, name, failure);
    if (!folder)
        return false;
    // A link goes itself; a folder is refused (EISDIR).
    if (unlinkat(folder.Get(), name.c_str(), 0) != 0)
        return Fail(failure, errno, SystemReason(path.Full(), errno));
    return true;
}

bool RemoveEmptyFolder(const OutputPath& path)
{
    std::string name;
    const UniqueFd folder = FolderOfEntry(path, name, nullptr);
    // A link is refused (ENOTDIR), a folder with entries too (ENOTEMPTY).
    return folder && unlinkat(folder.Get(), name.c_str(), AT_REMOVEDIR) == 0;
}

std::unique_ptr<HeldFolder> HeldFolder::Open(const OutputPath& folder, FileFailure* failure)
{
    UniqueFd fd = OpenFolder(folder.folder, folder.relative, false, 0, failure);
    if (!fd)
        return nullptr;
    return std::unique_ptr<HeldFolder>(new HeldFolder(fd.Release()));
}

HeldFolder::~HeldFolder()
{
    close(m_Fd);
}

namespace {

// The system's own name of an open folder: it leads to the folder itself, whatever has
// been renamed or linked on the way to it since it was opened.
std::string PathThrough(int folder, const std::string& name)
{
    return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

} // namespace

std::string HeldFolder::PathOf(const std::string& name) const
{
    return PathThrough(m_Fd, name);
}

std::unique_ptr<TemporaryFile> TemporaryFile::Create(const OutputPath& target, FileFailure* failure)
{
    const std::string name = target.relative.filename().string();
    if (!IsEntryName(name)) {
        Fail(failure, EINVAL, Quoted(target.Full()) + " is not a file name");
        return nullptr;
    }
    UniqueFd folder = OpenFolder(target.folder, target.relative.parent_path(), false, 0, failure);
    if (!folder)
        return nullptr;
    std::unique_ptr<TemporaryFile> file(new TemporaryFile);
    file->m_Target = name;
    int error = 0;
    const int fd = CreateTemporary(folder.Get(), "", name, file->m_Name, error);
    if (fd < 0) {
        Fail(failure, error, Quoted(target.Full()) + " cannot be created: " + std::strerror(error));
        return nullptr;
    }
    file->m_Folder = folder.Release();
    file->m_File = fdopen(fd, "w+b");
    if (file->m_File == nullptr) {
        const int e = errno;
        close(fd);
        Fail(failure, e, Quoted(target.Full()) + " cannot be created: " + std::strerror(e));
        return nullptr;   // the destructor removes the file
    }
    return file;
}

std::string TemporaryFile::Path() const
{
    return m_Folder < 0 ? std::string() : PathThrough(m_Folder, m_Name);
}

TemporaryFile::~TemporaryFile()
{
    Discard();
}

bool TemporaryFile::Publish(FileFailure* failure)
{
    if (m_Folder < 0)
        return Fail(failure, EBADF, "the file was already closed");
    int error = 0;
    if (m_File) {
        if (std::fflush(m_File) != 0 || std::ferror(m_File))
            error = errno != 0 ? errno : EIO;
        if (std::fclose(m_File) != 0 && error == 0)
            error = errno;
        m_File = nullptr;
    }
    if (error != 0) {
        Discard();
        return Fail(failure, error, Quoted(m_Target) + " could not be written: " + std::strerror(error));
    }
    const bool renamed = PublishLive(m_Folder, m_Name, m_Target);
    error = errno;
    close(m_Folder);
    m_Folder = -1;
    if (!renamed)
        return Fail(failure, error, Quoted(m_Target) + " could not be given its name: " + std::strerror(error));
    return true;
}

void TemporaryFile::Discard()
{
    if (m_File) {
        std::fclose(m_File);
        m_File = nullptr;
    }
    if (m_Folder >= 0) {
        if (!m_Name.empty())
            RemoveLive(m_Folder, m_Name);
        close(m_Folder);
        m_Folder = -1;
    }
}

struct ReusedFolders::Entry {
    std::filesystem::path folder;
    std::filesystem::path relative;
    std::shared_ptr<UniqueFd> fd;
};

namespace {

thread_local ReusedFolders* t_Reused = nullptr;

// Folders a job's files go into, at most; more are opened again as needed.
constexpr std::size_t kReusedFolders = 16;

} // namespace

struct ReusedFolderAccess {
    // The folder `target` goes into: the one kept for it, unless `fresh` asks for it to
    // be reached again.
    static std::shared_ptr<UniqueFd> Folder(const OutputPath& target, bool fresh, FileFailure* failure)
    {
        const std::filesystem::path parent = target.relative.parent_path();
        ReusedFolders* reused = t_Reused;
        if (reused != nullptr) {
            auto& entries = reused->m_Entries;
            for (auto i = entries.begin(); i != entries.end(); ++i)
                if (i->folder == target.folder && i->relative == parent) {
                    if (!fresh)
                        return i->fd;
                    entries.erase(i);
                    break;
                }
        }
        UniqueFd opened = OpenFolder(target.folder, parent, false, 0, failure);
        if (!opened)
            return nullptr;
        return Keep(target.folder, parent, std::move(opened));
    }

    // Makes the folder `path`, from the deepest folder on its way already reached when
    // there is one: the levels above it are not looked at again. Should that walk fail
    // (the folder reached was removed meanwhile), the folder is made by its path.
    static bool Make(const OutputPath& path, FileFailure* failure, unsigned mode,
                     std::vector<std::filesystem::path>* made)
    {
        ReusedFolders* reused = t_Reused;
        if (reused == nullptr)
            return static_cast<bool>(OpenFolder(path.folder, path.relative, true, mode, failure, made));
        auto& entries = reused->m_Entries;
        auto nearest = entries.end();
        std::size_t nearestLevels = 0;
        for (auto i = entries.begin(); i != entries.end(); ++i) {
            if (i->folder != path.folder)
                continue;
            const std::size_t levels = LevelsAbove(i->relative, path.relative);
            if (levels == kNotAbove)
                continue;
            if (levels == Levels(path.relative))
                return true;
            if (nearest == entries.end() || levels > nearestLevels) {
                nearest = i;
                nearestLevels = levels;
            }
        }
        if (nearest != entries.end()) {
            const std::shared_ptr<UniqueFd> from = nearest->fd;
            const WalkStart start{from->Get(), nearestLevels};
            if (UniqueFd fd = OpenFolder(path.folder, path.relative, true, mode, nullptr, made, &start)) {
                Keep(path.folder, path.relative, std::move(fd));
                return true;
            }
            entries.erase(nearest);
        }
        UniqueFd fd = OpenFolder(path.folder, path.relative, true, mode, failure, made);
        if (!fd)
            return false;
        Keep(path.folder, path.relative, std::move(fd));
        return true;
    }

private:
    static constexpr std::size_t kNotAbove = static_cast<std::size_t>(-1);

    // The names of a relative path that a walk goes down.
    static std::size_t Levels(const std::filesystem::path& relative)
    {
        std::size_t levels = 0;
        for (const auto& part : relative)
            if (!part.empty() && part != ".")
                ++levels;
        return levels;
    }

    // How many levels down `relative` the folder `above` is, or kNotAbove when it is not
    // on its way.
    static std::size_t LevelsAbove(const std::filesystem::path& above, const std::filesystem::path& relative)
    {
        auto walk = relative.begin();
        std::size_t levels = 0;
        for (const auto& part : above) {
            if (part.empty() || part == ".")
                continue;
            while (walk != relative.end() && (walk->empty() || *walk == "."))
                ++walk;
            if (walk == relative.end() || *walk != part)
                return kNotAbove;
            ++walk;
            ++levels;
        }
        return levels;
    }

    // Keeps `fd` for the folder `relative` below `folder` while a ReusedFolders is held,
    // the oldest going when there are too many.
    static std::shared_ptr<UniqueFd> Keep(const std::filesystem::path& folder, const std::filesystem::path& relative,
                                          UniqueFd opened)
    {
        auto fd = std::make_shared<UniqueFd>(std::move(opened));
        if (ReusedFolders* reused = t_Reused) {
            auto& entries = reused->m_Entries;
            if (entries.size() == kReusedFolders)
                entries.erase(entries.begin());
            entries.push_back({folder, relative, fd});
        }
        return fd;
    }
};

bool MakeFolders(const OutputPath& path, FileFailure* failure, unsigned mode, std::vector<std::filesystem::path>* made)
{
    return ReusedFolderAccess::Make(path, failure, mode, made);
}

ReusedFolders::ReusedFolders() : m_Outer(t_Reused)
{
    t_Reused = this;
}

ReusedFolders::~ReusedFolders()
{
    t_Reused = m_Outer;
}

bool WriteFileAtomically(const OutputPath& target, const void* data, std::size_t size, FileFailure* failure)
{
    const std::string name = target.relative.filename().string();
    if (!IsEntryName(name))
        return Fail(failure, EINVAL, Quoted(target.Full()) + " is not a file name");
    // The file is written through its descriptor: no stream to set up for one write.
    std::shared_ptr<UniqueFd> folder;
    std::string created;
    int fd = -1;
    for (const bool fresh : {false, true}) {
        folder = ReusedFolderAccess::Folder(target, fresh, failure);
        if (!folder)
            return false;
        int error = 0;
        fd = CreateTemporary(folder->Get(), "", name, created, error);
        if (fd >= 0)
            break;
        // A kept folder that was removed meanwhile is looked for again by its path.
        if (error != ENOENT || fresh || t_Reused == nullptr)
            return Fail(failure, error, Quoted(target.Full()) + " cannot be created: " + std::strerror(error));
    }
    int error = 0;
    for (const auto* p = static_cast<const char*>(data); size > 0 && error == 0;) {
        const ssize_t n = write(fd, p, size);
        if (n > 0) {
            p += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            error = errno;
        } else if (n == 0) {
            error = EIO;
        }
    }
    if (close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error != 0) {
        RemoveLive(folder->Get(), created);
        return Fail(failure, error, Quoted(target.Full()) + " could not be written: " + std::strerror(error));
    }
    if (!PublishLive(folder->Get(), created, name)) {
        error = errno;
        return Fail(failure, error, Quoted(target.Full()) + " could not be written: " + std::strerror(error));
    }
    return true;
}

bool WriteFileAtomically(const std::string& target, const void* data, std::size_t size)
{
    return WriteFileAtomically(OutputPath::Of(target), data, size);
}

std::FILE* OpenTemporaryBeside(const std::string& target, std::string& tempPath)
{
    const std::filesystem::path t(target);
    const std::string name = t.filename().string();
    if (!IsEntryName(name))
        return nullptr;
    const std::string prefix = t.parent_path().empty() ? std::string() : t.parent_path().string() + "/";
    std::string created;
    int error = 0;
    const int fd = CreateTemporary(AT_FDCWD, prefix, name, created, error);
    if (fd < 0) {
        errno = error;
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "w+b");
    if (f == nullptr) {
        close(fd);
        RemoveLive(AT_FDCWD, created);
        return nullptr;
    }
    tempPath = created;
    return f;
}

bool PublishTemporary(const std::string& tempPath, const std::string& target)
{
    return PublishLive(AT_FDCWD, tempPath, target);
}

void RemoveTemporary(const std::string& tempPath)
{
    RemoveLive(AT_FDCWD, tempPath);
}

void ExitRemovingTemporaries(int status)
{
    LiveTemporaries& live = Live();
    // Held to the end: no temporary file is made or renamed after this.
    live.lock.lock();
    for (const auto& entry : live.entries)
        unlinkat(entry.folder, entry.name.c_str(), 0);
    _exit(status);
}

void TakeFileSizeLimitAsWriteError()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
