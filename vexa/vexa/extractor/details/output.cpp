/*
 * Hands out sanitised, clash-free file stems per folder and makes folders below an output root.
 * The constructor notes the root levels that do not exist yet, and make_folder notes the folder
 * levels it creates. remove_empty_folders can then remove only those levels, and only while they
 * are empty. Every output path goes through full, which refuses one that would leave the root.
 */
#include "extractor/details/output.h"

#include "base/FileNames.h"

#include <cstring>
#include <unistd.h>
#include <stdexcept>

namespace vexa::extractor::details {

// When the reason ends with ": " and the system's text for its code, only that text is kept, so
// the message does not repeat it.
std::string refusal_reason(const FileFailure& failure)
{
    const std::string system = std::strerror(failure.code);
    return failure.reason.ends_with(": " + system) ? system : failure.reason;
}

output::output(std::filesystem::path root) : m_root(std::move(root))
{
    std::error_code ignored;
    // Walks from the normalised root upward, deepest first, and stops at the first level that
    // exists, even as a dangling link; the levels passed are the ones this job makes.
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
    // The first clash gets " (2)": with "a" and "a (2)" already given, a third "a" becomes "a
    // (3)".
    for (unsigned n = 2; !given.insert(candidate).second; ++n)
        candidate = safe + " (" + std::to_string(n) + ")";
    return candidate;
}

void output::make_folder(const std::string& folder) const
{
    const OutputPath path = full(folder);
    // The output folder is the user's: made as named, following its links.
    std::error_code failed;
    std::filesystem::create_directories(m_root, failed);
    if (failed)
        throw output_error("Cannot create folder \"" + path.Full().string() + "\": " + failed.message() + ".");
    // The levels this job makes, outermost first, for remove_empty_folders.
    std::vector<std::string> missing;
    for (std::filesystem::path level = folder; !level.empty(); level = level.parent_path())
        if (!std::filesystem::exists(std::filesystem::symlink_status(m_root / level, failed)))
            missing.insert(missing.begin(), level.string());
    FileFailure refused;
    if (!MakeFolders(path, &refused))
        throw output_error("Cannot create folder \"" + path.Full().string() + "\": " + refusal_reason(refused) + ".");
    m_made.insert(m_made.end(), missing.begin(), missing.end());
}

void output::remove_empty_folders() const
{
    // rmdir removes only an empty folder and never follows a link; the deepest first.
    for (auto made = m_made.rbegin(); made != m_made.rend(); ++made)
        ::rmdir((m_root / *made).c_str());
    // These run deepest first, so once one stays, no outer level can be empty either.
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
