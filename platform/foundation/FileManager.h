#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Where a user's files go on this system (the base-directory rules of the free
// desktops), and the folder functions the applications need.
namespace platform {

// $XDG_CONFIG_HOME, else ~/.config; $XDG_DATA_HOME, else ~/.local/share; $XDG_STATE_HOME,
// else ~/.local/state (else the data home). Relative values do not count. Nothing when
// neither the variable nor an absolute $HOME gives one.
std::optional<std::filesystem::path> ConfigHome();
std::optional<std::filesystem::path> DataHome();
std::optional<std::filesystem::path> StateHome();

// The kinds of system folder an application asks for.
enum class SystemFolder {
    ApplicationSupport, // the data home
};

// The user's folder of that kind, created (private to the user) when missing; nothing
// when it cannot be found or made, with the reason in `why`.
std::optional<std::filesystem::path> FindSystemFolder(SystemFolder kind, std::string* why = nullptr);

// Creates a folder with its missing parents. `isExist` (when given) says whether
// something was at the path already; the answer is then whether that is a folder.
// Otherwise the path is built up one component at a time: a component that exists but
// is no folder, or a folder that cannot be made, ends the walk with false (what was made
// so far stays; `why` says what failed). Folders are made with `mode` (less the umask).
bool CreateDirectoryAtPath(const std::filesystem::path& path, bool* isExist = nullptr, std::string* why = nullptr,
                           unsigned mode = 0777);

// Whether `path` itself (not a symbolic link to it) is a folder that belongs to the user
// running the program; `why` says what it is instead.
bool IsFolderOwnedByUser(const std::filesystem::path& path, std::string* why = nullptr);

} // namespace platform
