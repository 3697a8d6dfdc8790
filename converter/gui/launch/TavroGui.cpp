/*
 * Assembles one window program. TavroSetup's injected services are used where given, and the real
 * ones otherwise. The members are built in declaration order; then the window and its delegate are
 * made and attached. RunTavroGui creates the QApplication and defers launching and opening the
 * optional movie to the first turn of the event loop. After the loop ends, it exits through
 * ExitRemovingTemporaries if a run is still active.
 */
#include "converter/gui/launch/TavroGui.h"

#include "converter/gui/controls/TavroArt.h"

#include "LowCoreBase/base/AtomicFile.h"
#include "converter/classes/NamedFormats.h"

#include "flaer/convert/Convert.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace tavro {

namespace {

platform::UserDefaults MakeDefaults(const std::filesystem::path& file)
{
    // An empty path uses the defaults store named "Tavro"; any other path uses that file.
    return file.empty() ? platform::UserDefaults(std::string("Tavro")) : platform::UserDefaults(file);
}

} // namespace

// Members are initialised in declaration order, so m_Bundle and m_Defaults already exist when
// m_Services, m_Settings and m_Options are given references to them.
TavroGui::TavroGui(TavroSetup setup)
    : m_Setup(std::move(setup)), m_Bundle(m_Setup.resources, converter::NamedFormats()),
      m_Defaults(MakeDefaults(m_Setup.defaultsFile)), m_OwnChoosers(m_Bundle), m_Art(&m_Bundle, &TavroDrawers()),
      m_Services{m_Bundle, m_Defaults, m_Main, m_Setup.alerts ? *m_Setup.alerts : m_OwnAlerts,
                 m_Setup.openDocument ? m_Setup.openDocument
                                      : [](const std::string& path) {
                                            // Without an injected opener, finished documents are
                                            // opened through the desktop as local file URLs.
                                            return QDesktopServices::openUrl(
                                                QUrl::fromLocalFile(QString::fromStdString(path)));
                                        }},
      m_Settings(m_Defaults), m_Options(m_Bundle, m_Defaults)
{
    // A window waits for the user between its jobs, holding what the last one left.
    m_Services.givesMemoryBackAfterEachJob = true;
    // An empty engine falls back to ConvertSwfToFla.
    if (!m_Setup.convert)
        m_Setup.convert = ConvertSwfToFla;
    auto openUrl = m_Setup.openUrl ? m_Setup.openUrl
                                   : [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
    platform::AlertPresenter& alerts = m_Setup.alerts ? *m_Setup.alerts : m_OwnAlerts;
    gui::Choosers& choosers = m_Setup.choosers ? *m_Setup.choosers : m_OwnChoosers;
    m_Window = std::make_unique<TavroWindow>(
        WindowContext{m_Services, alerts, m_Art, choosers, std::move(openUrl), m_Setup.version});
    // The program's own alerts and choosers take the window as their parent only once it exists;
    // injected ones are left untouched.
    m_OwnAlerts.setParentWindow(m_Window.get());
    m_OwnChoosers.setParentWindow(m_Window.get());
    // Settings and options are loaded before the delegate is made and before attach, which calls
    // the delegate's dataToFields.
    m_Settings.initOptions();
    m_Options.initOptions();
    m_Delegate = std::make_unique<converter::MainWindowDelegate>(m_Services, *m_Window, m_Options, m_Settings,
                                                                 m_Setup.version, m_Setup.convert);
    m_Window->attach(*m_Delegate, m_Options, m_Settings);
}

TavroGui::~TavroGui()
{
    // The controller (and a run it waits for) goes before the window it shows.
    m_Delegate.reset();
}

void TavroGui::launch()
{
    m_Window->show();
    // A false answer means no store was just made, so there is no offer.
    if (!m_Delegate->applicationDidFinishLaunching())
        return;
    // A store made just now is empty: offered to be filled at once.
    platform::AlertRequest offer;
    offer.style = platform::AlertRequest::Style::Informational;
    offer.title = m_Bundle.LocalizedString("EmptyDBTitle");
    offer.message = m_Bundle.LocalizedString("EmptyDBMessage");
    offer.buttons = {m_Bundle.LocalizedString("YesButton"), m_Bundle.LocalizedString("NoButton")};
    // Button 0 is the "Yes" button: the components sheet opens in its first-run mode.
    if (m_Services.alerts.Run(offer) == 0)
        m_Window->componentsAction(true);
}

int RunTavroGui(int argc, char** argv, const std::filesystem::path& resources, const std::string& version,
                const std::string& movie)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tavro");
    TavroSetup setup;
    setup.resources = resources;
    setup.version = version;
    TavroGui program(setup);
    // The zero-delay timer runs launch and the movie's opening inside the event loop, once exec
    // has started; `movie` is captured by value.
    QTimer::singleShot(0, &application, [&program, movie] {
        program.launch();
        if (!movie.empty())
            program.delegate().openFile(movie);
    });
    const int status = QApplication::exec();
    // Quitting during a run does not wait for it: what it was still writing is removed.
    if (program.delegate().runActive()) {
        std::fflush(nullptr);
        ExitRemovingTemporaries(status);
    }
    return status;
}

} // namespace tavro
