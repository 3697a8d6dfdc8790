/*
 * Builds and runs the window program. The constructor gathers the bundle, the settings, the
 * alerts, the choosers and the document opener into one services record, using the desktop's
 * version for each slot GuiSetup leaves empty. It then makes the main window and the application
 * controller over it. The controller asks makePanel for each panel by id; each panel joins a
 * window and its controller in one object. launch runs the controller's start-up, and RunGui ties
 * all of this to a QApplication's event loop.
 */
#include "app/gui/program/GuiProgram.h"

#include "app/gui/windows/AboutWindow.h"
#include "app/gui/windows/ConvertWindow.h"
#include "app/gui/windows/ExtractWindow.h"
#include "app/jobs/NamedFormats.h"
#include "app/panels/AboutController.h"

#include "flaer/convert/Convert.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cstdio>

namespace gui {

namespace {

// A panel's window is made before its controller, which keeps a reference to it, and
// freed after it.
template <class Window>
struct OwnedWindow {
    std::unique_ptr<Window> window;
};

// OwnedWindow is inherited first, so the window exists before the Controller base is built with a
// reference to it. Bases are destroyed in reverse order, so the controller goes before the window.
// The same object is the PanelAccess that hands the window back.
template <class Window, class Controller>
class Panel final : private OwnedWindow<Window>, public Controller, public PanelAccess {
public:
    // Any further arguments, such as an engine, go to the controller after the services and the
    // window.
    template <class... Args>
    Panel(GuiContext& context, Args&&... args)
        : OwnedWindow<Window>{std::make_unique<Window>(context)},
          Controller(context.services, *this->window, std::forward<Args>(args)...)
    {
        // The window is attached only in the body, once every base of the panel is fully built.
        this->window->attach(*this);
    }
    PanelWindow& panelWindow() override { return *this->window; }
};

// An empty path gives the settings kept under the program's name; any other path names the
// settings file itself.
platform::UserDefaults MakeDefaults(const std::filesystem::path& file)
{
    return file.empty() ? platform::UserDefaults(std::string("Quenby")) : platform::UserDefaults(file);
}

} // namespace

// Members are built in their declared order. m_Main, m_Bundle, m_Defaults and m_OwnAlerts
// therefore exist before m_Services takes them. An alerts or opener left empty in the setup falls
// back to the program's own alerts or to the desktop.
GuiProgram::GuiProgram(GuiSetup setup)
    : m_Setup(std::move(setup)), m_Bundle(m_Setup.resources, app::NamedFormats()),
      m_Defaults(MakeDefaults(m_Setup.defaultsFile)), m_OwnChoosers(m_Bundle), m_Art(&m_Bundle),
      m_Services{m_Bundle, m_Defaults, m_Main, m_Setup.alerts ? *m_Setup.alerts : m_OwnAlerts,
                 m_Setup.openDocument ? m_Setup.openDocument
                                      : [](const std::string& path) {
                                            return QDesktopServices::openUrl(
                                                QUrl::fromLocalFile(QString::fromStdString(path)));
                                        }}
{
    // A window waits for the user between its jobs, holding what the last one left.
    m_Services.givesMemoryBackAfterEachJob = true;
    // It stays open over many jobs, while `quenby log save` may run beside it.
    m_Services.keepsEachJobsLog = true;
    // The engines are settled here, before any panel exists, because makePanel hands m_Setup's
    // engines to each controller it makes.
    if (!m_Setup.convert)
        m_Setup.convert = ConvertSwfToFla;
    if (!m_Setup.extract)
        m_Setup.extract = app::ExtractWithDocuments;
    auto openUrl = m_Setup.openUrl ? m_Setup.openUrl
                                   : [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
    m_Window = std::make_unique<QuenbyWindow>(m_Services, m_Art, m_Setup.choosers ? *m_Setup.choosers : m_OwnChoosers,
                                              m_Setup.animate, std::move(openUrl));
    // The program's own message boxes and file dialogs open over the main window.
    m_OwnAlerts.setParentWindow(m_Window.get());
    m_OwnChoosers.setParentWindow(m_Window.get());
    // The controller makes its panels through this callback, which reads m_Window and m_Setup.
    m_Application = std::make_unique<app::QuenbyController>(m_Services, *m_Window,
                                                            [this](int id) { return makePanel(id); });
    m_Window->attach(*m_Application);
}

GuiProgram::~GuiProgram()
{
    // The panels (and their windows) go before the window that holds them.
    m_Application.reset();
}

// Any id other than the extract or about panel gives a Convert panel.
std::unique_ptr<app::CustomController> GuiProgram::makePanel(int panelID)
{
    GuiContext& context = m_Window->context();
    if (panelID == app::kExtractPanel)
        return std::make_unique<Panel<ExtractWindow, app::ExtractController>>(context, m_Setup.extract);
    if (panelID == app::kAboutPanel)
        return std::make_unique<Panel<AboutWindow, app::AboutController>>(context);
    return std::make_unique<Panel<ConvertWindow, app::ConvertController>>(context, m_Setup.convert);
}

// When start-up does not go on, the settings are still saved. A failed save is only reported on
// stderr; the result stays false either way.
bool GuiProgram::launch()
{
    if (m_Application->applicationDidFinishLaunching())
        return true;
    std::string why;
    if (!m_Application->applicationWillTerminate(&why))
        std::fprintf(stderr, "warning: the settings could not be saved: %s\n", why.c_str());
    return false;
}

// The QApplication is declared before the program, so it is destroyed after it.
int RunGui(int argc, char** argv, const std::filesystem::path& resources)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quenby");
    GuiSetup setup;
    setup.resources = resources;
    GuiProgram program(setup);
    // A declined start-up exits with status 1 without entering the event loop.
    if (!program.launch()) {
        std::fprintf(stderr, "quenby: quitting; the component store was not made, and it is offered again next time\n");
        return 1;
    }
    return QApplication::exec();
}

} // namespace gui
