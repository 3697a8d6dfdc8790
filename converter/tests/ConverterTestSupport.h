#pragma once

#include "appbase/shared/AppServices.h"
#include "converter/classes/NamedFormats.h"
#include "converter/controllers/MainWindowDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/threads/MainThread.h"

#include "testing/helpers/ScriptedAlerts.h"
#include "testing/helpers/TestSupport.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The converter's shipped resources.
inline std::filesystem::path TavroResources()
{
    return testing_support::SourceDir() / "converter/Resources";
}

// A main window that remembers what it was shown.
class RecordingWindow : public converter::MainWindowView {
public:
    std::string swfName() const override { return swf; }
    std::string flaName() const override { return fla; }
    void setSwfName(const std::string& path) override { swf = path; }
    void setFlaName(const std::string& path) override { fla = path; }
    void setControlsEnabled(bool enabled) override { controls.push_back(enabled); }
    void setButtonImage(const std::string& name) override { images.push_back(name); }
    void startButtonAnimation() override { animating = true; }
    void stopButtonAnimation() override { animating = false; }
    void restIcon() override { ++rested; }
    void terminate() override { terminated = true; }
    converter::LogTableDataSource& dataSource() override { return log; }
    void reloadData() override { ++reloads; }
    void reloadDataThrough(std::size_t rows) override
    {
        ++reloads;
        shown.push_back("rows " + std::to_string(rows));
    }
    void scrollRowToVisible(std::size_t row) override { scrolledTo.push_back(row); }
    void setNumberValue(double value) override
    {
        progress.push_back(value);
        shown.push_back("progress " + std::to_string(static_cast<int>(value)));
    }

    // The shown lines' texts.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> texts;
        for (const auto& line : log.logArray().Local())
            texts.push_back(line.text);
        return texts;
    }

    std::string swf, fla;
    std::vector<bool> controls;
    std::vector<std::string> images;
    std::vector<double> progress;
    std::vector<std::size_t> scrolledTo;
    // How far the rows were shown, and the progress, in the order they came.
    std::vector<std::string> shown;
    converter::LogTableDataSource log;
    bool animating = false;
    bool terminated = false;
    int rested = 0;
    int reloads = 0;
};

// The services of a test over the converter's resources (or another folder), its
// defaults in a temporary file; documents "opened" are remembered.
struct TavroServices {
    // Writes a resource folder into the test's folder and answers where it is.
    using ResourceMaker = std::function<std::filesystem::path(const std::filesystem::path& folder)>;

    explicit TavroServices(const ResourceMaker& make = {})
        : bundle(make ? make(dir.Path()) : TavroResources(), converter::NamedFormats()),
          defaults(dir / "defaults.plist")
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
    testing_support::ScriptedAlerts alerts;
    std::vector<std::string> opened;
};
