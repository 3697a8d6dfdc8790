#pragma once

#include "app/gui/program/GuiProgram.h"
#include "app/tests/ApplicationTestSupport.h"
#include "gui/tests/ScriptedChoosers.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A menu item's title, without the key a menu shows after it.
inline std::string MenuTitle(const QAction* item)
{
    return item->text().section('\t', 0, 0).toStdString();
}

// The window program over the shipped resources, with its settings, data and home in
// a temporary folder, alerts and choosers answered from scripts, and what it would open
// on the desktop recorded.
struct GuiFixture {
    explicit GuiFixture(bool animate = false, app::ConvertEngine convert = nullptr, app::ExtractEngine extract = nullptr)
    {
        setup.resources = testing_support::SourceDir() / "app/Resources";
        setup.defaultsFile = dir / "config/Quenby.plist";
        setup.alerts = &alerts;
        setup.choosers = &choosers;
        setup.convert = std::move(convert);
        setup.extract = std::move(extract);
        setup.animate = animate;
        setup.openUrl = [this](const QString& url) {
            urls.push_back(url.toStdString());
            return true;
        };
        setup.openDocument = [this](const std::string& path) {
            documents.push_back(path);
            return true;
        };
    }

    // Made and launched, the first-run offer answered with its first button.
    gui::GuiProgram& Launched()
    {
        alerts.answers.push_back(0);
        program = std::make_unique<gui::GuiProgram>(setup);
        EXPECT_TRUE(program->launch());
        alerts.answers.clear();
        alerts.requests.clear();
        return *program;
    }

    app::QuenbyController& App() { return program->application(); }
    gui::QuenbyWindow& Window() { return program->window(); }
    template <class W>
    W& Shown()
    {
        auto* shown = dynamic_cast<W*>(Window().shownPanel());
        EXPECT_NE(shown, nullptr);
        return *shown;
    }
    // Runs the event loop until `done` answers true.
    void RunUntil(const std::function<bool()>& done) { program->main().RunUntil(done); }
    // Runs the event loop until `done` answers true or a bound no working window
    // reaches has passed; answers `done`.
    bool WaitFor(const std::function<bool()>& done, int seconds = 60)
    {
        QDeadlineTimer bound(std::chrono::seconds{seconds});
        program->main().RunUntil([&] { return done() || bound.hasExpired(); });
        return done();
    }
    // Runs the event loop for a while.
    static void Spin(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    testing_support::TempDir dir;
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    ScopedEnv state{"XDG_STATE_HOME", (dir / "state").string()};
    ScopedEnv home{"HOME", (dir / "home").string()};
    ScriptedAlerts alerts;
    ScriptedChoosers choosers;
    std::vector<std::string> urls;
    std::vector<std::string> documents;
    gui::GuiSetup setup;
    std::unique_ptr<gui::GuiProgram> program;
};
