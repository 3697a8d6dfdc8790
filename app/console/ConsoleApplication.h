#pragma once

#include "app/console/ConsoleView.h"
#include "appbase/shared/ConsoleProgram.h"

#include "app/application/QuenbyController.h"
#include "appbase/shared/AppServices.h"
#include "platform/desktop/Alerts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/threads/MainThread.h"

#include <functional>
#include <memory>
#include <string>

// Exit statuses of the program.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 130;

using app::IsHelp;
using app::IsVersion;

class ConsoleApplication;
// Starts the application; when it is not to go on (the first-run offer declined), says
// so and stores its state. False then.
bool LaunchOrSayWhy(ConsoleApplication& program);

// One run of the program on a terminal: the platform services, the application
// controller with its panels, and the console's side of the window (the log and
// progress of the shown panel, the Components window as printed rows).
class ConsoleApplication : public app::ApplicationView {
public:
    explicit ConsoleApplication(platform::ConsoleAlerts::Answer answer);
    ~ConsoleApplication() override;

    // The program's resource folder (unpacked from the program when it is not found).
    static std::filesystem::path ResourceFolder();

    // The application's start-up; false when it is not to go on (the first-run offer was
    // declined), the state then stored as on any quit.
    bool Launch();
    // Stores the window state and the panel's options; false (and why) when the
    // settings could not be written.
    bool Quit(std::string* why = nullptr);
    // Quits after a command that is not there to store settings: settings that could not
    // be written are a warning, and `status` stands.
    int QuitWith(int status);

    app::QuenbyController& App() { return *m_App; }
    ConsoleView& View() { return m_View; }
    platform::ConsoleAlerts& Alerts() { return *m_Program.alerts; }
    platform::MainQueue& Main() { return m_Program.main; }
    platform::Bundle& Bundle() { return m_Program.bundle; }
    platform::UserDefaults& Defaults() { return m_Program.defaults; }
    const app::AppServices& Services() const { return m_Services; }

    // The shown panel's log, as `quenby log save` would save it.
    app::SavedLog TakeLog();

    // What the Components window does in this run.
    void SetComponentsCommand(std::function<void(app::ComponentsController&)> command)
    {
        m_ComponentsCommand = std::move(command);
    }

    // app::ApplicationView
    void runComponentsWindow(app::ComponentsController& components) override;
    void systemLog(const std::string& line) override;
    void note(const std::string& line) override;

    // Starts the application and shows the Convert or the Extract panel; null when the
    // application is not to go on.
    template <class Panel>
    Panel* LaunchWithPanel(int panelID)
    {
        if (!LaunchOrSayWhy(*this))
            return nullptr;
        if (panelID == app::kExtractPanel)
            m_App->showExtractAction();
        else
            m_App->showConvertAction();
        return dynamic_cast<Panel*>(m_App->panel());
    }

private:
    app::ConsoleProgram m_Program;
    app::AppServices m_Services;
    ConsoleView m_View;
    std::unique_ptr<app::QuenbyController> m_App;
    std::function<void(app::ComponentsController&)> m_ComponentsCommand;
};
