/*
 * Keeps the converter's global settings as one in-memory dictionary mirrored to a single
 * user-defaults entry. initOptions must run first: it takes the stored entry when it is a
 * dictionary, and Defaults() otherwise, then registers the result. set changes only the copy in
 * memory until save writes it, together with the program's path, and synchronizes. flag and text
 * read that copy, and ClearLogFile empties the log file on its own.
 */
#include "converter/controllers/GlobalSettings.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace converter {

using platform::plist::Dictionary;
using platform::plist::Value;

Dictionary GlobalSettings::Defaults()
{
    // Without a home folder there is no log file: a shared folder would let others
    // place a file of their own there.
    const char* home = std::getenv("HOME");
    // Only an absolute HOME counts; an empty or relative one gives an empty log path, which the
    // log writer refuses.
    const bool homeKnown = home && *home == '/';
    Dictionary d;
    d.Set("swfName", Value(""));
    d.Set("openFLA", Value(true));
    d.Set("expertView", Value(true));
    d.Set("createLog", Value(false));
    d.Set("logFileName",
          Value(homeKnown ? (std::filesystem::path(home) / "tavro_conversion_log.txt").string() : std::string()));
    d.Set("curCategory", Value(0));
    return d;
}

void GlobalSettings::initOptions()
{
    const auto stored = m_Defaults.Get(kGlobalDefaultsKey);
    m_Data = stored && stored->AsDictionary() ? *stored->AsDictionary() : Defaults();
    m_Defaults.RegisterDefaults(m_Data);
}

bool GlobalSettings::save(const std::string& appPath, std::string* error)
{
    m_Defaults.Set("appPath", Value(appPath));
    m_Defaults.Set(kGlobalDefaultsKey, Value(m_Data));
    return m_Defaults.Synchronize(error);
}

bool GlobalSettings::ClearLogFile(const std::string& path)
{
    std::error_code ec;
    // symlink_status sees a dangling link as present, so the link itself is removed instead of
    // being followed.
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return true;
    if (!std::filesystem::remove(path, ec))
        return false;
    // Made anew only where nothing else has appeared meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool GlobalSettings::flag(const std::string& key) const
{
    const Value* v = m_Data.Find(key);
    return v && v->NumberValue().value_or(0) != 0;
}

std::string GlobalSettings::text(const std::string& key) const
{
    const Value* v = m_Data.Find(key);
    return v && v->AsString() ? *v->AsString() : std::string();
}

} // namespace converter
