/*
 * Builds the shared pieces of a console run and the helpers its command line uses. The
 * ConsoleProgram constructor sets up resources, stored settings and a terminal alert presenter,
 * and reports their load problems on standard error before any job starts; Services then lends
 * these to a job. ApplySetting parses one KEY=VALUE through the OptionModel and puts the whole
 * option set back so its warnings print; ShownValue and ShownOption render options for listing.
 * BlockSignals has to run before other threads start, and its set is then handed to WatchSignals.
 */
#include "appbase/shared/ConsoleProgram.h"

#include "LowCoreBase/base/AtomicFile.h"
#include "platform/desktop/Desktop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace app {

namespace {

// Lowercases byte by byte, so "Quenby" becomes "quenby"; the unsigned char cast keeps tolower
// defined for bytes above 127.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

ConsoleProgram::ConsoleProgram(const std::string& name, std::span<const platform::EmbeddedResource> embedded,
                               std::map<std::string, std::string> formats, platform::ConsoleAlerts::Answer answer)
    : command(Lower(name)), bundle(platform::Bundle::LocateResources(name, embedded), std::move(formats)),
      defaults(name)
{
    // Answers are read from the controlling terminal rather than from standard input; when there
    // is none the open fails and -1 is passed.
    const int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC);
    alerts = std::make_unique<platform::ConsoleAlerts>(stderr, tty >= 0 ? tty : -1, answer);
    // A missing string table is only reported: the run goes on, and the message names the
    // environment variable that points to the resources.
    if (!bundle.PathForResource("Localizable", "strings"))
        std::fprintf(stderr, "%s: the program's texts are not in %s; set %s to its Resources folder\n",
                     command.c_str(), bundle.ResourceFolder().c_str(),
                     platform::Bundle::ResourcesVariable(name).c_str());
    for (const auto& problem : bundle.Strings().Problems())
        std::fprintf(stderr, "%s: strings: %s%s%s\n", command.c_str(), problem.key.c_str(),
                     problem.key.empty() ? "" : ": ", problem.reason.c_str());
    // A settings file that failed to load is reported in one of two forms, depending on whether it
    // was moved aside; either way the run continues from the defaults.
    if (!defaults.LoadError().empty()) {
        if (defaults.MovedAside().empty())
            std::fprintf(stderr, "warning: %s: %s; starting from the defaults\n", defaults.File().c_str(),
                         defaults.LoadError().c_str());
        else
            std::fprintf(stderr, "warning: %s: %s; it was moved to %s and the defaults are used\n",
                         defaults.File().c_str(), defaults.LoadError().c_str(), defaults.MovedAside().c_str());
    }
}

AppServices ConsoleProgram::Services()
{
    // With no desktop the opener answers false without trying to open the document.
    return {bundle, defaults, main, *alerts,
            [](const std::string& path) { return platform::HasDesktop() && platform::OpenWithDesktop(path); }};
}

