#pragma once

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringTable.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The start-up stub that stands as an application bundle's executable: it checks the
// system version the bundle declares it needs and then starts the bundle's real
// executable in its place.
namespace launcher {

inline constexpr const char* kDefaultMinimumVersion = "10.3.9";
inline constexpr const char* kRealExecutableFormat = "%@.real";
inline constexpr const char* kSoftwareUpdatePath = "/System/Library/CoreServices/Software Update.app";

// Splits dotted text into its first three numbers (missing ones are 0; each part is
// read as a leading integer, so "4b" is 4 and "x" is 0). Each result is written only
// through a non-null pointer; the answer is the third number.
int GetVersionComponentsFromString(int* major, int* minor, int* patch, const std::string& text);

struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;
};
Version ParseVersion(const std::string& text);
// Compared by major, then minor, then patch number.
bool AtLeast(const Version& current, const Version& minimum);

// An application bundle: a folder with Contents/Info.plist, the executables in
// Contents/MacOS and the resources in Contents/Resources.
class AppBundle {
public:
    // The bundle whose executable is `executable` (a file in Contents/MacOS); one with
    // no information when the file is not in such a folder.
    static AppBundle OfExecutable(const std::filesystem::path& executable);
    // The bundle whose Contents folder is `contents`.
    explicit AppBundle(std::filesystem::path contents);
    AppBundle() = default;

    const std::filesystem::path& Contents() const { return m_Contents; }
    // The information dictionary (empty when the file is missing or damaged).
    const platform::plist::Dictionary& Info() const { return m_Info; }
    // Why the information could not be read; empty when it could.
    const std::string& InfoProblem() const { return m_InfoProblem; }

    // A text of the information dictionary; nothing when it is absent or not a text.
    std::optional<std::string> InfoString(const std::string& key) const;
    // The translation of `key` in the bundle's "InfoPlist" table; when the table does
    // not translate it, the key's text in the information dictionary.
    std::optional<std::string> LocalizedInfoStringForKey(const std::string& key) const;
    // The executable `name` beside the bundle's own, when there is such a program.
    std::optional<std::filesystem::path> PathForAuxiliaryExecutable(const std::string& name) const;

private:
    std::filesystem::path m_Contents;
    platform::plist::Dictionary m_Info;
    std::string m_InfoProblem;
    platform::StringTable m_InfoStrings;
};

// What the launcher does for a bundle on a system of a given version.
struct Decision {
    enum class Kind {
        NotInBundle,  // the bundle names no executable
        Start,        // start the real executable
        Refuse,       // show the alert below
    };
    Kind kind = Kind::NotInBundle;
    std::string executable;   // "CFBundleExecutable"
    std::string minimum;      // as declared, or the default
    // Refusing: only the third version number is behind.
    bool sameMinor = false;
    // The alert of a refusal.
    std::string panelTitle;
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;   // the first is the default
};

// `systemVersion` is the running system's version as text; empty when unknown, which
// fails the test.
Decision Decide(const AppBundle& bundle, const std::string& systemVersion);

// The argument vector of the real executable: the launcher's own arguments with the
// first replaced by `program`.
std::vector<std::string> RealArguments(const std::filesystem::path& program, int argc, const char* const* argv);

} // namespace launcher
