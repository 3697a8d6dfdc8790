// The console front end of the converter: one movie in, one FLA document out, driven
// through the same controllers that its window will use.
#include "LowCoreBase/base/AtomicFile.h"
#include "appbase/shared/ConsoleProgram.h"
#include "appbase/shared/WindowProgram.h"
#include "converter/classes/NamedFormats.h"
#include "converter/console/ConsoleWindow.h"
#include "converter/controllers/GlobalSettings.h"
#include "converter/controllers/MainWindowDelegate.h"
#include "converter/datasources/OptionsTableDataSource.h"
#include "platform/Allocator.h"
#include "platform/foundation/SystemInfo.h"

#include "flaer/convert/Convert.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

// The resource folder built into the program (EmbeddedResources.cpp, generated).
extern const platform::EmbeddedResource TavroEmbeddedResources[];
// The array and its count always travel as a pair, to ConsoleProgram and to
// Bundle::LocateResources.
extern const std::size_t TavroEmbeddedResourceCount;

namespace fs = std::filesystem;
using platform::plist::Value;

namespace {

// kExitQuit is 128 plus SIGINT's number 2, the same rule the signal handler exits by: SIGTERM (15)
// gives 143 and SIGHUP (1) gives 129.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitQuit = 130;

// Printed on standard output only for "tavro gui --help" or "-h"; kUsage goes to standard error
// after a usage error and to standard output for --help.
const char* const kGuiHelp =
    "usage: tavro gui [MOVIE]\n"
    "\n"
    "Opens the converter's window, with MOVIE as its input when given: the start button,\n"
    "the movie and document fields, the log and the options table. It needs a display:\n"
    "DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set (plain 'tavro' opens it too where\n"
    "there is one). Every conversion also runs from the console (tavro --help).\n";

const char* const kUsage =
    "usage: tavro [gui [MOVIE]]\n"
    "       tavro MOVIE [-o OUTPUT.fla] [--options FILE.tvo] [--set KEY=VALUE]... [--yes|--no]\n"
    "                   [--log FILE] [--no-open]\n"
    "       tavro options show|save FILE.tvo|load FILE.tvo|set KEY=VALUE...|reset\n"
    "       tavro settings show|set KEY=VALUE...\n"
    "       tavro --help | --version\n"
    "\n"
    "Rebuilds one movie (a SWF file, or a projector that carries one) as an editable FLA\n"
    "document of authoring version 6, 7 or 8. Without -o the document goes beside the\n"
    "movie as NAME_conv.fla. With no arguments, and a display to show it on, the window\n"
    "opens ('tavro gui' asks for it, with MOVIE as its input).\n"
    "\n"
    "  -o, --output PATH    the FLA document (\".fla\" is added to another extension), or a\n"
    "                       folder that exists to put NAME_conv.fla into\n"
    "  --options FILE.tvo   take the options of this option file for this run (a file that\n"
    "                       lacks options is asked about; the missing ones take defaults)\n"
    "  --set KEY=VALUE      set one option for this run (see 'tavro options show')\n"
    "  --yes, --no          answer every question of the conversion so\n"
    "  --log FILE           append this run's log to FILE (by default, when the stored\n"
    "                       settings say so, to ~/tavro_conversion_log.txt)\n"
    "  --no-open            do not open the new document with the desktop\n"
    "\n"
    "The log goes to standard output, warnings and errors to standard error, progress to\n"
    "the terminal (or, without one, \"progress: N%\" lines among the log). A conversion\n"
    "cannot be cancelled: Ctrl-C asks whether to quit, and a second Ctrl-C (or SIGTERM,\n"
    "SIGHUP) quits at once. Exit status: 0 converted, 1 the conversion failed, 2 a usage\n"
    "error, 130 quit (143, 129 on SIGTERM, SIGHUP).\n";

// Options prints this to standard error when no verb is given, to standard output for a help word,
// and after any verb or argument count it does not know.
const char* const kOptionsHelp =
    "usage: tavro options show          every option with its value (disabled ones marked)\n"
    "       tavro options save FILE.tvo write the stored options into an option file\n"
    "       tavro options load FILE.tvo store the options of an option file\n"
    "       tavro options set KEY=VALUE store one or more option values\n"
    "       tavro options reset         store the defaults\n"
    "\n"
    "The stored options are what a conversion uses unless told otherwise. Option files\n"
    "are the same as quenby's. Values: yes/no for switches, whole numbers for choices\n"
    "(the index of the item), numbers for sliders, text for names and paths, #RRGGBB or\n"
    "#RRGGBBAA for colours. Exit status: 0 done, 1 the options were not stored (the\n"
    "reason is said) or an option file could not be read or written, 2 a usage error or a\n"
    "refused value.\n";

const char* const kSettingsHelp =
    "usage: tavro settings show          the stored settings\n"
    "       tavro settings set KEY=VALUE store settings: openFLA=yes|no (open a new document\n"
    "                                    with the desktop), createLog=yes|no (append each\n"
    "                                    run's log to the log file), logFileName=PATH\n"
    "Exit status: 0 stored, 1 the settings were not stored (the reason is said), 2 a usage\n"
    "error or a refused value.\n";

// The stored settings a command may change, and whether each is a switch.
const std::vector<std::pair<std::string, bool>> kSettings = {
    {"openFLA", true}, {"createLog", true}, {"logFileName", false}};

// Everything one run of the program shares, with the converter's settings and options.
struct Program : app::ConsoleProgram {
    // The base is built before the two members, so the defaults and bundle handed to them already
    // exist when they are constructed.
    explicit Program(platform::ConsoleAlerts::Answer answer)
        : ConsoleProgram("Tavro", {TavroEmbeddedResources, TavroEmbeddedResourceCount}, converter::NamedFormats(),
                         answer),
          settings(defaults), options(bundle, defaults)
    {
        // Both load what is stored, so every command starts from the user's stored settings and
        // options, not from the defaults.
        settings.initOptions();
        options.initOptions();
    }

