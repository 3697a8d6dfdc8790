// The front end of the suite: its commands drive the same controllers as the windows,
// which it opens when no command is given.
#include "LowCoreBase/base/AtomicFile.h"
#include "LowCoreBase/base/Counted.h"
#include "app/application/DefaultsKeys.h"
#include "app/console/Commands.h"
#include "app/console/ConsoleApplication.h"
#include "app/jobs/ConvertController.h"
#include "app/jobs/ExtractController.h"
#include "app/jobs/LastLog.h"
#include "appbase/shared/ConsoleProgram.h"
#include "appbase/shared/InputLoader.h"
#include "appbase/shared/WindowProgram.h"
#include "platform/Allocator.h"
#include "platform/foundation/SystemInfo.h"
#include "vexa/extractor/formats.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::plist::Value;

namespace {

// Printed to standard error with kExitUsage when no command is given and no window can open, and
// to standard output for --help.
const char* const kUsage =
    "usage: quenby [gui]\n"
    "       quenby convert MOVIE... [-o OUTPUT] [--options FILE.tvo] [--set KEY=VALUE]... [--yes|--no]\n"
    "                      [--log FILE]\n"
    "       quenby extract MOVIE... [-o FOLDER] [--all] [--images png|swf|fla] [--texts txt|html|rtf|...]...\n"
    "                      [--log FILE] [--yes|--no]\n"
    "       quenby options show|save FILE.tvo|load FILE.tvo|set KEY=VALUE...|reset|patch NAME\n"
    "       quenby components list|add PATH...|fill|folders\n"
    "       quenby log save FILE\n"
    "       quenby COMMAND --help\n"
    "       quenby --version\n"
    "\n"
    "MOVIE is a SWF file or a projector (a Mac application or a Windows program) that\n"
    "carries one. With no command, and a display to show it on, the window opens.\n";

// Shown only for "quenby gui --help"; main prints it before checking the system's requirements.
const char* const kGuiHelp =
    "usage: quenby gui [TOOLKIT OPTIONS]\n"
    "\n"
    "Opens the window: the Convert, Extract and About panels, the menus, and the\n"
    "Components window. It needs a display: DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM\n"
    "set (plain 'quenby' opens it too where there is one). Options after 'gui' go to the\n"
    "window toolkit. Every job of the window also runs from the console (quenby --help).\n";

// Printed to standard output when --help appears anywhere among the convert arguments. An unknown
// option or a missing movie prints it to standard error.
const char* const kConvertHelp =
    "usage: quenby convert MOVIE... [options]\n"
    "\n"
    "Rebuilds each movie as an editable FLA document. Without -o the document goes\n"
    "beside the movie as NAME_conv.fla.\n"
    "\n"
    "  -o, --output PATH    the FLA document (one movie), or the folder the documents go\n"
    "                       into (a folder that exists, a path ending in '/', or several\n"
    "                       movies; movies of one name get NAME_conv (2).fla, ...)\n"
    "  --options FILE.tvo   take the options of this option file for this run\n"
    "  --set KEY=VALUE      set one option for this run (see 'quenby options show')\n"
    "  --yes, --no          answer every question of the conversion so\n"
    "  --log FILE           also save the untranslated log into FILE\n"
    "\n"
    "The log goes to standard output, warnings and errors to standard error, progress to\n"
    "the terminal (or, without one, \"progress: N%\" lines among the log). Ctrl-C\n"
    "cancels the conversion at its next step; nothing half-written stays behind.\n"
    "Exit status: 0 all converted, 1 a movie failed, 2 a usage error, 130 cancelled.\n";

// Shown for "quenby extract --help"; the format names it lists must match the names that
// formats_of(kind).named accepts.
const char* const kExtractHelp =
    "usage: quenby extract MOVIE... [options]\n"
    "\n"
    "Writes the objects of each movie into a folder, one subfolder per kind: Images,\n"
    "Shapes, Moprhs (morphs: the folder is spelt so), Fonts, Texts, Sounds, Videos,\n"
    "Buttons, Sprites, Frames, Scripts.\n"
    "Without -o the folder is the movie's path without its extension (a movie whose\n"
    "name has none, a Mac projector \"Intro\", gets \"Intro_objects\").\n"
    "\n"
    "  -o, --output FOLDER  the movie's folder; a path ending in '/', or several movies:\n"
    "                       the folder each movie gets a folder in, named after the movie\n"
    "                       (numbered \" (2)\"... when names repeat)\n"
    "  --KIND FORMAT        extract this kind in this format; KIND and its FORMATs:\n"
    "      images   png (PNG, or JPEG for JPEG bitmaps), swf, fla\n"
    "      texts    txt, html, rtf, swf, fla\n"
    "      sounds   wav (WAV, MP3 or the stored data), swf, fla\n"
    "      video    flv, avi, mpeg, swf, fla\n"
    "      scripts  as, pcode, hex, pcodehex (files NAME.as, NAME.pcode.txt,\n"
    "               NAME.hex.txt, NAME.pcodehex.txt: the formats share a folder)\n"
    "      shapes, morphs, fonts, buttons, sprites, frames   swf, fla\n"
    "  --all                every kind, in the first format of its line above (further\n"
    "                       --KIND options change single kinds)\n"
    "  --log FILE           also save the untranslated log into FILE\n"
    "  --yes, --no          accepted as 'quenby convert' takes them; extraction asks nothing\n"
    "\n"
    "An option's value may also follow an '=' (--images=png). With --all or --KIND\n"
    "options only the kinds named are extracted; without them the kinds chosen last\n"
    "time (as the Extract panel remembers them), or the first time those of --all.\n"
    "The choices are remembered.\n"
    "\n"
    "--frames writes each frame as a movie of its own with everything it shows: a\n"
    "bitmap shown in every frame is in every frame's movie.\n"
    "\n"
    "Each object is logged on standard output as it is written; objects that could not\n"
    "be written are warnings on standard error, and the extraction goes on; a movie of\n"
    "which no object could be written failed. Progress goes to the terminal (or,\n"
    "without one, \"progress: N%\" lines among the log). Ctrl-C cancels at the next\n"
    "object, and SIGTERM or SIGHUP quit there; what was written stays, nothing\n"
    "half-written.\n"
    "Exit status: 0 all movies extracted (warnings or not), 1 a movie failed, 2 a usage\n"
    "error, 130 cancelled.\n";

// The statuses it gives match Options: kExitFailed when a file or the settings could not be
// written or read, kExitUsage for a refused value or an unknown verb.
const char* const kOptionsHelp =
    "usage: quenby options show          every option with its value (disabled ones, and ones no\n"
    "                                     conversion reads yet, marked)\n"
    "       quenby options save FILE.tvo write the stored options into an option file\n"
    "       quenby options load FILE.tvo store the options of an option file\n"
    "       quenby options set KEY=VALUE store one or more option values\n"
    "       quenby options reset         store the defaults\n"
    "       quenby options patch NAME    switch a patch (a named set of values) on or off\n"
    "\n"
    "The stored options are what 'quenby convert' uses unless told otherwise. Values:\n"
    "yes/no for switches, whole numbers for choices (the index of the item), numbers for\n"
    "sliders, text for names and paths (no control characters: the settings file cannot\n"
    "hold them). Exit status: 0 done, 1 the options were not stored (the reason is said)\n"
    "or an option file could not be read or written, 2 a usage error or a refused value.\n";

// ---- convert --------------------------------------------------------------------------

std::string OutputFor(const std::string& input, const std::string& output, bool several)
{
    // Without -o, the document is the proposed one beside the movie. With -o it is a folder when
    // there are several movies, the path ends in '/', or it names an existing directory. For
    // example, "-o out/" with a/test.swf gives out/test_conv.fla. A plain path without the
    // extension gets one: "doc" becomes "doc.fla".
    if (output.empty())
        return app::ProposeOutputs(input).outputFile;
    std::error_code ec;
    // With several movies, -o is always taken as a folder, even one that does not exist yet;
    // MakeDocumentFolder creates it later. The error_code keeps is_directory from throwing.
    if (several || output.back() == '/' || fs::is_directory(output, ec)) {
        const fs::path name = fs::path(app::ProposeOutputs(input).outputFile).filename();
        return (fs::path(output) / name).string();
    }
    // The extension is compared in lower case, so "Doc.FLA" is kept as given rather than becoming
    // "Doc.FLA.fla".
    std::string ext = fs::path(output).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".fla" ? output : output + ".fla";
}

// Two movies of one run that would write to one place (a/test.swf and b/test.swf into one
// folder) must not overwrite each other: the later ones get "test_conv (2).fla", "test (2)".
std::string DistinctInRun(std::set<std::string>& taken, const std::string& path, bool isFile)
{
    // Only the paths of this run are compared, as strings; files already on disk are not
    // consulted. For a file the number goes before the extension, for a folder after its whole
    // name. If taken already holds "out/test_conv.fla", the next one is "out/test_conv (2).fla",
    // then "(3)".
    const fs::path p(path);
    const std::string stem = isFile ? p.stem().string() : p.filename().string();
    const std::string ext = isFile ? p.extension().string() : std::string();
    std::string candidate = path;
    for (int n = 2; !taken.insert(candidate).second; ++n)
        candidate = (p.parent_path() / (stem + " (" + std::to_string(n) + ")" + ext)).string();
    return candidate;
}

// The arguments with "--option=value" taken as "--option value", up to a "--".
std::vector<std::string> SplitOptionValues(int argc, char** argv)
{
    // Only arguments beginning with "--" are split, and only at their first '='. So "--set=A=B"
    // gives "--set" and "A=B", while "-o=x" stays whole. From "--" on nothing is split, and "--"
    // itself is kept so the parsers still see it.
    std::vector<std::string> args;
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        options = options && a != "--";
        const auto equals = a.find('=');
        if (options && a.starts_with("--") && equals != std::string::npos) {
            args.push_back(a.substr(0, equals));
            args.push_back(a.substr(equals + 1));
        } else {
            args.push_back(a);
        }
    }
    return args;
}

