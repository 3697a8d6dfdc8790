#include "testing/helpers/WindowRun.h"

namespace testing_support {

WindowRun RunWindowUntil(const std::vector<std::string>& argv, const std::filesystem::path& event)
{
    // The shell watches both: the event, and the program ending early by itself.
    // A child that ended stays a zombie until waited for: alive means a state other
    // than Z (the programs' names hold no spaces). A program that does not end within a
    // minute of SIGTERM is killed.
    const std::string script =
        "alive() { s=$(cut -d' ' -f3 /proc/$1/stat 2>/dev/null); [ -n \"$s\" ] && [ \"$s\" != Z ]; }\n"
        "event=$1; shift\n"
        "\"$@\" &\n"
        "pid=$!\n"
        "i=0\n"
        "while [ ! -e \"$event\" ] && alive $pid && [ $i -lt 6000 ]; do sleep 0.1; i=$((i+1)); done\n"
        "[ -e \"$event\" ] && echo 'event seen' >&2\n"
        "alive $pid && echo 'running at event' >&2\n"
        "kill -TERM $pid 2>/dev/null\n"
        "i=0\n"
        "while alive $pid && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
        "kill -KILL $pid 2>/dev/null\n"
        "wait $pid\n";
    std::vector<std::string> command = {"sh", "-c", script, "sh", event.string()};
    command.insert(command.end(), argv.begin(), argv.end());
    WindowRun run;
    run.result = RunCommand(command);
    run.eventSeen = run.result.err.find("event seen\n") != std::string::npos;
    run.runningAtEvent = run.result.err.find("running at event\n") != std::string::npos;
    return run;
}

} // namespace testing_support