    converter::GlobalSettings settings;
    converter::OptionsTableDataSource options;
};

// ---- convert ----------------------------------------------------------------------------

int Convert(int argc, char** argv)
{
    // argv starts after the program's name here, so index 0 is the first argument the user typed.
    std::string input, output, optionFile, logFile;
    std::vector<std::string> settings;
    bool noOpen = false;
    auto answer = platform::ConsoleAlerts::Answer::Ask;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the following argument as this option's value by advancing i; at the end of the
        // list it exits at once with status 2, e.g. "tavro a.swf -o" prints "tavro: -o needs a
        // path".
        auto next = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tavro: %s needs %s\n", a.c_str(), what);
                std::exit(kExitUsage);
            }
            return argv[++i];
        };
        if (a == "-o" || a == "--output") {
            output = next("a path");
        } else if (a == "--options") {
            optionFile = next("an option file");
        } else if (a == "--set") {
            // --set may repeat; the assignments are applied in the order given, after any option
            // file.
            settings.push_back(next("KEY=VALUE"));
        } else if (a == "--log") {
            logFile = next("a file");
        } else if (a == "--no-open") {
            noOpen = true;
        } else if (a == "--yes") {
            // The last of --yes and --no wins.
            answer = platform::ConsoleAlerts::Answer::Yes;
        } else if (a == "--no") {
            answer = platform::ConsoleAlerts::Answer::No;
        } else if (a == "--") {
            // "--" must come before any movie and be followed by exactly one argument: with argv
            // {"--", "-a.swf"}, argc is 2 and i is 0, so 0 + 2 == 2 holds and a movie whose name
            // begins with '-' is accepted.
            if (!input.empty() || i + 2 != argc) {
                std::fprintf(stderr, "tavro: one movie after --\n");
                return kExitUsage;
            }
            input = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "tavro: unknown option %s\n%s", a.c_str(), kUsage);
            return kExitUsage;
        } else if (input.empty()) {
            input = a;
        } else {
            std::fprintf(stderr, "tavro: one movie at a time (%s and %s given)\n", input.c_str(), a.c_str());
            return kExitUsage;
        }
    }
    if (input.empty()) {
        std::fprintf(stderr, "tavro: no movie given\n%s", kUsage);
        return kExitUsage;
    }

    // The returned set is kept and handed to WatchSignals below.
    const sigset_t signals = app::BlockSignals();
    Program program(answer);
    const app::AppServices services = program.Services();
    ConsoleWindow window;
    window.console().HookAlerts(*program.alerts);
    // Only this command gives the delegate an engine; Options passes none, since it never
    // converts.
    converter::MainWindowDelegate delegate(services, window, program.options, program.settings, TAVRO_BUILD_VERSION,
                                           ConvertSwfToFla);

    // The options and settings of this run: the stored ones, then an option file, then
    // --set, --log and --no-open; none of them is stored.
    if (!optionFile.empty()) {
        // A file that cannot be read, or a No to its missing options, ends the run with status 2,
        // where "options load" gives 1.
        std::vector<std::string> warnings;
        const bool loaded = delegate.loadSettings(optionFile, warnings);
        app::PrintWarnings(warnings);
        if (!loaded)
            return kExitUsage;
    }
    // Changes reach only program.options; nothing here calls saveOptionsToDefaults, so the stored
    // options stay as they were.
    for (const auto& s : settings)
        if (!app::ApplySetting(program.options, s, "tavro"))
            return kExitUsage;
    // --log turns log writing on for this run, whatever the stored createLog says.
    if (!logFile.empty()) {
        program.settings.set("createLog", Value(true));
        program.settings.set("logFileName", Value(logFile));
    }
    if (noOpen)
        program.settings.set("openFLA", Value(false));

    // Components of the movie are rebuilt from the program's component store.
    delegate.applicationDidFinishLaunching();
    // The error_code overloads keep these filesystem calls from throwing; on failure fs::absolute
    // returns an empty path.
    std::error_code ec;
    // openFile also proposes the output and sets the window's FLA name, which the folder case
    // below relies on.
    if (!delegate.openFile(fs::absolute(input, ec).string()))
        return kExitFailed;
    if (!output.empty()) {
        // An existing folder takes the proposed document's file name: with "-o out" and a proposed
        // "/m/a_conv.fla" the output becomes "out/a_conv.fla".
        if (fs::is_directory(output, ec))
            output = (fs::path(output) / fs::path(window.flaName()).filename()).string();
        // chooseOutput adds the document extension where the path lacks it.
        delegate.chooseOutput(fs::absolute(output, ec).string());
    }

    // There is no cancelling a conversion: Ctrl-C is the quit command, which asks first;
    // SIGTERM and SIGHUP quit at once. Quitting does not wait for the conversion.
    app::WatchSignals(
        signals,
        [&](int signal) {
            // The signal number is copied into the task, which then runs on the main loop.
            program.main.Perform(
                [&, signal] {
                    window.console().finishBar();
                    // Any signal other than SIGINT exits at once; SIGINT exits only when
                    // windowShouldClose agrees, which it does without asking when no run is
                    // active.
                    if (signal != SIGINT || delegate.windowShouldClose()) {
                        // _Exit skips stream flushing and exit handlers, so every output stream is
                        // flushed first, or the log's buffered lines would be lost.
                        std::fflush(nullptr);
                        std::_Exit(128 + signal);
                    }
                },
                false);
        },
        kExitQuit, "tavro");

    // The one movie of this run: its memory goes back with the process's.
    delegate.setLastOfTheRun(true);
    // startAction does nothing when checkFields refuses the input or output; checkFields shows an
    // alert that says why, and runActive then stays false.
    delegate.startAction();
    if (!delegate.runActive())
        return kExitFailed;   // refused, with an alert that says why
    // The loop ends when the run finishes, or when the window is terminated, which happens when
    // the run ends without clearing the converting state.
    program.main.RunUntil([&] { return !delegate.runActive() || window.terminated(); });
    window.console().finishBar();
    // A result code above 0 is what finished treats as success; 0 or below is a failed run.
    if (delegate.resultCode() <= 0 || window.terminated())
        return kExitFailed;
    // Only a successful run prints the document's path on standard output.
    std::printf("FLA document: %s\n", delegate.runOutput().c_str());
    return 0;
}