// Pointers to `args` in the argv form the parsers read.
std::vector<char*> ArgvOf(std::vector<std::string>& args)
{
    // The pointers point into the strings of args, so args must outlive them and must not be
    // resized; Convert and Extract keep both as locals for the whole command.
    std::vector<char*> pointers;
    for (std::string& a : args)
        pointers.push_back(a.data());
    return pointers;
}

// Appends the saved-log text of the panel's log to `path`.
bool AppendLog(ConsoleApplication& program, const std::string& path)
{
    // Append mode keeps what the file already holds. With several movies, each movie's log follows
    // the one before, under its own header. It returns false when the file cannot be opened,
    // written in full or closed.
    const std::string text = app::SavedLogText(program.App().logToSave(), program.App().buildVersion());
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// " (2 warnings)" after the closing line of a job that logged two; empty for none.
std::string WarningNote(const app::JobLog& log)
{
    // Only the warnings are counted; a job without any gets no note at all.
    const std::size_t warnings = log.LocalCount(app::LogKind::Warning);
    if (warnings == 0)
        return {};
    return " (" + Str::Counted(warnings, "warning", "warnings") + ")";
}

// Whether the extraction left out a kind the movie holds, for want of its format.
bool LeftOutGroups(const app::JobLog& log)
{
    // The test relies on this exact wording of the log's line for a left-out group.
    return log.AnyPlain([](std::string_view l) { return l.find("; the group is left out.") != std::string_view::npos; });
}

// What the loop over the movies needs of one kind of job.
struct MovieJob {
    // The shown panel that each movie is opened into and run by; the loop calls its job controls
    // between the application's actions.
    app::JobController& controller;
    // The output the user chose for one movie (given absolute); empty: the one proposed.
    std::function<std::string(const std::string& input)> outputFor;
    // The closing line of a job that ran to its end, `note` saying how many warnings it
    // logged; false when the movie still failed (nothing of it could be written).
    std::function<bool(const std::string& note)> reportSuccess;
    // Readies the place of the output before the job starts; false (having said why)
    // when the movie cannot be started. None: the job makes its place itself.
    std::function<bool(const std::string& output)> prepareOutput = {};
    // Whether the last movie's memory is left to go back with the process's, in one
    // step. Not for a job with a long log (a line per object extracted): the copy of it
    // kept for `quenby log save` would then stand on top of the movie, where it otherwise
    // takes the movie's place.
    bool leavesItsLastMovie = false;
};

// Makes the folder a document goes into, with its missing parents; false, having named
// the folder and the system's reason, when it cannot be made.
bool MakeDocumentFolder(const std::string& document)
{
    // A bare file name has no parent folder, so nothing needs making. An existing directory is
    // accepted as it is. When creation fails without an error code, the message says the path is
    // not a folder.
    const fs::path folder = fs::path(document).parent_path();
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec) || fs::create_directories(folder, ec))
        return true;
    std::fprintf(stderr, "error: Cannot create folder \"%s\": %s.\n", folder.c_str(),
                 ec ? ec.message().c_str() : "it is not a folder");
    return false;
}

