#pragma once

#include "LowCoreBase/base/AtomicFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

struct stat;

namespace app {

// What stood at a job's output locations before it started, so that what the job made
// or replaced can be told apart afterwards. Symbolic links are noted as links and never
// followed, so nothing outside the locations is ever looked at or removed.
class OutputSnapshot {
public:
    // Entries noted at most; a snapshot that would hold more removes nothing.
    static constexpr std::size_t kMaxEntries = 200000;

    static OutputSnapshot Take(const std::vector<std::filesystem::path>& locations);

    // Removes every file and link at or below the locations that was not there when the
    // snapshot was taken or has been replaced since, and every folder that was made since
    // and is left empty. No link is followed on the way to them. Answers the paths removed.
    std::vector<std::filesystem::path> RemoveMadeSince() const;
    // Removes only what a stopped job left unfinished: temporary files made since (the
    // writers' half-written files, which they give their real names only once whole),
    // and folders made since that are left empty. Answers the paths removed.
    std::vector<std::filesystem::path> RemoveUnfinishedMadeSince() const;
    // The files (and links) at or below the locations made or replaced since, temporary
    // files left out.
    std::vector<std::filesystem::path> FilesMadeSince() const;

    bool complete() const { return m_Complete; }

private:
    // What is at or below the locations now and was not there, or has been replaced:
    // deepest first, folders marked. Empty when either walk reached the limit.
    struct Change {
        std::filesystem::path path;
        bool folder;
    };
    std::vector<Change> ChangesSince() const;
    // Removes changes that `pick` chooses, by a walk that follows no link.
    std::vector<std::filesystem::path> RemoveChanges(const std::function<bool(const Change&)>& pick) const;

    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t modified = 0; // nanoseconds
        bool operator==(const Identity&) const = default;
    };
    using Entries = std::map<std::filesystem::path, Identity>;

    static Identity IdentityOf(const struct stat& st);

    // A path of the walk as the location's folder and the way down from it.
    OutputPath Below(const std::filesystem::path& path) const;
    // Notes `path` and what is below it; false when the limit was reached.
    static bool Walk(const std::filesystem::path& path, Entries& into);

    std::vector<std::filesystem::path> m_Locations;
    Entries m_Entries;
    bool m_Complete = true;
};

} // namespace app