// ---- options ----------------------------------------------------------------------------

void ShowOptions(const converter::OptionsTableDataSource& options, const platform::Bundle& bundle)
{
    // Rows with no parameter are skipped and header rows are printed as plain lines; each option
    // shows its key padded to 30 columns, its value, a "[disabled]" mark when its cell is
    // disabled, and its description on the next line.
    for (int row = 0; row < options.numberOfRows(); ++row) {
        const auto name = options.parameterForRow(row);
        if (!name)
            continue;
        if (name->header) {
            std::printf("%s\n", name->text.c_str());
            continue;
        }
        const std::string key = *options.idForRow(row);
        std::printf("  %-30s %s%s\n    %s\n", key.c_str(), app::ShownOption(options, bundle, key).c_str(),
                    options.isCellEnabled(key) ? "" : "  [disabled]", name->text.c_str());
    }
}

int Options(int argc, char** argv)
{
    // With no verb, the help goes to standard error with status 2; a help word prints it to
    // standard output with status 0.
    if (argc < 1 || app::IsHelp(argv[0])) {
        std::fputs(kOptionsHelp, argc < 1 ? stderr : stdout);
        return argc < 1 ? kExitUsage : 0;
    }
    // The delegate is needed for save and load, which report failures through its alerts.
    Program program(platform::ConsoleAlerts::Answer::Ask);
    ConsoleWindow window;
    const app::AppServices services = program.Services();
    converter::MainWindowDelegate delegate(services, window, program.options, program.settings,
                                           TAVRO_BUILD_VERSION, nullptr);
    converter::OptionsTableDataSource& options = program.options;
    const std::string verb = argv[0];
    if (verb == "show" && argc == 1) {
        ShowOptions(options, program.bundle);
        return 0;
    }
    // Saving writes an option file only; it returns before the stored options are written.
    if (verb == "save" && argc == 2)
        return delegate.saveSettings(argv[1]) ? 0 : kExitFailed;
    // load, set and reset change the options in memory, then fall through to the single store
    // below.
    if (verb == "load" && argc == 2) {
        std::vector<std::string> warnings;
        const bool loaded = delegate.loadSettings(argv[1], warnings);
        app::PrintWarnings(warnings);
        if (!loaded)
            return kExitFailed;
    } else if (verb == "set" && argc >= 2) {
        // The first refused value ends the command with status 2 before anything is stored, so
        // earlier assignments are lost too.
        for (int i = 1; i < argc; ++i)
            if (!app::ApplySetting(options, argv[i], "tavro"))
                return kExitUsage;
    } else if (verb == "reset" && argc == 1) {
        options.resetOptions();
    } else {
        std::fprintf(stderr, "tavro options: unknown use\n%s", kOptionsHelp);
        return kExitUsage;
    }
    std::string why;
    // Failing to store gives status 1 with the reason.
    if (!options.saveOptionsToDefaults(&why)) {
        std::fprintf(stderr, "tavro options: the options were not stored: %s\n", why.c_str());
        return kExitFailed;
    }
    return 0;
}

