// quenby log: Save log for the last job, whichever run it was.
#include "app/console/Commands.h"
#include "app/console/ConsoleApplication.h"
#include "app/jobs/LastLog.h"

#include "LowCoreBase/base/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Printed to standard output for --help, and to standard error with kExitUsage when no arguments
// are given or the use is unknown.
const char* const kLogHelp =
    "usage: quenby log save FILE    write the log of the last job into FILE\n"
    "\n"
    "The log is the untranslated one, under a line that names the program's build, the\n"
    "movie and the output. The last job is the last one quenby ran, convert or extract,\n"
    "in this run or an earlier one.\n";

} // namespace

int Log(int argc, char** argv)
{
    if (argc < 1 || IsHelp(argv[0])) {
        std::fputs(kLogHelp, argc < 1 ? stderr : stdout);
        return argc < 1 ? kExitUsage : 0;
    }
    // Only "save FILE" is accepted.
    if (std::string(argv[0]) != "save" || argc != 2) {
        std::fprintf(stderr, "quenby log: unknown use\n%s", kLogHelp);
        return kExitUsage;
    }
    ConsoleApplication program(platform::ConsoleAlerts::Answer::Ask);
    if (!LaunchOrSayWhy(program))
        return kExitFailed;
    int status = 0;
    // The kept last log is read, not the shown panel's log, so a job from an earlier run can be
    // saved.
    const auto log = app::KeptLastLog();
    if (!log) {
        std::fprintf(stderr, "quenby log: there is no log to save: no job has run yet\n");
        status = kExitFailed;
    } else {
        const std::string text = app::SavedLogText(*log, program.App().buildVersion());
        // When the write fails, the message gives errno as WriteFileAtomically left it, and the
        // status becomes kExitFailed.
        if (!WriteFileAtomically(argv[1], text.data(), text.size())) {
            std::fprintf(stderr, "quenby log: %s: %s\n", argv[1], std::strerror(errno));
            status = kExitFailed;
        } else {
            std::printf("Log saved: %s\n", argv[1]);
        }
    }
    return program.QuitWith(status);
}
