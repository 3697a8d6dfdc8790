#include "vexa/extractor/details/output.h"

#include "LowCoreBase/base/FileNames.h"
#include "LowCoreBase/base/Interface.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::extractor::details {

std::string refusal_reason(const FileFailure& failure)
{
    const std::string system = std::strerror(failure.code);
    return failure.reason.ends_with(": " + system) ? system : failure.reason;
}

output::output(std::filesystem::path root) : m_root(std::move(root))
{}

std::string output::unique_stem(const std::string& folder, const std::string& stem)
{
    const std::string safe = SanitizeFileName(stem, max_stem);
    std::set<std::string>& given = m_given[folder];
    std::string candidate = safe;
    for (unsigned n = 2; !given.insert(candidate).second; ++n)
        candidate = safe + " (" + std::to_string(n) + ")";
    return candidate;
}

void output::forget_names_below(const std::string& folder)
{
    m_given.erase(folder);
    const std::string below = folder + "/";
    auto first = m_given.lower_bound(below);
    auto last = first;
    while (last != m_given.end() && last->first.starts_with(below))
        ++last;
    m_given.erase(first, last);
}

output_error disk_full(const std::string& what)
{
    return output_error(std::string(QUENBY_DISK_FULL_OPENING) + what + ".");
}

void folder_error::report(CInterface& interface) const
{
    if (m_first)
        interface.SendWarning("%s Nothing is written into it; the extraction goes on.", what());
}

void output::note_root_level(const std::filesystem::path& level)
{
    // Made again after the user removed it: noted once.
    if (std::find(m_root_missing.begin(), m_root_missing.end(), level) == m_root_missing.end())
        m_root_missing.insert(m_root_missing.begin(), level);
}

void output::make_root(const OutputPath& wanted)
{
    // Each level is made by mkdir, whose answer tells whether this job made it: a level
    // whose parent is missing waits for the parent.
    std::filesystem::path level = m_root.lexically_normal();
    if (!level.has_filename())
        level = level.parent_path();
    std::vector<std::filesystem::path> waiting;
    bool made_all = false;
    while (!level.empty()) {
        if (::mkdir(level.c_str(), 0777) == 0) {
            note_root_level(level);
            made_all = true;
        } else if (errno == ENOENT && level.has_relative_path()) {
            waiting.push_back(level);
            level = level.parent_path();
            continue;
        }
        break;
    }
    for (auto deeper = waiting.rbegin(); made_all && deeper != waiting.rend(); ++deeper) {
        made_all = ::mkdir(deeper->c_str(), 0777) == 0;
        if (made_all)
            note_root_level(*deeper);
    }
    if (made_all) {
        m_root_made = true;
        return;
    }
    // The folder was there already (or is something else), or a level could not be
    // made: the library says which, in the words the user is shown.
    std::error_code failed;
    std::filesystem::create_directories(m_root, failed);
    if (failed) {
        // The system's "File exists" would leave the user looking at a name that is
        // not there: a link that leads nowhere says so.
        std::error_code ec;
        if (std::filesystem::is_symlink(m_root, ec) && !std::filesystem::exists(m_root, ec))
            throw output_error("Cannot create folder \"" + m_root.string() + "\": it is a symbolic link to \"" +
                               std::filesystem::read_symlink(m_root, ec).string() + "\", which does not exist.");
        throw output_error("Cannot create folder \"" + wanted.Full().string() + "\": " + failed.message() + ".");
    }
    m_root_made = true;
}

void output::make_folder(const std::string& folder)
{
    const OutputPath path = full(folder);
    for (const auto& [refused, why] : m_refused)
        if (folder == refused || folder.starts_with(refused + "/"))
            throw folder_error(why, false);
    const bool root_was_made = m_root_made;
    if (!m_root_made)
        make_root(path);
    std::vector<std::filesystem::path> made;
    FileFailure refused;
    bool reached = MakeFolders(path, &refused, 0777, &made);
    // An output folder removed while the job runs is made again, as at the start.
    if (!reached && refused.code == ENOENT && root_was_made) {
        make_root(path);
        reached = MakeFolders(path, &refused, 0777, &made);
    }
    for (const std::filesystem::path& level : made)
        m_unwritten.insert(level.string());
    if (!reached) {
        // Every later folder and file would fail alike.
        if (refused.code == ENOSPC || refused.code == EDQUOT)
            throw disk_full(refused.reason);
        const std::string why = "Cannot create folder \"" + path.Full().string() + "\": " + refusal_reason(refused) + ".";
        m_refused.emplace(folder, why);
        throw folder_error(why, true);
    }
}

void output::note_written(const std::string& relative)
{
    m_written = true;
    for (std::size_t slash = relative.rfind('/'); !m_unwritten.empty() && slash != std::string::npos && slash > 0;
         slash = relative.rfind('/', slash - 1))
        m_unwritten.erase(relative.substr(0, slash));
}

void output::remove_empty_folders() const
{
    // rmdir removes only an empty folder and never follows a link. The deepest first:
    // a folder sorts after the one it is in.
    for (auto made = m_unwritten.rbegin(); made != m_unwritten.rend(); ++made)
        ::rmdir((m_root / *made).c_str());
    if (m_written)
        return;
    for (const std::filesystem::path& level : m_root_missing)
        if (::rmdir(level.c_str()) != 0)
            break;
}

OutputPath output::full(const std::string& relative) const
{
    if (!IsInsideFolder(m_root, m_root / relative))
        throw std::runtime_error("an output path would leave the output folder: " + relative);
    return {m_root, relative};
}

} // namespace vexa::extractor::details
