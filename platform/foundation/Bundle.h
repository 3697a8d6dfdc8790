#pragma once

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringTable.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace platform {

// A resource built into the program: its file name ("NAME.TYPE") and its bytes.
struct EmbeddedResource {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// The program's read-only resources: property lists, images and the string table,
// in one resource folder.
class Bundle {
public:
    // `resources` is the resource folder; the information list (Info.plist) and the
    // default string table (Localizable.strings) are read from it at once, the table
    // checked against `references` (named keys whose texts are formats, with their own
    // formats).
    explicit Bundle(std::filesystem::path resources, std::map<std::string, std::string> references = {});

    // The folder of `applicationName`'s resources: $<APPLICATION>_RESOURCES when set
    // (QUENBY_RESOURCES for "Quenby"), else "Resources" beside the running program,
    // else Contents/Resources when the program runs from the Contents/MacOS folder of
    // an application bundle, else share/<application> beside its folder. When none of
    // these is there and the program carries its resources (`embedded`), they are
    // written into <data home>/<application>/Resources where missing or different, and
    // that folder is used.
    static std::filesystem::path LocateResources(const std::string& applicationName,
                                                 std::span<const EmbeddedResource> embedded = {});

    // The variable that names the resource folder of `applicationName`.
    static std::string ResourcesVariable(const std::string& applicationName);

    // The full path of "NAME.TYPE" in the resource folder; nothing when there is no
    // such regular file.
    std::optional<std::filesystem::path> PathForResource(const std::string& name, const std::string& type) const;

    // The translation of a key of the default string table; a missing key shows itself.
    std::string LocalizedString(const std::string& key) const { return m_Strings.Lookup(key); }
    const StringTable& Strings() const { return m_Strings; }
    // A text of the bundle's information list (Info.plist: "CFBundleVersion", ...); empty
    // when it has none.
    std::string InfoString(const std::string& key) const;
    const std::filesystem::path& ResourceFolder() const { return m_Folder; }

private:
    std::filesystem::path m_Folder;
    StringTable m_Strings;
    plist::Dictionary m_Info;
};

} // namespace platform
