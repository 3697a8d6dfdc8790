/*
 * Records the device, inode and modification time of every entry at or below a job's output
 * locations, so a later walk can tell what is new or replaced. Take walks each location into
 * m_Entries. ChangesSince walks them again into a fresh map and compares the two, deepest entries
 * first. RemoveChanges, and so both removal calls, and FilesMadeSince each run ChangesSince anew.
 * Removal hands each chosen path through Below, which splits it into the location's parent folder
 * and the way down from it. If either walk passes kMaxEntries, no changes are reported and nothing
 * is removed.
 */
#include "app/jobs/OutputSnapshot.h"

#include <algorithm>
#include <sys/stat.h>

namespace app {

namespace fs = std::filesystem;

namespace {

bool Status(const fs::path& path, struct stat& st)
{
    // lstat describes a link itself, not its target; false when the entry is missing or cannot be
    // read.
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

OutputSnapshot::Identity OutputSnapshot::IdentityOf(const struct stat& st)
{
    // The time is counted in nanoseconds: 3 s and 250 ns give 3000000250. A file rewritten in
    // place keeps its inode but gets a new time; one replaced by a rename gets a new inode.
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool OutputSnapshot::Walk(const fs::path& path, Entries& into)
{
    struct stat st {};
    // A location that does not exist yet adds nothing and does not make the walk incomplete.
    if (!Status(path, st))
        return true;
    into[path] = IdentityOf(st);
    if (!S_ISDIR(st.st_mode))
        return into.size() <= kMaxEntries;
    // Errors from opening or advancing the iterator end the loop quietly; what was noted stays,
    // and the walk still answers true.
    std::error_code ec;
    // The iterator does not follow links to folders.
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        // An entry gone between being listed and being read is skipped.
        if (!Status(it->path(), st))
            continue;
        into[it->path()] = IdentityOf(st);
        // The map is shared by every location of one walk, so the limit counts all of them
        // together.
        if (into.size() > kMaxEntries)
            return false;
    }
    return true;
}

OutputSnapshot OutputSnapshot::Take(const std::vector<fs::path>& locations)
{
    OutputSnapshot snapshot;
    snapshot.m_Locations = locations;
    for (const fs::path& location : locations)
        snapshot.m_Complete = snapshot.m_Complete && Walk(location, snapshot.m_Entries);
    return snapshot;
}

std::vector<OutputSnapshot::Change> OutputSnapshot::ChangesSince() const
{
    std::vector<Change> changes;
    // An incomplete snapshot reports nothing, so every removal and listing built on it is empty.
    if (!m_Complete)
        return changes;
    Entries now;
    for (const fs::path& location : m_Locations)
        if (!Walk(location, now))
            return changes;
    // Deepest first, so that a folder is looked at once what was in it has gone.
    std::vector<std::pair<fs::path, Identity>> entries(now.begin(), now.end());
    // Descending order puts a path after anything below it: "a/b/c" sorts before "a/b", because a
    // longer string with the same start compares greater.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first.native() > b.first.native(); });
    for (const auto& [path, identity] : entries) {
        const auto before = m_Entries.find(path);
        struct stat st {};
        // The entry's kind is read again because Identity holds no mode; an entry gone since the
        // walk is skipped.
        if (!Status(path, st))
            continue;
        // A folder that was there stays, whatever is in it now.
        if (S_ISDIR(st.st_mode)) {
            // A folder is reported only when new; one that was there but changed is left out.
            if (before == m_Entries.end())
                changes.push_back({path, true});
        } else if (before == m_Entries.end() || !(before->second == identity)) {
            changes.push_back({path, false});
        }
    }
    return changes;
}

std::vector<fs::path> OutputSnapshot::RemoveChanges(const std::function<bool(const Change&)>& pick) const
{
    std::vector<fs::path> removed;
    // Every call walks afresh, so what changed since an earlier call is seen too.
    for (const Change& change : ChangesSince()) {
        if (!pick(change))
            continue;
        // Removed by a walk from the location's folder that follows no link, should a
        // folder on the way have been swapped for one since it was looked at.
        const OutputPath entry = Below(change.path);
        // Only paths whose removal answered true are returned.
        if (change.folder ? RemoveEmptyFolder(entry) : RemoveEntry(entry))
            removed.push_back(change.path);
    }
    return removed;
}

std::vector<fs::path> OutputSnapshot::RemoveMadeSince() const
{
    return RemoveChanges([](const Change&) { return true; });
}

std::vector<fs::path> OutputSnapshot::RemoveUnfinishedMadeSince() const
{
    // Folders are always picked; with deepest-first order, each is tried only after the temporary
    // files inside it.
    return RemoveChanges(
        [](const Change& change) { return change.folder || IsTemporaryName(change.path.filename().string()); });
}

std::vector<fs::path> OutputSnapshot::FilesMadeSince() const
{
    std::vector<fs::path> files;
    // Reports without removing anything.
    for (const Change& change : ChangesSince())
        if (!change.folder && !IsTemporaryName(change.path.filename().string()))
            files.push_back(change.path);
    return files;
}

OutputPath OutputSnapshot::Below(const fs::path& path) const
{
    for (fs::path location : m_Locations) {
        // A location with a trailing separator, such as "/out/", has an empty filename; "/out" is
        // used in its place.
        if (!location.has_filename())
            location = location.parent_path();
        // Location "/out/job" and path "/out/job/a/b.swf" give "job/a/b.swf" relative to "/out";
        // its first element "job" matches, giving {"/out", "job/a/b.swf"}. "/other/x" gives
        // "../other/x" and is skipped.
        const fs::path relative = path.lexically_relative(location.parent_path());
        if (relative.empty() || *relative.begin() != location.filename())
            continue;
        return {location.parent_path(), relative};
    }
    // Not below any location: nothing the removal may reach.
    return {};
}

} // namespace app
