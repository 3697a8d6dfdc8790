/*
 * Finds an application's resource folder and resolves named files inside it, loading the localized
 * strings table when a Bundle is built. LocateResources picks the folder from an environment
 * override, from a Resources folder beside the running executable, or from share/<lowercased name>
 * one level above the executable's folder. PathForResource joins a name and type under that folder
 * and answers only for existing regular files.
 */
#include "foundation/Bundle.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

Bundle::Bundle(std::filesystem::path resources, std::map<std::string, std::string> references)
    : m_Folder(std::move(resources))
{
    m_Strings.SetReferences(std::move(references));
    // A missing Localizable.strings is skipped, so a bundle without one still constructs.
    if (const auto strings = PathForResource("Localizable", "strings"))
        m_Strings.Load(*strings);
}

std::filesystem::path Bundle::LocateResources(const std::string& applicationName)
{
    // A set, non-empty QUENBY_RESOURCES wins without any check; an empty value counts as unset.
    if (const char* env = std::getenv("QUENBY_RESOURCES"); env && *env)
        return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When /proc/self/exe cannot be read, the result is a relative Resources, taken against the
    // working directory.
    if (ec)
        return "Resources";
    const auto beside = exe.parent_path() / "Resources";
    if (std::filesystem::is_directory(beside, ec))
        return beside;
    // E.g. /opt/Foo/bin/foo named "Foo" with no bin/Resources folder gives /opt/Foo/share/foo.
    std::string lower = applicationName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return exe.parent_path().parent_path() / "share" / lower;
}

std::optional<std::filesystem::path> Bundle::PathForResource(const std::string& name, const std::string& type) const
{
    // Rejects an empty name and any slash in the name or type, so only entries directly in the
    // folder are looked up.
    if (name.empty() || name.find('/') != std::string::npos || type.find('/') != std::string::npos)
        return std::nullopt;
    // An empty type makes the name the whole file name: ("icon", "png") gives icon.png, while
    // ("README", "") gives README.
    const auto path = m_Folder / (type.empty() ? name : name + "." + type);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    return path;
}

} // namespace platform