// Runs the job over each movie in turn, as opening each movie and pressing the start
// button would. Ctrl-C cancels the running job and the rest; SIGTERM and SIGHUP quit
// the application, which stops the job and removes what it wrote only in part.
int RunForEachMovie(ConsoleApplication& program, const MovieJob& job, const std::vector<std::string>& inputs,
                    const std::string& logFile, sigset_t signals)
{
    // The movies run one after another on one panel, with the main queue run until each job ends.
    app::QuenbyController& application = program.App();
    app::JobController& controller = job.controller;
    std::atomic<bool> cancelRequested{false};
    std::atomic<int> quitSignal{0};
    // The watcher only sets the flags, interrupts any question waiting on the console, and queues
    // the real work on the main queue. On the main thread, SIGINT triggers mainAction, which
    // cancels the job only while one is in progress. SIGTERM and SIGHUP call
    // applicationShouldTerminate(false), which cancels the job without asking, waits for it and
    // removes its partial output.
    app::WatchSignals(signals, [&](int signal) {
        cancelRequested = true;
        program.Alerts().Interrupt();
        if (signal != SIGINT) {
            quitSignal = signal;
            std::fprintf(stderr, "\nquenby: quitting: the job stops at its next step, and what it wrote only in part "
                                 "is removed\n");
        }
        program.Main().Perform(
            [&, signal] {
                if (signal != SIGINT)
                    application.applicationShouldTerminate(false);
                else if (controller.inProgress())
                    controller.mainAction();
            },
            false);
    }, kExitCancelled);

    // The settings and the last job's log are written once, when the run ends, not at
    // every movie.
    struct EndOfRun {
        // The destructor runs on every way out of this function, early returns included. So writes
        // held since HoldWrites are always released, and the last log is always kept. A log that
        // cannot be kept is only a warning.
        ConsoleApplication& program;
        std::optional<app::SavedLog> lastLog;
        ~EndOfRun()
        {
            program.Defaults().ReleaseWrites();
            std::string why;
            if (lastLog && !app::KeepLastLog(std::move(*lastLog), &why))
                std::fprintf(stderr, "warning: the log could not be kept for 'quenby log save': %s\n", why.c_str());
        }
    } endOfRun{program, std::nullopt};
    // From here, settings changed by each movie are held and written once, when endOfRun goes out
    // of scope.
    program.Defaults().HoldWrites();

    int status = 0;
    // Movies not started because of a cancel make the run a cancelled one.
    bool notStarted = false;
    for (const std::string& input : inputs) {
        // A cancel that comes between movies stops before the next movie opens. The run then
        // returns kExitCancelled, even if earlier movies failed.
        if (cancelRequested) {
            notStarted = true;
            break;
        }
        std::error_code ec;
        // The path is made absolute and normalized before the existence check and openFile, so
        // relative movie paths are resolved against the current directory.
        const std::string absolute = fs::absolute(input, ec).lexically_normal().string();
        // A missing movie fails only itself; the loop goes on with the next one.
        if (!fs::exists(absolute, ec)) {
            std::fprintf(stderr, "error: The file %s does not exist%s%s.\n", absolute.c_str(), ec ? ": " : "",
                         ec ? ec.message().c_str() : "");
            status = kExitFailed;
            continue;
        }
        // A file the application does not take fails that movie, and the rest still run.
        if (!application.openFile(absolute)) {
            status = kExitFailed;
            continue;
        }
        // An empty output leaves the output that openFile proposed for the panel.
        const std::string output = job.outputFor(absolute);
        if (!output.empty())
            application.setOutput(output);

        std::printf("Movie: %s\n", absolute.c_str());
        std::fflush(stdout);
        // This runs after the "Movie:" line, so the folder error is printed under the movie it
        // concerns. Nothing is prepared when the proposed output is used.
        if (job.prepareOutput && !output.empty() && !job.prepareOutput(output)) {
            status = kExitFailed;
            continue;
        }
        // This applies only to the last movie of the list, and only for a job that sets
        // leavesItsLastMovie. Comparing addresses, not text, keeps a repeat of the last path
        // earlier in the list from counting as the last.
        controller.setLastOfTheRun(job.leavesItsLastMovie && &input == &inputs.back());
        // RunUntil keeps the main queue running while the job is active, which is where the work
        // queued by the signal watcher runs.
        application.startProcessAction();
        program.Main().RunUntil([&] { return !controller.jobActive(); });
        controller.waitForTheEndedJob();
        program.View().finishBar();
        // The log is taken after every movie, so the one kept at the end is the last movie's,
        // whether it failed or was cancelled.
        endOfRun.lastLog = program.TakeLog();
        if (!logFile.empty() && !AppendLog(program, logFile))
            std::fprintf(stderr, "quenby: cannot write the log to %s\n", logFile.c_str());
        // On SIGTERM or SIGHUP the results are not judged. After the loop the removed files are
        // named, and the status is 128 plus the signal: 143 for SIGTERM (15), 129 for SIGHUP (1).
        if (quitSignal != 0)
            break;
        // A Ctrl-C cancel returns at once, and the later movies are skipped.
        if (controller.wasCancelled())
            return kExitCancelled;
        // A positive errorCode counts as a job that ran to its end, and reportSuccess may still
        // fail the movie. Zero or below fails it.
        if (controller.errorCode() > 0) {
            if (!job.reportSuccess(WarningNote(controller.log())))
                status = kExitFailed;
            std::fflush(stdout);
            if (controller.cancelledWhenComplete())
                std::fputs("quenby: the interrupt came once the output was complete; it is kept whole.\n", stderr);
        } else
            status = kExitFailed;
        // A view that was told to terminate ends the whole run with kExitFailed.
        if (program.View().terminated())
            return kExitFailed;
        // The panel must be back at its settings before the next openFile and startProcessAction.
        controller.mainAction(); // back to the settings for the next movie
    }
    if (quitSignal != 0) {
        for (const auto& removed : application.removedOnQuit())
            std::fprintf(stderr, "quenby: removed the partial output %s\n", removed.c_str());
        return 128 + quitSignal;
    }
    return notStarted ? kExitCancelled : status;
}