// ---- settings ---------------------------------------------------------------------------

int Settings(int argc, char** argv)
{
    // Same rule as Options: no verb gives the help on standard error with status 2, a help word
    // prints it to standard output with status 0.
    if (argc < 1 || app::IsHelp(argv[0])) {
        std::fputs(kSettingsHelp, argc < 1 ? stderr : stdout);
        return argc < 1 ? kExitUsage : 0;
    }
    Program program(platform::ConsoleAlerts::Answer::Ask);
    const std::string verb = argv[0];
    if (verb == "show" && argc == 1) {
        // Switches read through flag, so a missing one shows "no"; other settings show their
        // stored value.
        for (const auto& [key, flag] : kSettings) {
            const Value* v = program.settings.data().Find(key);
            std::printf("  %-30s %s\n", key.c_str(), flag ? (program.settings.flag(key) ? "yes" : "no")
                                                           : app::ShownValue(v).c_str());
        }
        return 0;
    }
    // Past "show", only "set" with at least one assignment is accepted.
    if (verb != "set" || argc < 2) {
        std::fprintf(stderr, "tavro settings: unknown use\n%s", kSettingsHelp);
        return kExitUsage;
    }
    // Every assignment is checked before it is applied, and the first bad one exits with status 2
    // before the save, so nothing is stored.
    for (int i = 1; i < argc; ++i) {
        const std::string assignment = argv[i];
        const auto eq = assignment.find('=');
        const std::string key = assignment.substr(0, eq);
        // The value is everything after the first '=': "logFileName=a=b" sets logFileName to
        // "a=b"; without '=' the whole argument is the key and is refused below.
        const std::string text = eq == std::string::npos ? "" : assignment.substr(eq + 1);
        const auto setting =
            std::find_if(kSettings.begin(), kSettings.end(), [&](const auto& s) { return s.first == key; });
        if (eq == std::string::npos || setting == kSettings.end()) {
            std::fprintf(stderr, "tavro settings: '%s' is not KEY=VALUE with a known setting\n%s", argv[i],
                         kSettingsHelp);
            return kExitUsage;
        }
        // Switches take exactly "yes" or "no"; "true" or "1" is refused.
        if (setting->second && text != "yes" && text != "no") {
            std::fprintf(stderr, "tavro settings: %s takes yes or no\n", key.c_str());
            return kExitUsage;
        }
        // The text is checked as a string value, for switches as well, before it is converted.
        if (const auto why = app::OptionModel::unstorableReason(Value(text))) {
            std::fprintf(stderr, "tavro settings: %s: %s\n", key.c_str(), why->c_str());
            return kExitUsage;
        }
        // A switch is stored as a boolean and any other setting as its text.
        program.settings.set(key, setting->second ? Value(text == "yes") : Value(text));
    }
    std::error_code ec;
    std::string why;
    // The program's path comes from the Linux /proc link; if it cannot be read, ec is set and an
    // empty path is stored as "appPath".
    if (!program.settings.save(fs::read_symlink("/proc/self/exe", ec).string(), &why)) {
        std::fprintf(stderr, "tavro settings: the settings were not stored: %s\n", why.c_str());
        return kExitFailed;
    }
    return 0;
}

