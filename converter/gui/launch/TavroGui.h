#pragma once

#include "appbase/shared/AppServices.h"
#include "converter/controllers/GlobalSettings.h"
#include "converter/controllers/MainWindowDelegate.h"
#include "converter/datasources/OptionsTableDataSource.h"
#include "converter/gui/launch/RunTavroGui.h"
#include "converter/gui/mainwindow/TavroWindow.h"
#include "gui/art/Artwork.h"
#include "gui/program/DialogChoosers.h"
#include "gui/program/QtAlerts.h"
#include "gui/program/QtMainThread.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace tavro {

// How the window program is made; what is left empty is the real thing.
struct TavroSetup {
    std::filesystem::path resources;
    // The settings file; empty: the user's.
    std::filesystem::path defaultsFile;
    // Alerts and choosers; null: message boxes and the desktop's file dialogs.
    platform::AlertPresenter* alerts = nullptr;
    gui::Choosers* choosers = nullptr;
    // The engine; empty: the conversion.
    app::ConvertEngine convert;
    // Opening addresses and finished documents; empty: with the desktop.
    std::function<bool(const QString& url)> openUrl;
    std::function<bool(const std::string& path)> openDocument;
    std::string version = "0.1";
};

// One run of the converter's window program: the platform services, the settings and
// options, the window and its controller. Needs a QApplication.
class TavroGui {
public:
    explicit TavroGui(TavroSetup setup);
    ~TavroGui();
    TavroGui(const TavroGui&) = delete;
    TavroGui& operator=(const TavroGui&) = delete;

    // The start of the program: the window shown, the component store made, and when it
    // was made just now, the offer to fill it.
    void launch();

    TavroWindow& window() { return *m_Window; }
    converter::MainWindowDelegate& delegate() { return *m_Delegate; }
    converter::GlobalSettings& settings() { return m_Settings; }
    converter::OptionsTableDataSource& options() { return m_Options; }
    platform::UserDefaults& defaults() { return m_Defaults; }
    gui::QtMainThread& main() { return m_Main; }

private:
    TavroSetup m_Setup;
    gui::QtMainThread m_Main;
    platform::Bundle m_Bundle;
    platform::UserDefaults m_Defaults;
    gui::QtAlerts m_OwnAlerts;
    gui::DialogChoosers m_OwnChoosers;
    gui::Artwork m_Art;
    app::AppServices m_Services;
    converter::GlobalSettings m_Settings;
    converter::OptionsTableDataSource m_Options;
    std::unique_ptr<TavroWindow> m_Window;
    std::unique_ptr<converter::MainWindowDelegate> m_Delegate;
};

} // namespace tavro