int Convert(int argc0, char** argv0)
{
    // "--option=value" is split first, so the parser below only ever sees options and their values
    // as separate arguments.
    std::vector<std::string> args = SplitOptionValues(argc0, argv0);
    std::vector<char*> pointers = ArgvOf(args);
    const int argc = static_cast<int>(pointers.size());
    char** argv = pointers.data();
    std::vector<std::string> inputs, settings;
    std::string output, optionFile, logFile;
    auto answer = platform::ConsoleAlerts::Answer::Ask;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // A missing value exits at once with kExitUsage, before any application is made, so
        // nothing is stored.
        auto next = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quenby convert: %s needs %s\n", a.c_str(), what);
                std::exit(kExitUsage);
            }
            return argv[++i];
        };
        // --help anywhere, even after movies, prints the help and ends with 0.
        if (IsHelp(argv[i])) {
            std::fputs(kConvertHelp, stdout);
            return 0;
        } else if (a == "-o" || a == "--output") {
            output = next("a path");
        } else if (a == "--options") {
            optionFile = next("an option file");
        } else if (a == "--set") {
            settings.push_back(next("KEY=VALUE"));
        } else if (a == "--log") {
            logFile = next("a file");
        } else if (a == "--yes") {
            answer = platform::ConsoleAlerts::Answer::Yes;
        } else if (a == "--no") {
            answer = platform::ConsoleAlerts::Answer::No;
        } else if (a == "--") {
            for (++i; i < argc; ++i)
                inputs.push_back(argv[i]);
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "quenby convert: unknown option %s\n%s", a.c_str(), kConvertHelp);
            return kExitUsage;
        } else {
            inputs.push_back(a);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "quenby convert: no movie given\n%s", kConvertHelp);
        return kExitUsage;
    }

    // Signals are blocked before the application is made. RunForEachMovie later watches this same
    // set.
    const sigset_t signals = app::BlockSignals();
    ConsoleApplication program(answer);
    auto* controller = program.LaunchWithPanel<app::ConvertController>(app::kConvertPanel);
    if (controller == nullptr)
        return kExitFailed;

    // The options of this run: the stored ones, then an option file, then --set; none
    // of them is stored.
    app::ConvertOptionModel& model = controller->model();
    // initOptions runs before every quit, so the options that --options and --set changed for this
    // run are not what the quit stores.
    const auto quitWith = [&](int status) {
        model.initOptions();
        return program.QuitWith(status);
    };
    if (!optionFile.empty()) {
        std::vector<std::string> warnings;
        std::string error;
        // An option file that cannot be read is a usage error here (kExitUsage). For "quenby
        // options load" the same failure gives kExitFailed.
        if (!model.loadOptionsFile(optionFile, warnings, &error)) {
            std::fprintf(stderr, "quenby convert: %s: %s\n", optionFile.c_str(), error.c_str());
            return quitWith(kExitUsage);
        }
        app::PrintWarnings(warnings);
    }
    // Settings are applied in order and after the option file. So --set overrides the file, and a
    // later --set of the same key wins.
    for (const auto& s : settings)
        if (!app::ApplySetting(model, s, "quenby"))
            return quitWith(kExitUsage);

    std::set<std::string> outputs;
    // With -o out, a/test.swf and b/test.swf become out/test_conv.fla and out/test_conv (2).fla.
    // Without -o they go beside their own movies and do not clash. A conversion that ran to its
    // end is always reported as a success. MakeDocumentFolder prepares each output, and the last
    // movie is left for the process's exit.
    const MovieJob job{
        *controller,
        [&](const std::string& input) {
            return DistinctInRun(outputs, OutputFor(input, output, inputs.size() > 1), true);
        },
        [&](const std::string& note) {
            std::printf("FLA document: %s%s\n", controller->jobOutput().c_str(), note.c_str());
            return true;
        },
        MakeDocumentFolder,
        true,
    };
    // The run's status passes through quitWith, so the options are reset before the quit stores
    // them.
    return quitWith(RunForEachMovie(program, job, inputs, logFile, signals));
}

