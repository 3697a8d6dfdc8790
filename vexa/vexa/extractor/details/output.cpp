#include "extractor/details/output.h"

#include "base/FileNames.h"

#include <cstring>
#include <stdexcept>

namespace vexa::extractor::details {

std::string refusal_reason(const FileFailure& failure)
{
    const std::string system = std::strerror(failure.code);
    return failure.reason.ends_with(": " + system) ? system : failure.reason;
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

void output::make_folder(const std::string& folder) const
{
    const OutputPath path = full(folder);
    // The output folder is the user's: made as named, following its links.
    std::error_code failed;
    std::filesystem::create_directories(m_root, failed);
    if (failed)
        throw output_error("Cannot create folder \"" + path.Full().string() + "\": " + failed.message() + ".");
    FileFailure refused;
    if (!MakeFolders(path, &refused))
        throw output_error("Cannot create folder \"" + path.Full().string() + "\": " + refusal_reason(refused) + ".");
}

OutputPath output::full(const std::string& relative) const
{
    if (!IsInsideFolder(m_root, m_root / relative))
        throw std::runtime_error("an output path would leave the output folder: " + relative);
    return {m_root, relative};
}

} // namespace vexa::extractor::details