// ---- the window --------------------------------------------------------------------------

bool HasDisplay()
{
    // A display counts as present when any of the three variables is set and non-empty.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return true;
    return false;
}

// The window, with the program's name and whatever follows for the toolkit; a movie
// after "gui" is its input.
int Gui(int argc, char** argv, const std::string& movie)
{
    if (!HasDisplay()) {
        std::fprintf(stderr, "tavro: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                             "conversions run from the console (tavro --help)\n");
        return kExitFailed;
    }
    std::error_code ec;
    // The resource folder is found by the program's name and its embedded resource list.
    const fs::path resources =
        platform::Bundle::LocateResources("Tavro", {TavroEmbeddedResources, TavroEmbeddedResourceCount});
    // The window program receives the resource folder and the movie as an absolute path, or an
    // empty string when no movie was given.
    return app::StartWindowProgram("tavro", "tavro_window",
                                   {resources.string(), movie.empty() ? movie : fs::absolute(movie, ec).string()},
                                   argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    platform::TuneAllocator();
    TakeFileSizeLimitAsWriteError();
    // With no arguments the window opens, where there is a display for it.
    const bool window = argc < 2 && HasDisplay();
    // With no arguments and no display there is nothing to open, so the usage goes to standard
    // error with status 2.
    if (argc < 2 && !window) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    // window is true only when argc < 2, so past the check above !window means argv[1] exists.
    if (!window && app::IsHelp(argv[1])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!window && app::IsVersion(argv[1])) {
        std::printf("tavro %s\n", TAVRO_BUILD_VERSION);
        return 0;
    }
    // Only "gui" followed by a help word reaches the window's help; "gui" followed by a movie goes
    // on below.
    if (!window && std::strcmp(argv[1], "gui") == 0 && argc > 2 && app::IsHelp(argv[2])) {
        std::fputs(kGuiHelp, stdout);
        return 0;
    }
    // In place of a minimum system version: what the program needs, looked for.
    if (const auto missing = platform::MissingRequirements(); !missing.empty()) {
        // Every missing requirement is listed, one per line, before the program exits with status
        // 1.
        std::fprintf(stderr, "tavro cannot run on this system (%s); it lacks:\n", platform::SystemVersion().c_str());
        for (const std::string& what : missing)
            std::fprintf(stderr, "  - %s\n", what.c_str());
        return kExitFailed;
    }
    // The window case needs no argument rewriting: argv holds just the program's name.
    if (window)
        return Gui(argc, argv, "");
    // At most one movie may follow "gui".
    if (std::strcmp(argv[1], "gui") == 0) {
        if (argc > 3) {
            std::fprintf(stderr, "tavro gui: one movie at most\n%s", kUsage);
            return kExitUsage;
        }
        const std::string movie = argc == 3 ? argv[2] : "";
        // The program's name is moved into the "gui" slot so that argv + 1 begins with it; "tavro
        // gui" gives argc 1, and "tavro gui m.swf" gives 3 - 1 - 1 = 1, leaving the movie out of
        // what the toolkit sees.
        argv[1] = argv[0];
        return Gui(argc - 1 - (argc == 3 ? 1 : 0), argv + 1, movie);
    }
    // Subcommands get only what follows their word: "tavro options show" passes argc 1 and argv
    // {"show"}.
    if (std::strcmp(argv[1], "options") == 0)
        return Options(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "settings") == 0)
        return Settings(argc - 2, argv + 2);
    // Anything else is a conversion, given every argument after the program's name.
    return Convert(argc - 1, argv + 1);
}