// ---- extract --------------------------------------------------------------------------

// The command's name of each kind, in the order of its help and of its "Kinds:" line.
// The formats a kind takes, and the one --all chooses, are the kind's table's
// (vexa/extractor/formats.h).
struct GroupName {
    vexa::tree::resource_kind kind;
    const char* option;
};

// The option names checked against each "--KIND" argument, and the order of the "Kinds:" line.
constexpr GroupName kExtractGroupNames[] = {
    {vexa::tree::resource_kind::images, "images"},   {vexa::tree::resource_kind::texts, "texts"},
    {vexa::tree::resource_kind::sounds, "sounds"},   {vexa::tree::resource_kind::video, "video"},
    {vexa::tree::resource_kind::scripts, "scripts"}, {vexa::tree::resource_kind::shapes, "shapes"},
    {vexa::tree::resource_kind::morphs, "morphs"},   {vexa::tree::resource_kind::fonts, "fonts"},
    {vexa::tree::resource_kind::buttons, "buttons"}, {vexa::tree::resource_kind::sprites, "sprites"},
    {vexa::tree::resource_kind::frames, "frames"},
};
// Each resource kind must have exactly one entry in the table, or the build fails.
static_assert(std::size(kExtractGroupNames) == vexa::tree::resource_kind_count, "every kind has its option");

