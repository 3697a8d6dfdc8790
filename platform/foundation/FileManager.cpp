/*
 * Finds the user's base folders by the XDG base-directory rules and creates and checks folders.
 * Each base folder comes from its variable when that holds an absolute path, else from a path
 * under an absolute $HOME. FindSystemFolder maps a folder kind to a base folder and creates it
 * private to the user. CreateDirectoryAtPath walks an absolute, normalized path one component at a
 * time. Failures leave a readable reason in an optional `why` string.
 */
#include "platform/foundation/FileManager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Unset, empty or relative values give nothing, so a relative path never turns into a base folder.
std::optional<fs::path> Absolute(const char* variable)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return fs::path(value);
    return std::nullopt;
}

// For example, with XDG_DATA_HOME unset and HOME=/home/ann, DataHome gives /home/ann/.local/share.
std::optional<fs::path> BaseFolder(const char* variable, const char* belowHome)
{
    if (auto set = Absolute(variable))
        return set;
    if (auto home = Absolute("HOME"))
        return *home / belowHome;
    return std::nullopt;
}

// Lets every function take a null `why` when the caller does not want the reason.
void Say(std::string* why, const std::string& text)
{
    if (why != nullptr)
        *why = text;
}

} // namespace

std::optional<fs::path> ConfigHome()
{
    return BaseFolder("XDG_CONFIG_HOME", ".config");
}

std::optional<fs::path> DataHome()
{
    return BaseFolder("XDG_DATA_HOME", ".local/share");
}

std::optional<fs::path> StateHome()
{
    if (auto state = BaseFolder("XDG_STATE_HOME", ".local/state"))
        return state;
    // BaseFolder already falls back to $HOME, so this second try finds something only when
    // $XDG_DATA_HOME is absolute.
    return DataHome();
}

std::optional<fs::path> FindSystemFolder(SystemFolder kind, std::string* why)
{
    std::optional<fs::path> folder;
    switch (kind) {
    case SystemFolder::ApplicationSupport: folder = DataHome(); break;
    }
    if (!folder) {
        Say(why, "neither $XDG_DATA_HOME nor $HOME is set to an absolute path");
        return std::nullopt;
    }
    // The base folders are the user's own: made private when they are made here.
    if (!CreateDirectoryAtPath(*folder, nullptr, why, 0700))
        return std::nullopt;
    return folder;
}

bool CreateDirectoryAtPath(const fs::path& path, bool* isExist, std::string* why, unsigned mode)
{
    std::error_code ec;
    // Resolving against the working folder and normalizing turns "a/../b" into <cwd>/b, so the
    // walk below starts at the root.
    const fs::path target = fs::absolute(path, ec).lexically_normal();
    if (ec || path.empty()) {
        Say(why, "no folder given");
        return false;
    }
    struct stat st {};
    // stat follows symbolic links, so a link to an existing folder counts as a folder here.
    if (stat(target.c_str(), &st) == 0) {
        if (isExist != nullptr)
            *isExist = true;
        if (!S_ISDIR(st.st_mode)) {
            Say(why, target.string() + " exists and is not a folder");
            return false;
        }
        return true;
    }
    if (isExist != nullptr)
        *isExist = false;
    fs::path partial;
    // Iterating an absolute path yields "/" first, then each name, so partial grows /, /home,
    // /home/ann, and so on.
    for (const fs::path& part : target) {
        partial /= part;
        if (stat(partial.c_str(), &st) == 0) {
            // A file sitting where a parent folder should be stops the walk before mkdir would
            // fail on it.
            if (!S_ISDIR(st.st_mode)) {
                Say(why, partial.string() + " exists and is not a folder");
                return false;
            }
            continue;
        }
        // Made at the same time by someone else is as good as made here.
        if (mkdir(partial.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            Say(why, partial.string() + ": " + std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool IsFolderOwnedByUser(const fs::path& path, std::string* why)
{
    struct stat st {};
    // lstat rather than stat, so a symbolic link is judged as itself and never as its target.
    if (lstat(path.c_str(), &st) != 0) {
        Say(why, path.string() + ": " + std::strerror(errno));
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        Say(why, path.string() + " is a symbolic link, not a folder");
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        Say(why, path.string() + " is not a folder");
        return false;
    }
    // Compared with the effective user, the one whose rights the program's file accesses use.
    if (st.st_uid != geteuid()) {
        Say(why, path.string() + " belongs to another user");
        return false;
    }
    return true;
}

} // namespace platform
