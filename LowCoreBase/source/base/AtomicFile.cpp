/*
 * Makes sure the target name only ever names a complete file. OpenTemporaryBeside creates a
 * hidden, uniquely named file in the target's folder and the caller fills and closes it.
 * PublishTemporary then renames it over the target, or RemoveTemporary deletes it.
 * WriteFileAtomically runs that whole sequence for one buffer.
 */
#include "base/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <sys/stat.h>

std::FILE* OpenTemporaryBeside(const std::string& target, std::string& tempPath)
{
    const std::filesystem::path t(target);
    // For out/a.txt the pattern is out/.a.txt.XXXXXX, and mkstemp fills in the six X characters in
    // place while creating the file exclusively.
    std::filesystem::path pattern = t.parent_path() / ("." + t.filename().string() + ".XXXXXX");
    if (t.filename().empty())
        return nullptr;
    std::string name = pattern.string();
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    // mkstemp makes the file private; give it the mode an ordinary new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* f = fdopen(fd, "w+b");
    if (f == nullptr) {
        close(fd);
        unlink(name.c_str());
        return nullptr;
    }
    tempPath = name;
    return f;
}

bool PublishTemporary(const std::string& tempPath, const std::string& target)
{
    if (std::rename(tempPath.c_str(), target.c_str()) == 0)
        return true;
    // The caller may tell why: the rename's errno outlives the clean-up.
    const int error = errno;
    unlink(tempPath.c_str());
    errno = error;
    return false;
}

void RemoveTemporary(const std::string& tempPath)
{
    unlink(tempPath.c_str());
}

bool WriteFileAtomically(const std::string& target, const void* data, std::size_t size)
{
    std::string temp;
    std::FILE* f = OpenTemporaryBeside(target, temp);
    if (f == nullptr)
        return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // Each call sits left of && ok, so an earlier failure never skips the flush or the close.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        RemoveTemporary(temp);
        return false;
    }
    return PublishTemporary(temp, target);
}
