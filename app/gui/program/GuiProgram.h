#pragma once

#include "app/application/QuenbyController.h"
#include "app/gui/program/RunGui.h"
#include "app/gui/windows/QuenbyWindow.h"
#include "app/jobs/ConvertController.h"
#include "app/jobs/ExtractController.h"
#include "gui/art/Artwork.h"
#include "gui/program/DialogChoosers.h"
#include "gui/program/QtAlerts.h"
#include "gui/program/QtMainThread.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"

#include <filesystem>
#include <memory>

namespace gui {

// How a window program is made; what is left empty is the real thing.
struct GuiSetup {
    // The resource folder.
    std::filesystem::path resources;
    // The settings file; empty: the user's.
    std::filesystem::path defaultsFile;
    // Alerts and choosers; null: message boxes and the desktop's file dialogs.
    platform::AlertPresenter* alerts = nullptr;
    Choosers* choosers = nullptr;
    // The engines; empty: the conversion and the extraction.
    app::ConvertEngine convert;
    app::ExtractEngine extract;
    bool animate = true;
    // Opening addresses and finished documents; empty: with the desktop.
    std::function<bool(const QString& url)> openUrl;
    std::function<bool(const std::string& path)> openDocument;
};

// One run of the window program: the platform services, the application controller,
// the window and the panels' windows over their controllers. Needs a QApplication.
class GuiProgram {
public:
    explicit GuiProgram(GuiSetup setup);
    ~GuiProgram();
    GuiProgram(const GuiProgram&) = delete;
    GuiProgram& operator=(const GuiProgram&) = delete;

    // The application's start-up; false when it is not to go on (the first-run offer
    // was declined), the state then stored.
    bool launch();

    QuenbyWindow& window() { return *m_Window; }
    app::QuenbyController& application() { return *m_Application; }
    platform::Bundle& bundle() { return m_Bundle; }
    platform::UserDefaults& defaults() { return m_Defaults; }
    QtMainThread& main() { return m_Main; }
    const Artwork& art() const { return m_Art; }

private:
    std::unique_ptr<app::CustomController> makePanel(int panelID);

    GuiSetup m_Setup;
    QtMainThread m_Main;
    platform::Bundle m_Bundle;
    platform::UserDefaults m_Defaults;
    QtAlerts m_OwnAlerts;
    DialogChoosers m_OwnChoosers;
    Artwork m_Art;
    app::AppServices m_Services;
    std::unique_ptr<QuenbyWindow> m_Window;
    std::unique_ptr<app::QuenbyController> m_Application;
};

} // namespace gui
