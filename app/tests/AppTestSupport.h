#pragma once

#include "app/jobs/JobController.h"
#include "app/jobs/NamedFormats.h"
#include "appbase/shared/AppServices.h"
#include "platform/desktop/Alerts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/threads/MainThread.h"

#include "testing/helpers/ScriptedAlerts.h"
#include "testing/helpers/TestSupport.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using testing_support::ScriptedAlerts;

// A panel that remembers what it was told.
class RecordingView : public app::PanelView {
public:
    void setActionTitle(const std::string& title, const std::string&) override { titles.push_back(title); }
    void setActionEnabled(bool enabled) override { actionEnabled.push_back(enabled); }
    void setProgressValue(double value) override { progress.push_back(value); }
    void requestAttention(bool critical) override { attention.push_back(critical); }
    void terminate() override { terminated = true; }
    void showPaths(const app::PathField& input, const app::PathField& output) override
    {
        paths.emplace_back(input, output);
    }
    std::vector<std::string> titles;
    std::vector<bool> actionEnabled;
    std::vector<std::pair<app::PathField, app::PathField>> paths;
    std::vector<double> progress;
    std::vector<bool> attention;
    bool terminated = false;
};

// Services over the shipped resources (or another folder), defaults in a temporary file.
struct TestServices {
    explicit TestServices(const std::filesystem::path& resources = testing_support::SourceDir() / "app/Resources")
        : bundle(resources, app::NamedFormats()), defaults(dir / "defaults.plist")
    {
    }
    app::AppServices Services()
    {
        return {bundle, defaults, main, alerts, [this](const std::string& path) {
                    opened.push_back(path);
                    return true;
                }};
    }
    testing_support::TempDir dir;
    platform::MainQueue main;
    platform::Bundle bundle;
    platform::UserDefaults defaults;
    ScriptedAlerts alerts;
    std::vector<std::string> opened;
};

// Starts the controller's job on `input` (the output already stored) and runs the main thread
// until its completion has run; `whileRunning` acts while the job works.
inline void RunJob(TestServices& services, app::JobController& controller, const std::string& input,
                   const std::function<void()>& whileRunning)
{
    services.defaults.Set("InputFile", platform::plist::Value(input));
    controller.mainAction();
    if (whileRunning)
        whileRunning();
    services.main.RunUntil([&] { return !controller.jobActive(); });
}

// Runs the main thread until the engine sets `flag`, or until the job has ended without
// it: a movie that does not load never reaches the engine, and the test fails rather than
// waits. Answers the flag.
inline bool RunUntilTheEngineSets(TestServices& services, const app::JobController& controller,
                                  const std::atomic<bool>& flag)
{
    services.main.RunUntil([&] { return flag.load() || !controller.jobActive(); });
    return flag.load();
}

// The lines a panel shows in its log.
inline std::vector<std::string> ShownLines(const app::JobController& controller)
{
    std::vector<std::string> lines;
    for (const auto& l : controller.log().Local())
        lines.push_back(l.text);
    return lines;
}
