// The bundle start-up stub: installed as a bundle's executable, it starts the bundle's
// real executable ("NAME.real") with the same arguments once the running system is at
// least the version the bundle declares, and refuses with an alert otherwise.
#include "launcher/Launcher.h"

#include "platform/desktop/Alerts.h"
#include "platform/foundation/ProductVersion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailed = 1;

// Finds the launcher's own file through /proc/self/exe, which names the file itself even when the
// program was started through PATH or a relative name. When that link cannot be read, it falls
// back to argv[0] made absolute against the current folder, and to an empty path when there is no
// argv[0].
fs::path OwnExecutable(const char* argv0)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return self;
    return argv0 ? fs::absolute(argv0, ec) : fs::path();
}

// Looks up "NAME.real" beside the launcher and replaces this process with it through execv. execv
// returns only when it fails, so the lines after it run only then and report errno.
int Start(const launcher::AppBundle& bundle, const launcher::Decision& d, int argc, char** argv)
{
    const std::string name = platform::FormatText(launcher::kRealExecutableFormat, {d.executable});
    const auto program = bundle.PathForAuxiliaryExecutable(name);
    if (!program) {
        std::fprintf(stderr, "launcher: the program to start, %s, is not in %s\n", name.c_str(),
                     (bundle.Contents() / "MacOS").c_str());
        return kExitFailed;
    }
    std::vector<std::string> args = launcher::RealArguments(*program, argc, argv);
    // execv takes a null-terminated array of mutable char pointers. These point into `args`, which
    // must outlive the call.
    std::vector<char*> vector;
    for (std::string& a : args)
        vector.push_back(a.data());
    vector.push_back(nullptr);
    execv(program->c_str(), vector.data());
    std::fprintf(stderr, "launcher: cannot start %s: %s\n", program->c_str(), std::strerror(errno));
    return kExitFailed;
}

// Shows the decision's alert on the console and reads the answer from /dev/tty when that can be
// opened; otherwise `tty` is -1. Choice 0 is the first button, which for a same-minor refusal is
// "Open Software Update". Software Update is not opened here; only a message is written.
int Refuse(const launcher::Decision& d)
{
    const int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC);
    platform::ConsoleAlerts alerts(stderr, tty, platform::ConsoleAlerts::Answer::Ask);
    platform::AlertRequest request;
    request.style = platform::AlertRequest::Style::Critical;
    request.title = d.message;
    request.message = d.informative;
    // Trailing newlines of the informative text are trimmed so that the alert does not end in
    // blank lines.
    while (!request.message.empty() && request.message.back() == '\n')
        request.message.pop_back();
    request.buttons = d.buttons;
    const int choice = alerts.Run(request);
    if (tty >= 0)
        close(tty);
    if (d.sameMinor && choice == 0)
        std::fprintf(stderr, "launcher: Software Update is not available on this system (%s).\n",
                     launcher::kSoftwareUpdatePath);
    // The program the user asked for did not run: that is no success.
    return kExitFailed;
}

} // namespace

// Builds the bundle from the launcher's own path and decides against platform::ProductVersion(). A
// NotInBundle decision is explained by the first cause that holds: no Contents folder, an
// unreadable Info.plist, or no executable named in it.
int main(int argc, char** argv)
{
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    const launcher::AppBundle bundle = launcher::AppBundle::OfExecutable(OwnExecutable(argv0));
    const launcher::Decision d = launcher::Decide(bundle, platform::ProductVersion());
    switch (d.kind) {
    case launcher::Decision::Kind::NotInBundle:
        std::fprintf(stderr, "ERROR: %s must be run from inside a .app wrapper\n", argv0 ? argv0 : "launcher");
        if (bundle.Contents().empty())
            std::fprintf(stderr, "launcher: its folder is not the MacOS folder of a bundle's Contents\n");
        else if (!bundle.InfoProblem().empty())
            std::fprintf(stderr, "launcher: %s\n", bundle.InfoProblem().c_str());
        else
            std::fprintf(stderr, "launcher: %s names no CFBundleExecutable\n",
                         (bundle.Contents() / "Info.plist").c_str());
        return kExitFailed;
    case launcher::Decision::Kind::Start:
        return Start(bundle, d, argc, argv);
    case launcher::Decision::Kind::Refuse:
        return Refuse(d);
    }
    // Reached only when `d.kind` holds a value outside the three cases above.
    return kExitFailed;
}
