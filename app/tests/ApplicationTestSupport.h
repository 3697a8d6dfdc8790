/*
 * Test scaffolding for the application controller. `RecordingApplication` stands in for the window
 * side: it copies what it is told into public fields and answers every file chooser from the
 * queued `choices`. `Application` builds a `QuenbyController` over `TestServices`, with
 * `XDG_DATA_HOME` and `HOME` pointed into the services' temporary folder. Its panel factory makes
 * an extract, about or convert panel, each over its own `RecordingView`. Members initialise in
 * declaration order, so `services` must come before the environment overrides and `appServices`.
 * `Make` or `Launched` must run before `controller` is used.
 */
#pragma once

#include "app/application/QuenbyController.h"
#include "app/jobs/ConvertController.h"
#include "app/jobs/ExtractController.h"
#include "app/panels/AboutController.h"

#include "app/tests/AppTestSupport.h"
#include "testing/helpers/ScopedEnv.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The window side of the application, remembering what it was told and answering the
// choosers from a script.
class RecordingApplication : public app::ApplicationView {
public:
    // One panel switch, stored by controller IDs; the defaulted `==` lets tests compare whole
    // vectors of flips.
    struct Flip {
        int from, to;
        bool forward;
        bool operator==(const Flip&) const = default;
    };

    std::optional<std::string> windowFrame() const override { return frame; }
    void setWindowFrame(const std::string& f) override { frame = f; }
    void centerWindow() override { ++centred; }
    // Every show is appended in call order, so showing the same panel twice leaves its ID twice.
    void showWindow(app::CustomController& panel) override { shown.push_back(panel.controllerID()); }
    bool isMiniaturized() const override { return miniaturized; }
    void miniaturize() override { miniaturized = true; }
    void flip(app::CustomController& from, app::CustomController& to, bool forward) override
    {
        flips.push_back({from.controllerID(), to.controllerID(), forward});
    }
    // All four choosers share `Chosen`; the log chooser has no start folder, so it records an
    // empty start.
    std::optional<std::string> chooseInputFile(const std::string& start) override { return Chosen(start); }
    std::optional<std::string> chooseOutputFile(const std::string& start) override { return Chosen(start); }
    std::optional<std::string> chooseOutputFolder(const std::string& start) override { return Chosen(start); }
    std::optional<std::string> chooseLogFile() override { return Chosen(""); }
    app::ComponentsView& componentsView() override { return componentsWindow; }
    // Only the test's hook runs here; when `onComponents` is unset the call does nothing.
    void runComponentsWindow(app::ComponentsController& components) override
    {
        if (onComponents)
            onComponents(components);
    }
    void systemLog(const std::string& line) override { logged.push_back(line); }
    void note(const std::string& line) override { notes.push_back(line); }

    std::optional<std::string> frame;
    int centred = 0;
    std::vector<int> shown;
    bool miniaturized = false;
    std::vector<Flip> flips;
    // The next choosers' answers (nothing: cancelled), and where they started.
    std::vector<std::optional<std::string>> choices;
    std::vector<std::string> starts;
    app::ComponentsView componentsWindow;
    std::function<void(app::ComponentsController&)> onComponents;
    std::vector<std::string> logged;
    std::vector<std::string> notes;

private:
    // Records the start folder, then pops the oldest queued answer. An empty queue answers
    // `nullopt`, as does a queued `nullopt`; either one reads as a cancelled chooser.
    std::optional<std::string> Chosen(const std::string& start)
    {
        starts.push_back(start);
        if (choices.empty())
            return std::nullopt;
        auto c = choices.front();
        choices.erase(choices.begin());
        return c;
    }
};

// The application over test services, with the user's folders in a temporary folder and
// engines the test chooses.
struct Application {
    explicit Application(app::ConvertEngine convert = nullptr, app::ExtractEngine extract = nullptr)
        : convertEngine(std::move(convert)), extractEngine(std::move(extract))
    {
    }

    app::QuenbyController& Make()
    {
        // The factory captures `this`, and panels hold references to `appServices` and their
        // views. `controller` is declared last, so it is destroyed before the views and services
        // it refers to.
        controller = std::make_unique<app::QuenbyController>(appServices, view, [this](int id) {
            // Each panel gets a fresh view, kept in creation order. The `unique_ptr` keeps the
            // view's address fixed while `panelViews` grows.
            panelViews.push_back(std::make_unique<RecordingView>());
            RecordingView& v = *panelViews.back();
            std::unique_ptr<app::CustomController> panel;
            // Any ID other than the extract and about panels gets a convert panel.
            if (id == app::kExtractPanel)
                panel = std::make_unique<app::ExtractController>(appServices, v, extractEngine);
            else if (id == app::kAboutPanel)
                panel = std::make_unique<app::AboutController>(appServices, v);
            else
                panel = std::make_unique<app::ConvertController>(appServices, v, convertEngine);
            return panel;
        });
        // Calling `Make` again replaces the controller, but the views made for earlier panels stay
        // in `panelViews`.
        return *controller;
    }

    // Made and launched, the first-run offer (when made) answered with `offer`.
    app::QuenbyController& Launched(int offer = 0)
    {
        // The answer is queued before the controller exists, so it is in place whenever the
        // first-run alert comes. It is cleared afterwards so an unasked offer cannot answer a
        // later alert.
        services.alerts.answers.push_back(offer);
        Make();
        launched = controller->applicationDidFinishLaunching();
        services.alerts.answers.clear();
        return *controller;
    }

    std::filesystem::path StoreFolder() const
    {
        // This is the folder that `data` exports as `XDG_DATA_HOME`, plus the controller's
        // components folder.
        return services.dir / "data" / app::QuenbyController::kComponentsFolder;
    }

    TestServices services;
    // Evaluated after `services`, so `services.dir` already exists here.
    ScopedEnv data{"XDG_DATA_HOME", (services.dir / "data").string()};
    ScopedEnv home{"HOME", (services.dir / "home").string()};
    // Initialised after both overrides, since members are built in declaration order.
    app::AppServices appServices = services.Services();
    app::ConvertEngine convertEngine;
    app::ExtractEngine extractEngine;
    RecordingApplication view;
    std::vector<std::unique_ptr<RecordingView>> panelViews;
    std::unique_ptr<app::QuenbyController> controller;
    bool launched = false;
};