// The place of a kind among the panel's choices.
std::size_t ChoiceOf(vexa::tree::resource_kind kind)
{
    // The result is the kind's position in ExportGroups, which is the index that setChoice and
    // choice take. A kind that is not found gives the number of groups.
    const auto& groups = app::ExportGroups();
    return static_cast<std::size_t>(
        std::find_if(groups.begin(), groups.end(), [kind](const app::ExportGroup& g) { return g.kind == kind; }) -
        groups.begin());
}

void ChooseAll(app::ExtractController& controller)
{
    // Every kind is switched on in the format code that its format table gives for --all.
    for (const GroupName& g : kExtractGroupNames)
        controller.setChoice(ChoiceOf(g.kind), {true, vexa::extractor::formats_of(g.kind).for_all});
}

int Extract(int argc0, char** argv0)
{
    std::vector<std::string> args = SplitOptionValues(argc0, argv0);
    std::vector<char*> pointers = ArgvOf(args);
    const int argc = static_cast<int>(pointers.size());
    char** argv = pointers.data();
    std::vector<std::string> inputs;
    std::string output, logFile;
    bool all = false;
    std::vector<std::pair<std::size_t, int>> chosen;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quenby extract: %s needs %s\n", a.c_str(), what);
                std::exit(kExitUsage);
            }
            return argv[++i];
        };
        // "--images=png" has already been split, so only the bare "--KIND" needs to match here.
        const auto group = std::find_if(std::begin(kExtractGroupNames), std::end(kExtractGroupNames),
                                        [&](const GroupName& g) { return a == std::string("--") + g.option; });
        if (IsHelp(argv[i])) {
            std::fputs(kExtractHelp, stdout);
            return 0;
        } else if (group != std::end(kExtractGroupNames)) {
            const std::string name = next("a format");
            const vexa::extractor::format_row* format = vexa::extractor::formats_of(group->kind).named(name);
            if (format == nullptr) {
                std::fprintf(stderr, "quenby extract: %s is not a format of %s (see 'quenby extract --help')\n",
                             name.c_str(), group->option);
                return kExitUsage;
            }
            // The choices are kept as the panel's index and the format's code, and applied in
            // order later, so a kind given twice takes its later format.
            chosen.emplace_back(ChoiceOf(group->kind), format->code);
        } else if (a == "--all") {
            // --all combines with --KIND options: ChooseAll runs first, and the named kinds are
            // applied on top of it.
            all = true;
        } else if (a == "--yes" || a == "--no") {
            // Extraction asks nothing; taken as conversion takes them, for one command line.
        } else if (a == "-o" || a == "--output") {
            output = next("a folder");
        } else if (a == "--log") {
            logFile = next("a file");
        } else if (a == "--") {
            for (++i; i < argc; ++i)
                inputs.push_back(argv[i]);
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "quenby extract: unknown option %s\n%s", a.c_str(), kExtractHelp);
            return kExitUsage;
        } else {
            inputs.push_back(a);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "quenby extract: no movie given\n%s", kExtractHelp);
        return kExitUsage;
    }

    const sigset_t signals = app::BlockSignals();
    ConsoleApplication program(platform::ConsoleAlerts::Answer::Ask);
    auto* panel = program.LaunchWithPanel<app::ExtractController>(app::kExtractPanel);
    if (panel == nullptr)
        return kExitFailed;
    app::ExtractController& controller = *panel;

    // The kinds of this run: the ones named, else the remembered ones, else all.
    if (all || !chosen.empty() || !program.Defaults().Get("ExportOptions")) {
        if (all || chosen.empty())
            ChooseAll(controller);
        else
            for (std::size_t i = 0; i < app::ExportGroups().size(); ++i)
                controller.setChoice(i, {false, 0});
        for (const auto& [group, format] : chosen)
            controller.setChoice(group, {true, format});
    }
    // When the remembered choices have every kind off, there is nothing to extract. The panel's
    // own alert text is printed, and the command quits with kExitUsage.
    bool any = false;
    for (std::size_t i = 0; i < app::ExportGroups().size(); ++i)
        any = any || controller.choice(i).on;
    if (!any) {
        std::fprintf(stderr, "quenby extract: %s %s\n", program.Bundle().LocalizedString("allertExportNothingTitle").c_str(),
                     program.Bundle().LocalizedString("allertExportNothingMessage").c_str());
        return program.QuitWith(kExitUsage);
    }

    // Which kinds are in force, and why: a remembered choice is easily forgotten.
    std::string kinds;
    // The kinds are listed in table order. "?" stands for a chosen format code that the kind's
    // table does not hold.
    for (const GroupName& g : kExtractGroupNames) {
        const auto choice = controller.choice(ChoiceOf(g.kind));
        if (!choice.on)
            continue;
        const vexa::extractor::format_row* format = vexa::extractor::formats_of(g.kind).find(choice.format);
        kinds += std::string(kinds.empty() ? "" : ", ") + g.option + " " + (format != nullptr ? format->option : "?");
    }
    // The reason tells where the choice came from: the command line, the choices stored last time,
    // or all kinds because nothing was stored.
    std::printf("Kinds: %s (%s)\n", kinds.c_str(),
                all || !chosen.empty() ? "as given"
                : program.Defaults().Get("ExportOptions") ? "chosen last time; --all or --KIND FORMAT chooses others"
                                                          : "all, the first time");
    std::fflush(stdout);

    std::set<std::string> folders;
    const MovieJob job{
        controller,
        [&](const std::string& input) {
            // A single movie with a plain -o uses that path as its folder. Several movies, or a
            // path ending in '/', get the proposed folder's name inside it. For example,
            // a/intro.swf and b/intro.swf with -o out give out/intro and out/intro (2).
            std::string folder = app::ProposeOutputs(input).outputFolder;
            // As with convert: a path ending in '/' holds the movies' folders; a plain
            // path is the one movie's folder.
            if (!output.empty())
                folder = inputs.size() > 1 || output.back() == '/'
                             ? (fs::path(output) / fs::path(folder).filename()).string()
                             : output;
            return DistinctInRun(folders, folder, false);
        },
        [&](const std::string& note) {
            // The folder is made when the first object is written: a movie with none of the
            // chosen kinds leaves no folder, and naming one would send the user looking.
            std::error_code ec;
            // The folder exists only if an object was written, so its absence picks between the
            // two "Nothing was extracted" messages. Either way the movie does not count as failed.
            if (fs::is_directory(controller.jobOutput(), ec))
                std::printf("Output folder: %s%s\n", controller.jobOutput().c_str(), note.c_str());
            else if (LeftOutGroups(controller.log()))
                std::printf("Nothing was extracted: the chosen kinds this movie holds cannot be extracted in "
                            "their chosen formats yet.\n");
            else
                std::printf("Nothing was extracted: the movie holds none of the chosen kinds.\n");
            return true;
        },
    };
    // The kinds chosen are remembered, or the user is told they are not.
    return program.QuitWith(RunForEachMovie(program, job, inputs, logFile, signals));
}

