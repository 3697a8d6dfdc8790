#include "ConsoleApplication.h"

#include "desktop/Desktop.h"
#include "desktop/SystemLog.h"
#include "foundation/FileManager.h"
#include "jobs/ConvertController.h"
#include "jobs/ExtractController.h"
#include "jobs/NamedFormats.h"
#include "panels/AboutController.h"

#include "convert/Convert.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The resource folder built into the program (EmbeddedResources.cpp, generated).
extern const platform::EmbeddedResource QuenbyEmbeddedResources[];
extern const std::size_t QuenbyEmbeddedResourceCount;

using platform::plist::Value;

bool IsHelp(const char* arg)
{
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

namespace {

std::unique_ptr<platform::ConsoleAlerts> MakeAlerts(platform::ConsoleAlerts::Answer answer)
{
    const int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC);
    return std::make_unique<platform::ConsoleAlerts>(stderr, tty >= 0 ? tty : -1, answer);
}

} // namespace

ConsoleApplication::ConsoleApplication(platform::ConsoleAlerts::Answer answer)
    : m_Bundle(ResourceFolder(), app::NamedFormats()),
      m_Defaults(std::string("Quenby")), m_Alerts(MakeAlerts(answer)),
      m_Services{m_Bundle, m_Defaults, m_Main, *m_Alerts,
                 [](const std::string& path) { return platform::HasDesktop() && platform::OpenWithDesktop(path); }}
{
    if (!m_Bundle.PathForResource("Localizable", "strings"))
        std::fprintf(stderr, "quenby: the program's texts are not in %s; set QUENBY_RESOURCES to its Resources folder\n",
                     m_Bundle.ResourceFolder().c_str());
    for (const auto& problem : m_Bundle.Strings().Problems())
        std::fprintf(stderr, "quenby: strings: %s%s%s\n", problem.key.c_str(), problem.key.empty() ? "" : ": ",
                     problem.reason.c_str());
    if (!m_Defaults.LoadError().empty()) {
        if (m_Defaults.MovedAside().empty())
            std::fprintf(stderr, "warning: %s: %s; starting from the defaults\n", m_Defaults.File().c_str(),
                         m_Defaults.LoadError().c_str());
        else
            std::fprintf(stderr, "warning: %s: %s; it was moved to %s and the defaults are used\n",
                         m_Defaults.File().c_str(), m_Defaults.LoadError().c_str(),
                         m_Defaults.MovedAside().c_str());
    }
    m_View.Attach(nullptr);
    m_Alerts->SetBeforeAlert([this](const std::string& title) {
        m_View.finishBar();
        return m_View.justPrinted(title);
    });
    m_App = std::make_unique<app::QuenbyController>(m_Services, *this, [this](int id) {
        std::unique_ptr<app::CustomController> panel;
        if (id == app::kExtractPanel)
            panel = std::make_unique<app::ExtractController>(m_Services, m_View);
        else if (id == app::kAboutPanel)
            panel = std::make_unique<app::AboutController>(m_Services, m_View);
        else
            panel = std::make_unique<app::ConvertController>(m_Services, m_View, ConvertSwfToFla);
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
    std::fprintf(stderr, "quenby: quitting; the component store was not made, and it is offered again next time\n");
    program.Quit();
    return false;
}

bool ConsoleApplication::Launch()
{
    return m_App->applicationDidFinishLaunching();
}

void ConsoleApplication::Quit()
{
    m_App->applicationWillTerminate();
}

std::filesystem::path ConsoleApplication::LastLogFile()
{
    const auto state = platform::StateHome();
    return state ? *state / "quenby" / "LastLog.plist" : std::filesystem::path();
}

void ConsoleApplication::KeepLastLog()
{
    const app::SavedLog log = m_App->logToSave();
    const auto file = LastLogFile();
    if (file.empty() || log.lines.empty())
        return;
    platform::plist::Array lines;
    for (const std::string& line : log.lines)
        lines.push_back(Value(line));
    platform::plist::Dictionary kept;
    kept.Set("Panel", Value(log.panelID));
    kept.Set("Input", Value(log.input));
    kept.Set("Output", Value(log.output));
    kept.Set("Lines", Value(std::move(lines)));
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    if (!platform::plist::WriteFile(file, Value(std::move(kept)), &error))
        std::fprintf(stderr, "warning: the log could not be kept for 'quenby log save': %s: %s\n", file.c_str(),
                     error.c_str());
}

void ConsoleApplication::runComponentsWindow(app::ComponentsController& components)
{
    if (m_ComponentsCommand)
        m_ComponentsCommand(components);
}

void ConsoleApplication::systemLog(const std::string& line)
{
    platform::WriteSystemLog(line);
    std::fprintf(stderr, "warning: %s\n", line.c_str());
}
