// Runs one extraction from the Extract panel of the window, as a user starts it, and
// quits when it has ended: the measure of what the window costs beside the console
// (scripts/window_cpu_bench.py runs it against `quenby extract`).
//   quenby_window_job MOVIE FOLDER
// The settings are the user's ($XDG_CONFIG_HOME): the kinds and formats are the ones
// chosen last, as the panel shows them. The panel is shown open, so the log is drawn as
// it grows. Prints the number of log lines and the last one; the exit status is 0 when
// the extraction ran to its end.
#include "app/gui/program/GuiProgram.h"
#include "app/gui/windows/ExtractWindow.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// No question is expected; one that comes is said and answered with its first button.
class FirstButton : public platform::AlertPresenter {
public:
    int Run(const platform::AlertRequest& request) override
    {
        std::fprintf(stderr, "quenby_window_job: alert: %s %s\n", request.title.c_str(), request.message.c_str());
        return 0;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quenby_window_job MOVIE FOLDER\n");
        return 2;
    }
    const std::string movie = fs::absolute(argv[1]).string();
    const std::string folder = fs::absolute(argv[2]).string();
    QApplication application(argc, argv);
    FirstButton alerts;
    gui::GuiSetup setup;
    setup.resources = fs::path(QUENBY_SOURCE_DIR) / "app" / "Resources";
    setup.alerts = &alerts;
    setup.animate = false;
    setup.openDocument = [](const std::string&) { return true; };
    setup.openUrl = [](const QString&) { return true; };
    gui::GuiProgram program(setup);
    if (!program.launch())
        return 1;
    app::QuenbyController& app = program.application();
    app.showExtractAction();
    if (!app.openFile(movie)) {
        std::fprintf(stderr, "quenby_window_job: %s is not a movie the window opens\n", movie.c_str());
        return 1;
    }
    app.setOutput(folder);
    if (app.panel()->isShrinked())
        app.panel()->shrinkAction();
    program.main().RunUntil([&] { return !app.flipLock().isLocked(); });
    auto& job = dynamic_cast<app::JobController&>(*app.panel());
    app.startProcessAction();
    program.main().RunUntil([&] { return !job.jobActive(); });
    const auto log = job.logData();
    std::printf("%zu log lines; the last: %s\n", log.size(), log.empty() ? "" : log.back().c_str());
    const bool done = job.errorCode() > 0 && !job.wasCancelled() && job.progress() == 100;
    program.window().close();
    return done ? 0 : 1;
}