// ---- options --------------------------------------------------------------------------

void ShowOptions(const app::ConvertOptionModel& model, const platform::Bundle& bundle)
{
    // Each category must be a dictionary with a string "name" and a "params" array; any other
    // entry, and any key that is not a string, is skipped without a word.
    for (const Value& category : model.categories()) {
        const auto* c = category.AsDictionary();
        const Value* name = c ? c->Find("name") : nullptr;
        const Value* params = c ? c->Find("params") : nullptr;
        if (!name || !name->AsString() || !params || !params->AsArray())
            continue;
        std::printf("%s\n", bundle.LocalizedString(*name->AsString()).c_str());
        for (const Value& key : *params->AsArray()) {
            if (!key.AsString())
                continue;
            const std::string& k = *key.AsString();
            const std::string shown = app::ShownOption(model, bundle, k);
            std::printf("  %-30s %s%s\n    %s\n", k.c_str(), shown.c_str(), model.isDisabled(k) ? "  [disabled]" : "",
                        bundle.LocalizedString(k).c_str());
        }
    }
    // The Patches heading is printed only when there are patches.
    if (model.patchCount() > 0)
        std::printf("Patches\n");
    for (std::size_t i = 0; i < model.patchCount(); ++i)
        std::printf("  %-30s %s\n    %s\n", model.patchName(i).c_str(), model.patchIsOn(i) ? "on" : "off",
                    bundle.LocalizedString(model.patchName(i)).c_str());
}

