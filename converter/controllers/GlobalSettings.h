#pragma once

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <string>

namespace converter {

// Where the global settings are kept in the user defaults.
inline constexpr const char* kGlobalDefaultsKey = "TAVRO Global Parameters";

// The converter's global settings: the last input and output, whether a finished
// document is opened, whether each run's log is appended to the log file and where
// that file is, the expert view and the category shown.
class GlobalSettings {
public:
    explicit GlobalSettings(platform::UserDefaults& defaults) : m_Defaults(defaults) {}

    // The stored settings, or the defaults when none are stored; registered as
    // registration defaults.
    void initOptions();
    // Stores them (with the program's path under "appPath") and writes the defaults;
    // false (and why) when they could not be written.
    bool save(const std::string& appPath, std::string* error = nullptr);

    // The defaults: "swfName" "", "openFLA" yes, "expertView" yes, "createLog" no,
    // "logFileName" the home folder's tavro_conversion_log.txt (none without a home
    // folder), "curCategory" 0.
    static platform::plist::Dictionary Defaults();

    // Empties the log file: a file at the path is replaced by an empty one; nothing is
    // made where there is none. False when the file could not be replaced.
    static bool ClearLogFile(const std::string& path);

    // A missing or unusable value reads as no, the empty text or 0.
    bool flag(const std::string& key) const;
    std::string text(const std::string& key) const;
    void set(const std::string& key, platform::plist::Value value) { m_Data.Set(key, std::move(value)); }
    const platform::plist::Dictionary& data() const { return m_Data; }

private:
    platform::UserDefaults& m_Defaults;
    platform::plist::Dictionary m_Data;
};

} // namespace converter
