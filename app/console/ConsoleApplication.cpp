/*
 * Builds the console front end. It makes a console program from the embedded resources, and an
 * application controller whose panels come from the factory here. The factory binds each job
 * panel's log to the console view. Launch, Quit and QuitWith pass straight to the controller's
 * launch and terminate steps; QuitWith only warns when the settings were not written. Instead of
 * showing a Components window, it runs the command set beforehand. Notes and system-log lines also
 * go to standard error.
 */
#include "app/console/ConsoleApplication.h"

#include "app/jobs/ConvertController.h"
#include "app/jobs/ExtractController.h"
#include "app/jobs/NamedFormats.h"
#include "app/panels/AboutController.h"
#include "platform/desktop/SystemLog.h"

#include "flaer/convert/Convert.h"

#include <cstring>
#include <unistd.h>

// The resource folder built into the program (EmbeddedResources.cpp, generated).
extern const platform::EmbeddedResource QuenbyEmbeddedResources[];
extern const std::size_t QuenbyEmbeddedResourceCount;

ConsoleApplication::ConsoleApplication(platform::ConsoleAlerts::Answer answer)
    : m_Program("Quenby", {QuenbyEmbeddedResources, QuenbyEmbeddedResourceCount}, app::NamedFormats(), answer),
      m_Services(m_Program.Services())
{
    // No log is attached until a job panel is made.
    m_View.Attach(nullptr);
    m_View.HookAlerts(*m_Program.alerts);
    m_App = std::make_unique<app::QuenbyController>(m_Services, *this, [this](int id) {
        std::unique_ptr<app::CustomController> panel;
        if (id == app::kExtractPanel)
            panel = std::make_unique<app::ExtractController>(m_Services, m_View);
        else if (id == app::kAboutPanel)
            panel = std::make_unique<app::AboutController>(m_Services, m_View);
        else
            panel = std::make_unique<app::ConvertController>(m_Services, m_View, ConvertSwfToFla);
        // Only job panels attach their log. Making the About panel leaves the log of the last job
        // panel attached.
        if (auto* job = dynamic_cast<app::JobController*>(panel.get()))
            m_View.Attach(&job->log());
        return panel;
    });
}

ConsoleApplication::~ConsoleApplication() = default;

std::filesystem::path ConsoleApplication::ResourceFolder()
{
    return platform::Bundle::LocateResources("Quenby", {QuenbyEmbeddedResources, QuenbyEmbeddedResourceCount});
}

bool LaunchOrSayWhy(ConsoleApplication& program)
{
    if (program.Launch())
        return true;
    // The launch returned false, so the state is still stored on the way out.
    std::fprintf(stderr, "quenby: quitting; the component store was not made, and it is offered again next time\n");
    program.QuitWith(kExitFailed);
    return false;
}

bool ConsoleApplication::Launch()
{
    return m_App->applicationDidFinishLaunching();
}

bool ConsoleApplication::Quit(std::string* why)
{
    return m_App->applicationWillTerminate(why);
}

int ConsoleApplication::QuitWith(int status)
{
    std::string why;
    if (!Quit(&why))
        std::fprintf(stderr, "warning: the settings could not be saved: %s\n", why.c_str());
    return status;
}

app::SavedLog ConsoleApplication::TakeLog()
{
    return m_App->logToSave();
}

void ConsoleApplication::runComponentsWindow(app::ComponentsController& components)
{
    if (m_ComponentsCommand)
        m_ComponentsCommand(components);
}

void ConsoleApplication::note(const std::string& line)
{
    std::fprintf(stderr, "note: %s\n", line.c_str());
}

void ConsoleApplication::systemLog(const std::string& line)
{
    platform::WriteSystemLog(line);
    // The line goes to the system log and is also shown on standard error as a warning.
    std::fprintf(stderr, "warning: %s\n", line.c_str());
}
