/*
 * Replaces the process with one of the suite's window programs, passing its path as argv[0], then
 * `leading`, then the caller's arguments.
 */
#include "appbase/shared/WindowProgram.h"

#include "platform/foundation/ProgramFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace app {

int StartWindowProgram(const char* command, const std::string& name, const std::vector<std::string>& leading,
                       int argc, char** argv)
{
    const auto program = platform::ProgramFile(name);
    if (!program) {
        std::fprintf(stderr, "%s: cannot open the window: the program's own path cannot be read\n", command);
        return 1;
    }
    // `args` owns the strings that `pointers` point into, so it must outlive execv.
    std::vector<std::string> args{program->string()};
    args.insert(args.end(), leading.begin(), leading.end());
    args.insert(args.end(), argv, argv + argc);
    std::vector<char*> pointers;
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    // Flushes every stdio stream, because buffered output would be lost when execv replaces the
    // process.
    std::fflush(nullptr);
    execv(program->c_str(), pointers.data());
    // Reached only when execv failed; errno holds its reason.
    std::fprintf(stderr, "%s: cannot open the window: %s cannot be started: %s\n", command, program->c_str(),
                 std::strerror(errno));
    return 1;
}

} // namespace app
