/*
 * Decides whether a macOS application bundle may start on the running system version. AppBundle
 * finds the Contents folder from the executable's path and reads Info.plist and InfoPlist.strings
 * from it. Decide takes the executable name and the minimum version from the Info dictionary and
 * compares that minimum with the system version; both are parsed by ParseVersion. It fills a
 * Decision either to start or to refuse, with panel texts and buttons. RealArguments rebuilds the
 * argument list around the program path.
 */
#include "launcher/Launcher.h"

#include <cctype>
#include <climits>
#include <unistd.h>

namespace launcher {

using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

// The leading integer of a text (blanks, a sign, digits), as 0 when there is none;
// values too large for an int are held at its limits.
int LeadingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping just above INT_MAX keeps the long long from overflowing on long digit runs.
        // INT_MAX+1 then gives INT_MIN for a negative text and INT_MAX otherwise: "-2147483648"
        // gives INT_MIN, and "99999999999" gives INT_MAX.
        if (value > INT_MAX) {
            value = static_cast<long long>(INT_MAX) + 1;
            break;
        }
    }
    if (negative)
        return value > INT_MAX ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// An empty text gives one empty part, "a..b" gives "a", "" and "b", and a trailing dot gives a
// trailing empty part.
std::vector<std::string> SplitAtDots(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

} // namespace

int GetVersionComponentsFromString(int* major, int* minor, int* patch, const std::string& text)
{
    // Missing parts count as 0, and letters after the digits are dropped: "10.5" gives 10, 5, 0
    // and "10.5.8x" gives 10, 5, 8. Null pointers are skipped, and the patch is the result.
    const std::vector<std::string> parts = SplitAtDots(text);
    const int values[3] = {
        parts.empty() ? 0 : LeadingInteger(parts[0]),
        parts.size() >= 2 ? LeadingInteger(parts[1]) : 0,
        parts.size() >= 3 ? LeadingInteger(parts[2]) : 0,
    };
    if (major)
        *major = values[0];
    if (minor)
        *minor = values[1];
    if (patch)
        *patch = values[2];
    return values[2];
}

Version ParseVersion(const std::string& text)
{
    Version v;
    GetVersionComponentsFromString(&v.major, &v.minor, &v.patch, text);
    return v;
}

bool AtLeast(const Version& current, const Version& minimum)
{
    // Compares major, then minor, then patch, and equal versions pass: 10.4.11 against a minimum
    // of 10.5 fails at the minor.
    if (current.major != minimum.major)
        return current.major > minimum.major;
    if (current.minor != minimum.minor)
        return current.minor > minimum.minor;
    return current.patch >= minimum.patch;
}

AppBundle AppBundle::OfExecutable(const std::filesystem::path& executable)
{
    const std::filesystem::path folder = executable.parent_path();
    // Only an executable in a folder named MacOS yields a bundle, rooted at that folder's parent,
    // as X.app/Contents for X.app/Contents/MacOS/X; otherwise a default AppBundle.
    if (folder.filename() != "MacOS")
        return AppBundle();
    return AppBundle(folder.parent_path());
}

AppBundle::AppBundle(std::filesystem::path contents) : m_Contents(std::move(contents))
{
    const std::filesystem::path infoFile = m_Contents / "Info.plist";
    std::string error;
    const auto root = platform::plist::ReadFile(infoFile, &error);
    // When the plist is unreadable or not a dictionary, m_Info stays empty and m_InfoProblem holds
    // the reason.
    if (!root)
        m_InfoProblem = infoFile.string() + ": " + error;
    else if (!root->AsDictionary())
        m_InfoProblem = infoFile.string() + ": the file does not hold a dictionary";
    else
        m_Info = *root->AsDictionary();
    // The error_code form of is_regular_file reports a failure without throwing; a strings file
    // that is not there is skipped.
    std::error_code ec;
    const std::filesystem::path strings = m_Contents / "Resources" / "InfoPlist.strings";
    if (std::filesystem::is_regular_file(strings, ec))
        m_InfoStrings.Load(strings);
}

std::optional<std::string> AppBundle::InfoString(const std::string& key) const
{
    const Value* v = m_Info.Find(key);
    // A value that is present but not a string counts as absent.
    return v && v->AsString() ? std::optional<std::string>(*v->AsString()) : std::nullopt;
}

std::optional<std::string> AppBundle::LocalizedInfoStringForKey(const std::string& key) const
{
    const std::string translated = m_InfoStrings.Lookup(key);
    // A lookup equal to the key counts as no translation, and the Info.plist value is used.
    if (translated != key)
        return translated;
    return InfoString(key);
}

std::optional<std::filesystem::path> AppBundle::PathForAuxiliaryExecutable(const std::string& name) const
{
    // A name that leaves the folder is no executable of this bundle.
    if (m_Contents.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::nullopt;
    const std::filesystem::path path = m_Contents / "MacOS" / name;
    std::error_code ec;
    // Only a regular file the process may execute counts.
    if (!std::filesystem::is_regular_file(path, ec) || access(path.c_str(), X_OK) != 0)
        return std::nullopt;
    return path;
}

Decision Decide(const AppBundle& bundle, const std::string& systemVersion)
{
    Decision d;
    const auto executable = bundle.InfoString("CFBundleExecutable");
    if (!executable)
        return d;
    d.executable = *executable;

    const Value* environment = bundle.Info().Find("LSEnvironment");
    const Dictionary* env = environment ? environment->AsDictionary() : nullptr;
    const Value* declared = env ? env->Find("MinimumSystemVersion") : nullptr;
    // A missing, non-string or empty MinimumSystemVersion falls back to kDefaultMinimumVersion.
    d.minimum = declared && declared->AsString() && !declared->AsString()->empty() ? *declared->AsString()
                                                                                  : kDefaultMinimumVersion;
    const Version minimum = ParseVersion(d.minimum);

    bool passes = false;
    // An empty system version never passes, so the launch is refused.
    if (!systemVersion.empty()) {
        const Version current = ParseVersion(systemVersion);
        // sameMinor marks a system that lacks only a patch release, as 10.5.2 against a minimum of
        // 10.5.4. It decides whether Software Update is offered, and it is cleared when the launch
        // goes ahead.
        d.sameMinor = current.major == minimum.major && current.minor == minimum.minor;
        passes = AtLeast(current, minimum);
    }
    if (passes) {
        d.kind = Decision::Kind::Start;
        d.sameMinor = false;
        return d;
    }

    d.kind = Decision::Kind::Refuse;
    // The display name comes first, then the bundle name, each translated when possible. With
    // neither, the title stays empty and the message says "This application".
    auto name = bundle.LocalizedInfoStringForKey("CFBundleDisplayName");
    if (!name)
        name = bundle.LocalizedInfoStringForKey("CFBundleName");
    d.panelTitle = name ? *name : std::string();
    using platform::FormatText;
    d.message = FormatText("%@ requires Mac OS X %@ or later",
                           {d.panelTitle.empty() ? std::string("This application") : d.panelTitle, d.minimum});
    if (d.sameMinor) {
        d.informative = FormatText("Please use Software Update to upgrade to Mac OS X %@ or later.\n", {d.minimum});
        d.buttons = {"Open Software Update", "Quit"};
    } else {
        d.informative = FormatText("Please install Mac OS X %@ or later.\n", {d.minimum});
        d.buttons = {"Quit"};
    }
    return d;
}

std::vector<std::string> RealArguments(const std::filesystem::path& program, int argc, const char* const* argv)
{
    std::vector<std::string> args;
    args.push_back(program.string());
    // argv[0] gives way to the program path; the other arguments are copied as they are.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

} // namespace launcher
