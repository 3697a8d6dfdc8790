#pragma once

#include "app/tests/ApplicationTestSupport.h"
#include "app/gui/program/GuiProgram.h"
#include "gui/windows/Choosers.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Choosers answered from a script: each question takes the next answer (nothing:
// cancelled); what was asked is kept.
class ScriptedChoosers : public gui::Choosers {
public:
    std::optional<std::string> inputFile(const std::string& start) override { return next("input", start); }
    std::optional<std::string> outputFile(const std::string& start) override { return next("output", start); }
    std::optional<std::string> outputFolder(const std::string& start) override { return next("folder", start); }
    std::optional<std::string> logFile() override { return next("log", ""); }
    std::optional<std::string> optionsFile(bool forSaving) override { return next(forSaving ? "save" : "load", ""); }
    std::optional<std::string> pngFile(const std::string& start) override { return next("png", start); }
    std::vector<std::string> componentFiles() override
    {
        const auto chosen = next("components", "");
        return chosen ? std::vector<std::string>{*chosen} : std::vector<std::string>{};
    }

    std::deque<std::optional<std::string>> answers;
    // "kind start" for every question.
    std::vector<std::string> asked;

private:
    std::optional<std::string> next(const char* kind, const std::string& start)
    {
        asked.push_back(std::string(kind) + " " + start);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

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
