#include "vexa/extractor/details/output.h"

#include "LowCoreBase/base/FileNames.h"
#include "LowCoreBase/base/Interface.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace vexa::extractor::details {

std::string refusal_reason(const FileFailure& failure)
{
    const std::string system = std::strerror(failure.code);
    return failure.reason.ends_with(": " + system) ? system : failure.reason;
}

output::output(std::filesystem::path root) : m_root(std::move(root))
{
    std::error_code ignored;
    for (std::filesystem::path level = m_root.lexically_normal(); !level.empty() && level != level.root_path();
         level = level.parent_path()) {
        if (level.filename().empty())
            continue;
        if (std::filesystem::exists(std::filesystem::symlink_status(level, ignored)))
            break;
        m_root_missing.push_back(level);
    }
}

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

void folder_error::report(CInterface& interface) const
{
    if (m_first)
        interface.SendWarning("%s Nothing is written into it; the extraction goes on.", what());
}

void output::make_folder(const std::string& folder)
{
    const OutputPath path = full(folder);
    for (const auto& [refused, why] : m_refused)
        if (folder == refused || folder.starts_with(refused + "/"))
            throw folder_error(why, false);
    // The output folder is the user's: made as named, following its links.
    std::error_code failed;
    std::filesystem::create_directories(m_root, failed);
    if (failed) {
        // The system's "File exists" would leave the user looking at a name that is
        // not there: a link that leads nowhere says so.
        std::error_code ec;
        if (std::filesystem::is_symlink(m_root, ec) && !std::filesystem::exists(m_root, ec))
            throw output_error("Cannot create folder \"" + m_root.string() + "\": it is a symbolic link to \"" +
                               std::filesystem::read_symlink(m_root, ec).string() + "\", which does not exist.");
        throw output_error("Cannot create folder \"" + path.Full().string() + "\": " + failed.message() + ".");
    }
    // The levels this job makes, outermost first, for remove_empty_folders.
    std::vector<std::string> missing;
    for (std::filesystem::path level = folder; !level.empty(); level = level.parent_path())
        if (!std::filesystem::exists(std::filesystem::symlink_status(m_root / level, failed)))
            missing.insert(missing.begin(), level.string());
    FileFailure refused;
    if (!MakeFolders(path, &refused)) {
        // Every later folder and file would fail alike.
        if (refused.code == ENOSPC || refused.code == EDQUOT)
            throw output_error("The disk is full: " + refused.reason + ".");
        const std::string why = "Cannot create folder \"" + path.Full().string() + "\": " + refusal_reason(refused) + ".";
        m_refused.emplace(folder, why);
        throw folder_error(why, true);
    }
    for (const std::string& level : missing) {
        m_made += level;
        m_made += '\0';
    }
}

void output::remove_empty_folders() const
{
    // rmdir removes only an empty folder and never follows a link; the deepest first.
    for (std::size_t end = m_made.size(); end > 0;) {
        // `end` stands just past a name's NUL; the name starts past the NUL before it.
        const std::size_t before = end >= 2 ? m_made.rfind('\0', end - 2) : std::string::npos;
        const std::size_t start = before == std::string::npos ? 0 : before + 1;
        ::rmdir((m_root / m_made.substr(start, end - 1 - start)).c_str());
        end = start;
    }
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
