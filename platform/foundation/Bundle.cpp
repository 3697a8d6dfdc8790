/*
 * Finds the program's resource folder and reads the bundle's resources from it. LocateResources
 * tries an environment variable, then folders found from the running program's own path. Failing
 * those, it writes the built-in resources into the data home, rewriting only files whose bytes
 * differ. The constructor sets the string table's references before loading Localizable.strings,
 * then reads Info.plist. Both files are found through PathForResource, which admits only plain
 * names of regular files inside the folder.
 */
#include "platform/foundation/Bundle.h"

#include "LowCoreBase/base/AtomicFile.h"
#include "platform/foundation/FileManager.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace platform {

Bundle::Bundle(std::filesystem::path resources, std::map<std::string, std::string> references)
    : m_Folder(std::move(resources))
{
    // References go in before Load so that the table is checked against them as it is read.
    m_Strings.SetReferences(std::move(references));
    if (const auto strings = PathForResource("Localizable", "strings"))
        m_Strings.Load(*strings);
    // An Info.plist that is missing, unreadable or not a dictionary at its root leaves m_Info
    // empty, so InfoString answers "" for every key.
    if (const auto info = PathForResource("Info", "plist")) {
        auto read = plist::ReadFile(*info);
        if (read && read->AsDictionary())
            m_Info = std::move(*read->AsDictionary());
    }
}

std::string Bundle::InfoString(const std::string& key) const
{
    const plist::Value* value = m_Info.Find(key);
    return value && value->AsString() ? *value->AsString() : std::string();
}

namespace {

// Compares sizes first, so a file's bytes are read only when its length already matches the
// built-in copy.
bool HoldsExactly(const std::filesystem::path& path, const EmbeddedResource& resource)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) != resource.size || ec)
        return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(resource.size);
    return in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))
        && std::equal(bytes.begin(), bytes.end(), resource.data, resource.data + resource.size,
                      [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

void Unpack(const std::filesystem::path& folder, std::span<const EmbeddedResource> embedded)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const EmbeddedResource& resource : embedded) {
        const auto path = folder / resource.name;
        // Only files that are missing or differ are rewritten, so a start with an up-to-date
        // folder writes nothing.
        if (!HoldsExactly(path, resource))
            WriteFileAtomically(path.string(), resource.data, resource.size);
    }
}

} // namespace

std::string Bundle::ResourcesVariable(const std::string& applicationName)
{
    std::string name = applicationName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name + "_RESOURCES";
}

std::filesystem::path Bundle::LocateResources(const std::string& applicationName,
                                              std::span<const EmbeddedResource> embedded)
{
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv(ResourcesVariable(applicationName).c_str()); env && *env)
        return env;
    std::string lower = applicationName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path() / "Resources";
        if (std::filesystem::is_directory(beside, ec))
            return beside;
        // An application bundle: the program in Contents/MacOS, its resources in
        // Contents/Resources.
        const auto inBundle = exe.parent_path().parent_path() / "Resources";
        if (exe.parent_path().filename() == "MacOS" && std::filesystem::is_directory(inBundle, ec))
            return inBundle;
        const auto installed = exe.parent_path().parent_path() / "share" / lower;
        // With no built-in resources this path is returned even when the folder does not exist.
        if (std::filesystem::is_directory(installed, ec) || embedded.empty())
            return installed;
    } else if (embedded.empty()) {
        // The program's own path is unknown and nothing is built in, so the relative "Resources"
        // is taken against the working folder.
        return "Resources";
    }
    const auto data = DataHome();
    // Without a data home there is nowhere to unpack to, so the relative "Resources" is used
    // instead.
    if (!data)
        return "Resources";
    const auto unpacked = *data / lower / "Resources";
    Unpack(unpacked, embedded);
    return unpacked;
}

std::optional<std::filesystem::path> Bundle::PathForResource(const std::string& name, const std::string& type) const
{
    // A slash in the name or type could reach outside the resource folder, so such requests find
    // nothing.
    if (name.empty() || name.find('/') != std::string::npos || type.find('/') != std::string::npos)
        return std::nullopt;
    // For example ("Info", "plist") gives <folder>/Info.plist; an empty type looks up the bare
    // name.
    const auto path = m_Folder / (type.empty() ? name : name + "." + type);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    return path;
}

} // namespace platform
