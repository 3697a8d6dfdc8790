#pragma once

#include "app/gui/program/GuiProgram.h"
#include "app/tests/ApplicationTestSupport.h"
#include "gui/tests/ScriptedChoosers.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>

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
    // Ctrl+Alt and a panel key, typed wherever the focus is (into the window when nothing
    // has it). Answers true once the key has ended (its button's click has run, or it was
    // refused) exactly once and the turn or slide it may have started is over; false, with
    // the reason, when that does not come within a bound no working window reaches.
    [[nodiscard]] bool PressPanelKey(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &Window();
        const int before = Window().panelKeysEnded();
        QTest::keyClick(target, key, Qt::ControlModifier | Qt::AltModifier);
        const bool ended = WaitFor([&] { return Window().panelKeysEnded() != before && !App().flipLock().isLocked(); });
        const int endings = Window().panelKeysEnded() - before;
        if (ended && endings == 1)
            return true;
        ADD_FAILURE() << "key " << key << " ended " << endings << " times"
                      << (App().flipLock().isLocked() ? ", and the flip lock is still held" : "");
        return false;
    }
    // Runs what the event loop holds ready (posted events, deferred calls, the windows'
    // events) until a pass finds nothing left to do; false when that does not come within
    // a bound.
    static bool Settle(int seconds = 60)
    {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        const QDeadlineTimer bound(std::chrono::seconds{seconds});
        while (dispatcher->processEvents(QEventLoop::AllEvents))
            if (bound.hasExpired())
                return false;
        return true;
    }

    // `quenby log save FILE`, run beside the window with its folders (and settings of its own).
    testing_support::CommandResult LogSave(const std::filesystem::path& file) const
    {
        return testing_support::RunCommand({"env", "XDG_CONFIG_HOME=" + (dir / "console-config").string(),
                                            std::string(QUENBY_BINARY_DIR) + "/app/quenby", "log", "save",
                                            file.string()});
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
