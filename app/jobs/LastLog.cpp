#include "app/jobs/LastLog.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

namespace app {

using platform::plist::Value;

std::filesystem::path LastLogFile()
{
    const auto state = platform::StateHome();
    return state ? *state / "quenby" / "LastLog.plist" : std::filesystem::path();
}

bool KeepLastLog(SavedLog log, std::string* why)
{
    const auto file = LastLogFile();
    if (file.empty() || log.lines.empty())
        return true;
    // An extraction's log can hold a line per frame: the lines move into the list rather
    // than being copied, so that they are held once while the file is written.
    platform::plist::Array lines;
    lines.reserve(log.lines.size());
    for (std::string& line : log.lines)
        lines.emplace_back(std::move(line));
    log.lines = {};
    platform::plist::Dictionary kept;
    kept.Set("Panel", Value(log.panelID));
    kept.Set("Input", Value(log.input));
    kept.Set("Output", Value(log.output));
    kept.Set("Lines", Value(std::move(lines)));
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (platform::plist::WriteFile(file, Value(std::move(kept)), why))
        return true;
    // The file is replaced only once the new one is whole, so the log kept before is
    // still there: it goes, or `quenby log save` would save an earlier job's log as the
    // last one's.
    std::filesystem::remove(file, ec);
    return false;
}

std::optional<SavedLog> KeptLastLog()
{
    const auto file = LastLogFile();
    const auto kept = file.empty() ? std::nullopt : platform::plist::ReadFile(file);
    const auto* d = kept ? kept->AsDictionary() : nullptr;
    if (d == nullptr)
        return std::nullopt;
    SavedLog log;
    const auto text = [d](const char* key) {
        const auto* v = d->Find(key);
        return v && v->AsString() ? *v->AsString() : std::string();
    };
    const auto* panel = d->Find("Panel");
    log.panelID = panel && panel->NumberValue() ? static_cast<int>(*panel->NumberValue()) : kConvertPanel;
    log.input = text("Input");
    log.output = text("Output");
    if (const auto* lines = d->Find("Lines"); lines && lines->AsArray())
        for (const auto& line : *lines->AsArray())
            if (line.AsString())
                log.lines.push_back(*line.AsString());
    if (log.lines.empty())
        return std::nullopt;
    return log;
}

} // namespace app