bool IsHelp(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

bool IsVersion(const char* argument)
{
    return std::strcmp(argument, "--version") == 0;
}

std::string ShownValue(const platform::plist::Value* v)
{
    if (v == nullptr)
        return "(none)";
    if (const bool* b = v->AsBoolean())
        return *b ? "yes" : "no";
    if (const auto* i = v->AsInteger())
        return std::to_string(*i);
    if (const double* r = v->AsReal()) {
        // %g gives the shortest form: 0.5 shows as 0.5 and 1e-7 as 1e-07.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", *r);
        return buffer;
    }
    if (const std::string* s = v->AsString())
        return "\"" + *s + "\"";
    // Kinds are tried in a fixed order and the first match is shown. Data prints as # and two
    // lowercase hex digits per byte, so bytes 255, 0, 128, 255 give #ff0080ff.
    if (const platform::plist::Data* d = v->AsData()) {
        std::string text = "#";
        for (const std::uint8_t byte : d->bytes) {
            char buffer[3];
            std::snprintf(buffer, sizeof buffer, "%02x", byte);
            text += buffer;
        }
        return text;
    }
    return "(another kind)";
}

std::string ShownOption(const OptionModel& model, const platform::Bundle& bundle, const std::string& key)
{
    const platform::plist::Value* current = model.options().Find(key);
    std::string shown = ShownValue(current);
    const platform::plist::Dictionary* def = model.definition(key);
    const platform::plist::Value* values = def ? def->Find("values") : nullptr;
    // A missing or non-numeric value gives index -1, which fails the range test, so only the raw
    // value is shown. A value of 2 over three items shows "2 (" plus the third item translated
    // plus ")"; a fractional 1.7 picks item 1.
    const double index = current ? current->NumberValue().value_or(-1) : -1;
    if (values && values->AsArray() && index >= 0 && index < static_cast<double>(values->AsArray()->size())) {
        const platform::plist::Value& item = (*values->AsArray())[static_cast<std::size_t>(index)];
        if (item.AsString())
            shown += " (" + bundle.LocalizedString(*item.AsString()) + ")";
    }
    return shown;
}

void PrintWarnings(const std::vector<std::string>& warnings)
{
    for (const auto& w : warnings)
        std::fprintf(stderr, "warning: %s\n", w.c_str());
}

bool ApplySetting(OptionModel& model, const std::string& assignment, const char* program)
{
    const auto eq = assignment.find('=');
    // With no '=' the whole text becomes the key, but the npos test rejects it whatever the key.
    const std::string key = assignment.substr(0, eq);
    if (eq == std::string::npos || !model.findKey(key)) {
        std::fprintf(stderr, "%s: '%s' is not KEY=VALUE with a known option key\n", program, assignment.c_str());
        return false;
    }
    // Everything after the first '=' is the value, so "name=a=b" gives name the value "a=b".
    const auto value = model.parseOptionValue(key, assignment.substr(eq + 1));
    if (!value) {
        std::fprintf(stderr, "%s: '%s' is not a value for %s\n", program, assignment.substr(eq + 1).c_str(),
                     key.c_str());
        return false;
    }
    // A value that parsed can still be refused by the model; each refusal is reported and gives
    // false.
    const auto entered = model.setOptionValue(key, *value);
    if (entered == OptionModel::Entry::NotAscii) {
        std::fprintf(stderr, "%s: %s: only plain ASCII characters are allowed\n", program, key.c_str());
        return false;
    }
    if (entered == OptionModel::Entry::NotStorable) {
        std::fprintf(stderr, "%s: %s: %s\n", program, key.c_str(), OptionModel::unstorableReason(*value)->c_str());
        return false;
    }
    // The whole option set goes back through setOptions so that the warnings it gives for the
    // current options print now.
    std::vector<std::string> warnings;
    auto options = model.options();
    model.setOptions(options, warnings);
    PrintWarnings(warnings);
    return true;
}

sigset_t BlockSignals()
{
    // Blocking in the calling thread makes threads started afterwards inherit the mask; the
    // watcher then takes these signals through sigwait instead of a handler interrupting whatever
    // code is running.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

void WatchSignals(sigset_t set, std::function<void(int signal)> onFirst, int exitStatus, const char* program)
{
    std::string quit = "\n" + std::string(program) + ": stopped at once; no half-written file is left.\n";
    // The detached thread loops forever and holds its own copies of the set, the callback and the
    // message, so it needs nothing from the caller once started.
    std::thread([set, onFirst = std::move(onFirst), exitStatus, quit = std::move(quit)] {
        int count = 0;
        for (;;) {
            int signal = 0;
            // A failed wait is retried and not counted.
            if (sigwait(&set, &signal) != 0)
                continue;
            // The count includes the first signal, so any signal after it ends the run; the first
            // only reaches onFirst.
            if (++count > 1) {
                // Straight to the descriptor: another thread may hold the stream's lock.
                [[maybe_unused]] const ssize_t shown = write(STDERR_FILENO, quit.data(), quit.size());
                ExitRemovingTemporaries(exitStatus);
            }
            // onFirst runs on this watcher thread, not on the main thread.
            onFirst(signal);
        }
    }).detach();
}

} // namespace app