// The Convert panel is launched for its option model. Launching with no verb is a usage error and
// stores nothing.
int Options(int argc, char** argv)
{
    if (argc < 1 || IsHelp(argv[0])) {
        std::fputs(kOptionsHelp, argc < 1 ? stderr : stdout);
        return argc < 1 ? kExitUsage : 0;
    }
    ConsoleApplication program(platform::ConsoleAlerts::Answer::Ask);
    auto* controller = program.LaunchWithPanel<app::ConvertController>(app::kConvertPanel);
    if (controller == nullptr)
        return kExitFailed;
    // Quitting stores the options, changed or not.
    const auto quitWith = [&](int status) { return program.QuitWith(status); };
    app::ConvertOptionModel& model = controller->model();
    const std::string verb = argv[0];
    // show and save change nothing, and quit through QuitWith, where options that could not be
    // stored are only a warning.
    if (verb == "show" && argc == 1) {
        ShowOptions(model, program.Bundle());
        return quitWith(0);
    }
    if (verb == "save" && argc == 2) {
        std::string error;
        if (!model.saveOptionsFile(argv[1], &error)) {
            std::fprintf(stderr, "quenby options: the options were not saved to %s: %s\n", argv[1], error.c_str());
            return quitWith(kExitFailed);
        }
        return quitWith(0);
    }
    if (verb == "load" && argc == 2) {
        std::vector<std::string> warnings;
        std::string error;
        // An unreadable option file is kExitFailed, and the quit still stores the options as they
        // were.
        if (!model.loadOptionsFile(argv[1], warnings, &error)) {
            std::fprintf(stderr, "quenby options: %s: %s\n", argv[1], error.c_str());
            return quitWith(kExitFailed);
        }
        app::PrintWarnings(warnings);
    } else if (verb == "set" && argc >= 2) {
        // The first refused value resets the model with initOptions, so values accepted before it
        // in the same command are not stored either.
        for (int i = 1; i < argc; ++i)
            if (!app::ApplySetting(model, argv[i], "quenby")) {
                model.initOptions(); // nothing of a refused command is stored
                return quitWith(kExitUsage);
            }
    } else if (verb == "reset" && argc == 1) {
        model.defaultOptions();
    } else if (verb == "patch" && argc == 2) {
        std::size_t index = 0;
        // The patch is found by its exact name; when none matches, index ends equal to patchCount.
        while (index < model.patchCount() && model.patchName(index) != argv[1])
            ++index;
        if (index == model.patchCount()) {
            std::fprintf(stderr, "quenby options: no patch named %s (see 'quenby options show')\n", argv[1]);
            return quitWith(kExitUsage);
        }
        // corruptedItemAction is what switches the patch here, and the state printed is read back
        // after it.
        model.corruptedItemAction(index);
        std::printf("%s: %s\n", argv[1], model.patchIsOn(index) ? "on" : "off");
    } else {
        std::fprintf(stderr, "quenby options: unknown use\n%s", kOptionsHelp);
        return quitWith(kExitUsage);
    }
    // Storing them is what the command is for.
    std::string why;
    // For load, set, reset and patch, writing the settings is the result. If Quit fails, the
    // status is kExitFailed.
    if (!program.Quit(&why)) {
        std::fprintf(stderr, "quenby options: the options were not stored: %s\n", why.c_str());
        return kExitFailed;
    }
    return 0;
}

// ---- the window --------------------------------------------------------------------------

bool HasDisplay()
{
    // Any one of the three variables, set and not empty, counts as a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return true;
    return false;
}

// The window, with the program's name and whatever follows "gui" for the toolkit.
int Gui(int argc, char** argv)
{
    if (!HasDisplay()) {
        std::fprintf(stderr, "quenby: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                             "every job runs from the console (quenby --help)\n");
        return kExitFailed;
    }
    // The window program gets the program's name, the resource folder as found or unpacked by
    // ResourceFolder, and the arguments meant for the toolkit.
    return app::StartWindowProgram("quenby", "quenby_window", {ConsoleApplication::ResourceFolder().string()}, argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    // These set-up steps run before anything else, help and --version included.
    platform::TuneAllocator();
    TakeFileSizeLimitAsWriteError();
    // With no command the window opens, where there is a display for it.
    const bool window = argc < 2 && HasDisplay();
    // With no arguments and no display, the usage goes to standard error with kExitUsage. A help
    // option prints it to standard output with 0.
    if (!window && (argc < 2 || IsHelp(argv[1]))) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? kExitUsage : 0;
    }
    // The version printed is the bundle's CFBundleVersion, the same build that saved logs name in
    // their header.
    if (!window && IsVersion(argv[1])) {
        // The build the saved logs name.
        std::printf("quenby %s\n",
                    platform::Bundle(ConsoleApplication::ResourceFolder()).InfoString("CFBundleVersion").c_str());
        return 0;
    }
    // "gui --help" is answered before the requirements check, like the usage and --version, so it
    // works even on a system that lacks them.
    if (!window && std::strcmp(argv[1], "gui") == 0 && argc > 2 && IsHelp(argv[2])) {
        std::fputs(kGuiHelp, stdout);
        return 0;
    }
    // In place of a minimum system version: what the program needs, looked for.
    if (const auto missing = platform::MissingRequirements(); !missing.empty()) {
        std::fprintf(stderr, "quenby cannot run on this system (%s); it lacks:\n", platform::SystemVersion().c_str());
        for (const std::string& what : missing)
            std::fprintf(stderr, "  - %s\n", what.c_str());
        return kExitFailed;
    }
    if (window)
        return Gui(argc, argv);
    const std::string command = argv[1];
    // The program's name is put in place of "gui", so the shifted argv starts with it, as a
    // toolkit expects: "quenby gui -style x" gives Gui the arguments quenby, -style and x.
    if (command == "gui") {
        argv[1] = argv[0];
        return Gui(argc - 1, argv + 1);
    }
    // Each command gets only the arguments after its name. That count may be zero, which each
    // command treats as a usage error.
    if (command == "convert")
        return Convert(argc - 2, argv + 2);
    if (command == "extract")
        return Extract(argc - 2, argv + 2);
    if (command == "options")
        return Options(argc - 2, argv + 2);
    if (command == "components")
        return Components(argc - 2, argv + 2);
    if (command == "log")
        return Log(argc - 2, argv + 2);
    std::fprintf(stderr, "quenby: unknown command '%s'\n%s", command.c_str(), kUsage);
    return kExitUsage;
}
