#include "swc/store/files.h"

#include "swc/store/limits.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace swc {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};

// Some file systems leave the entry type unknown: then the entry itself says.
bool IsFolder(const std::string& folder, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat st {};
    return lstat((folder + entry.d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void enumerate_files(std::string folder, enumerate_files_callback& callback)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // An empty folder names no folder (not the current one).
    const std::unique_ptr<DIR, DirCloser> dir(folder.empty() ? nullptr : opendir(folder.c_str()));
    if (!dir)
        return;
    // The names are taken first: a callback may add entries to this very folder.
    std::vector<std::pair<std::string, bool>> entries;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        entries.emplace_back(name, IsFolder(folder, *entry));
    }
    for (const auto& [name, isFolder] : entries) {
        if (isFolder)
            callback.on_directory(folder, name);
        else
            callback.on_file(folder, name);
    }
}

std::vector<char> read_file(const std::string& path)
{
    // Not blocking: a named pipe given for a package must not hold the caller forever.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    const FdCloser closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > kMaxPackageBytes)
        return {};
    std::vector<char> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

namespace ext {

const std::string swc_ext = ".swc";
const std::string component_ext = ".cm";

bool has_ext(const std::string& name, const std::string& ext)
{
    if (name.size() < ext.size())
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - ext.size() + i])) !=
            static_cast<unsigned char>(ext[i]))
            return false;
    return true;
}

std::string remove_ext(const std::string& name)
{
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace ext

} // namespace swc
