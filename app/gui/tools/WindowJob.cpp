// Runs extractions from the Extract panel of the window, as a user starts them, and
// quits when the last has ended: the measure of what the window costs beside the console
// (scripts/window_cpu_bench.py runs it against `quenby extract`) and of what a long
// session keeps (scripts/window_session_memory.py).
//   quenby_window_job [--jobs N] MOVIE FOLDER
// The settings are the user's ($XDG_CONFIG_HOME): the kinds and formats are the ones
// chosen last, as the panel shows them. The panel is shown open, so the log is drawn as
// it grows. After each extraction, once the job's thread has freed what the job left,
// prints the number of log lines, the last one and the CPU time the process took
// from the press of Start, every thread's (the program's start-up is not the job's). The
// exit status is 0 when every extraction ran to its end.
// With --jobs, N extractions run one after another in the one session, each into a
// folder of its own under FOLDER (1, 2, ...), each started anew with Done and Start.
// After each it prints "ended K, process PID" and waits for a line on its input, so that
// whoever runs it can look at the process at rest.
#include "LowCoreBase/base/Counted.h"
#include "app/gui/program/GuiProgram.h"
#include "app/gui/windows/ExtractWindow.h"
#include "platform/Allocator.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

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

// The CPU time of the process so far, every thread's, those that ended included.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    int jobs = 0;
    int first = 1;
    if (argc == 5 && std::string(argv[1]) == "--jobs") {
        jobs = std::atoi(argv[2]);
        first = 3;
    }
    if (argc != first + 2 || (first == 3 && jobs < 1)) {
        std::fprintf(stderr, "usage: quenby_window_job [--jobs N] MOVIE FOLDER\n");
        return 2;
    }
    // As the window program sets it.
    platform::TuneAllocator();
    const std::string movie = fs::absolute(argv[first]).string();
    const std::string folder = fs::absolute(argv[first + 1]).string();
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
    if (app.panel()->isShrinked())
        app.panel()->shrinkAction();
    program.main().RunUntil([&] { return !app.flipLock().isLocked(); });
    auto& job = dynamic_cast<app::JobController&>(*app.panel());
    bool done = true;
    for (int n = 1; n <= std::max(jobs, 1); ++n) {
        app.setOutput(jobs == 0 ? folder : (fs::path(folder) / std::to_string(n)).string());
        // Done, and the settings show again.
        if (job.currentContentViewID() == 1)
            app.startProcessAction();
        const double before = CpuSeconds();
        app.startProcessAction();
        program.main().RunUntil([&] { return !job.jobActive(); });
        const auto log = job.logData();
        std::printf("%s; the last: %s\n", Str::Counted(log.size(), "log line", "log lines").c_str(),
                    log.empty() ? "" : log.back().c_str());
        done = done && job.errorCode() > 0 && !job.wasCancelled() && job.progress() == 100;
        // The job's thread goes on to free what the job left, which is the job's work too.
        const QDeadlineTimer bound(std::chrono::minutes{10});
        program.main().RunUntil([&] { return job.jobLetGo() || bound.hasExpired(); });
        if (!job.jobLetGo()) {
            std::fprintf(stderr, "quenby_window_job: the thread of job %d never let it go\n", n);
            return 1;
        }
        std::printf("CPU of the job: %.3f s\n", CpuSeconds() - before);
        if (jobs == 0)
            break;
        std::printf("ended %d, process %d\n", n, static_cast<int>(getpid()));
        std::fflush(stdout);
        std::string line;
        if (!std::getline(std::cin, line))
            break;
    }
    program.window().close();
    return done ? 0 : 1;
}
