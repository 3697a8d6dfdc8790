#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/FileManager.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {

// Damaged settings files kept beside the settings, at most.
constexpr int kMaxDamagedCopies = 20;

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Leaves out what the file could not hold again (a hand-edited control character), as
// if it were not there: kept, it would keep every later write from storing anything.
// The entries of a dictionary are judged one by one, so that one such option does not
// take the others with it; any other value goes whole. The reading bounds the depth.
void DropUncarried(plist::Dictionary& values)
{
    std::vector<std::string> keys;
    for (const auto& entry : values)
        keys.push_back(entry.first);
    for (const std::string& key : keys) {
        plist::Value& value = *values.Find(key);
        const bool keyCarried = !plist::UncarriedCharacter(key);
        if (keyCarried && value.AsDictionary() != nullptr)
            DropUncarried(*value.AsDictionary());
        else if (!keyCarried || plist::FindUncarriedText(value))
            values.Remove(key);
    }
}

} // namespace

std::filesystem::path UserDefaults::FileFor(const std::string& applicationName)
{
    // Without a home for settings there is no file: nothing is stored (start-up refuses
    // to run there in the first place).
    const auto home = ConfigHome();
    if (!home)
        return {};
    return *home / Lower(applicationName) / (applicationName + ".plist");
}

UserDefaults::UserDefaults(const std::string& applicationName) : UserDefaults(FileFor(applicationName)) {}

UserDefaults::UserDefaults(std::filesystem::path file) : m_File(std::move(file))
{
    std::error_code ec;
    if (m_File.empty() || !std::filesystem::exists(std::filesystem::symlink_status(m_File, ec)))
        return;
    std::string error;
    auto stored = plist::ReadFile(m_File, &error);
    if (stored && stored->AsDictionary()) {
        m_Values = std::move(*stored->AsDictionary());
        DropUncarried(m_Values);
        return;
    }
    m_LoadError = stored ? "the stored settings are not a dictionary" : error;
    // Kept for the user to look at: the next write would otherwise replace it.
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        auto aside = m_File;
        aside += n == 1 ? ".damaged" : ".damaged." + std::to_string(n);
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec)))
            continue;
        std::filesystem::rename(m_File, aside, ec);
        if (!ec)
            m_MovedAside = aside;
        break;
    }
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

bool UserDefaults::Synchronize(std::string* error)
{
    plist::Dictionary copy;
    {
        const std::lock_guard lock(m_Mutex);
        copy = m_Values;
    }
    if (m_File.empty()) {
        if (error)
            *error = "there is no home folder for the settings (HOME, or XDG_CONFIG_HOME, is not set)";
        return false;
    }
    // A job synchronizes at each step; most steps change nothing that is stored.
    const std::lock_guard lock(m_WriteMutex);
    if (m_Holds > 0 || m_Written == copy)
        return true;
    std::error_code ec;
    const std::filesystem::path folder = m_File.parent_path();
    if (!std::filesystem::create_directories(folder, ec) && ec) {
        if (error)
            *error = "the folder \"" + folder.string() + "\" cannot be made: " + ec.message();
        return false;
    }
    if (!plist::WriteFile(m_File, plist::Value(copy), error))
        return false;
    m_Written = std::move(copy);
    return true;
}

void UserDefaults::HoldWrites()
{
    const std::lock_guard lock(m_WriteMutex);
    ++m_Holds;
}

void UserDefaults::ReleaseWrites()
{
    const std::lock_guard lock(m_WriteMutex);
    if (m_Holds > 0)
        --m_Holds;
}

} // namespace platform
