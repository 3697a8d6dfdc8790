/*
 * Keeps an application's settings as a property-list dictionary in a per-user file, with
 * registered fallback values behind it. The constructor reads the file once. Get looks in the
 * stored values before the registered ones, and Set and Remove change only the stored values.
 * Synchronize writes the stored values back. One mutex guards both dictionaries, so these calls
 * may come from several threads.
 */
#include "foundation/UserDefaults.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

std::filesystem::path ConfigHome()
{
    // Relative values are to be ignored, as the base-directory rules say.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config";
    // With neither variable usable, settings go to the temporary directory instead of failing.
    return std::filesystem::temp_directory_path();
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

std::filesystem::path UserDefaults::FileFor(const std::string& applicationName)
{
    // E.g. "Quenby" gives <config>/quenby/Quenby.plist: the folder name is lower-cased, but the
    // file keeps the given case.
    return ConfigHome() / Lower(applicationName) / (applicationName + ".plist");
}

UserDefaults::UserDefaults(const std::string& applicationName) : UserDefaults(FileFor(applicationName)) {}

UserDefaults::UserDefaults(std::filesystem::path file) : m_File(std::move(file))
{
    std::error_code ec;
    // A missing file is treated as a first run, so no load error is recorded.
    if (!std::filesystem::exists(m_File, ec))
        return;
    std::string error;
    auto stored = plist::ReadFile(m_File, &error);
    // A readable file whose root is not a dictionary keeps no values and records the reason in
    // m_LoadError.
    if (stored && stored->AsDictionary())
        m_Values = std::move(*stored->AsDictionary());
    else
        m_LoadError = stored ? "the stored settings are not a dictionary" : error;
}

void UserDefaults::RegisterDefaults(const plist::Dictionary& defaults)
{
    const std::lock_guard lock(m_Mutex);
    for (const auto& [key, value] : defaults)
        m_Registered.Set(key, value);
}

std::optional<plist::Value> UserDefaults::Get(const std::string& key) const
{
    const std::lock_guard lock(m_Mutex);
    if (const plist::Value* v = m_Values.Find(key))
        return *v;
    if (const plist::Value* v = m_Registered.Find(key))
        return *v;
    return std::nullopt;
}

std::string UserDefaults::GetString(const std::string& key) const
{
    const auto v = Get(key);
    return v && v->AsString() ? *v->AsString() : std::string();
}

void UserDefaults::Set(const std::string& key, plist::Value value)
{
    const std::lock_guard lock(m_Mutex);
    m_Values.Set(key, std::move(value));
}

void UserDefaults::Remove(const std::string& key)
{
    const std::lock_guard lock(m_Mutex);
    m_Values.Remove(key);
}

bool UserDefaults::Synchronize()
{
    // Only the stored values are copied, so registered defaults never reach the file. The copy is
    // taken under the lock and the file is written outside it, so a Set made during the write goes
    // out with the next Synchronize.
    plist::Dictionary copy;
    {
        const std::lock_guard lock(m_Mutex);
        copy = m_Values;
    }
    std::error_code ec;
    // An error creating the folder is ignored here; any failure then shows in WriteFile's result.
    std::filesystem::create_directories(m_File.parent_path(), ec);
    return plist::WriteFile(m_File, plist::Value(std::move(copy)));
}

} // namespace platform
