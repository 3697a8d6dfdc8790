#pragma once

#include "platform/foundation/PropertyList.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// One application's stored settings: a dictionary kept in one property list under
// $XDG_CONFIG_HOME (or ~/.config). Registration defaults answer for keys that were
// never stored and are never written. Safe to use from several threads.
class UserDefaults {
public:
    // Reads the stored file of `applicationName` when there is one. A file that cannot be
    // read as settings is moved aside (FILE.damaged) and the defaults are used.
    explicit UserDefaults(const std::string& applicationName);
    // Works on the given file instead (tests, other homes).
    explicit UserDefaults(std::filesystem::path file);

    // $XDG_CONFIG_HOME/quenby/Quenby.plist for "Quenby"; empty when there is no home for
    // settings.
    static std::filesystem::path FileFor(const std::string& applicationName);

    void RegisterDefaults(const plist::Dictionary& defaults);

    // A copy of the stored value, or of the registered default; nothing when neither.
    std::optional<plist::Value> Get(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    void Set(const std::string& key, plist::Value value);
    void Remove(const std::string& key);

    // Writes the stored values to the file; false when that failed, with the reason in
    // `error` (the file or folder and the system's words, or the text the file cannot
    // hold). Values that this object wrote last time already are not written again.
    // While writes are held it writes nothing and answers true: the values wait for the
    // first Synchronize after the hold is let go.
    bool Synchronize(std::string* error = nullptr);
    // A run of many jobs holds the writes, so that the settings each job changes (its
    // input and output, the choices it was started with) are written once, at the end
    // of the run, and not at every step of every job.
    void HoldWrites();
    void ReleaseWrites();

    const std::filesystem::path& File() const { return m_File; }
    // Why the stored file could not be read at start, when it could not.
    const std::string& LoadError() const { return m_LoadError; }
    // Where the unreadable file was moved; empty when it was not.
    const std::filesystem::path& MovedAside() const { return m_MovedAside; }

private:
    std::filesystem::path m_File;
    mutable std::mutex m_Mutex;
    plist::Dictionary m_Values;
    plist::Dictionary m_Registered;
    // The values of the last successful write; nothing before the first.
    std::optional<plist::Dictionary> m_Written;
    std::mutex m_WriteMutex;
    int m_Holds = 0;
    std::string m_LoadError;
    std::filesystem::path m_MovedAside;
};

} // namespace platform
