#include "extractor/details/output.h"

#include "base/FileNames.h"

#include <stdexcept>

namespace vexa::extractor::details {

std::string output::unique_stem(const std::string& folder, const std::string& stem)
{
    const std::string safe = SanitizeFileName(stem, max_stem);
    std::set<std::string>& given = m_given[folder];
    std::string candidate = safe;
    for (unsigned n = 2; !given.insert(candidate).second; ++n)
        candidate = safe + " (" + std::to_string(n) + ")";
    return candidate;
}

std::filesystem::path output::make_folder(const std::string& folder) const
{
    std::filesystem::path path = full(folder);
    std::error_code failed;
    std::filesystem::create_directories(path, failed);
    if (failed)
        throw folder_error("Cannot create folder \"" + path.string() + "\": " + failed.message() + ".");
    return path;
}

std::filesystem::path output::full(const std::string& relative) const
{
    std::filesystem::path path = m_root / relative;
    if (!IsInsideFolder(m_root, path))
        throw std::runtime_error("an output path would leave the output folder: " + relative);
    return path;
}

} // namespace vexa::extractor::details
