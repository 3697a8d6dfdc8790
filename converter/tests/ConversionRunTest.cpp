// The converter's conversion run: field checks, the worker, every failure with its
// alert and log line, the log file, the button animation and the quit prompt.
#include "converter/controllers/MainWindowDelegate.h"

#include "converter/tests/ConverterTestSupport.h"

#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Interface.h"
#include "LowCoreBase/base/Str.h"
#include "flaer/convert/Convert.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

using converter::MainWindowDelegate;
using platform::AlertRequest;
using platform::plist::Value;
using testing_support::CorpusPath;

namespace fs = std::filesystem;

namespace {

// A controller over a recording window, with the options read and the settings at
// their defaults (the log file in the test's folder, no document opened).
struct Session : TavroServices {
    // The engine defaults to the real converter, and tests pass a lambda in its place to fake a
    // failure or hold the worker. When readOptions is false the options table is never filled. The
    // internal-error test uses this to make a run end with kGeneral.
    explicit Session(converter::ConvertEngine engine = ConvertSwfToFla, bool readOptions = true)
        : options(bundle, defaults), settings(defaults), services(Services()),
          delegate(services, window, options, settings, "9.9", std::move(engine))
    {
        // The two overrides come after initOptions so that they are the values in force. openFLA
        // off keeps a run from opening the document unless a test turns it on. The log file name
        // points into this test's own folder.
        settings.initOptions();
        settings.set("openFLA", Value(false));
        settings.set("logFileName", Value((dir / "log.txt").string()));
        if (readOptions)
            options.initOptions();
    }
    // Starts the run with the given fields and waits for its completion.
    void Convert(const std::string& input, const std::string& output)
    {
        // The run reads its input and output from the recording window's fields. RunUntil pumps
        // the main loop until the delegate reports no active run. When startAction refuses the
        // fields, runActive is already false, so this returns at once.
        window.swf = input;
        window.fla = output;
        delegate.startAction();
        main.RunUntil([&] { return !delegate.runActive(); });
    }
    // Collects the alert titles in the order the alerts were raised, so a whole sequence of
    // prompts can be compared in one check.
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> t;
        for (const AlertRequest& r : alerts.requests)
            t.push_back(r.title);
        return t;
    }

    // Members are built in declaration order, not in the order the initialiser list shows them.
    // The delegate keeps the services, window, options and settings declared above it, so it must
    // stay the last member.
    converter::OptionsTableDataSource options;
    converter::GlobalSettings settings;
    RecordingWindow window;
    app::AppServices services;
    MainWindowDelegate delegate;
};

std::string ReadText(const fs::path& path)
{
    // Reads the file's bytes unchanged. If the file cannot be opened, the iterator starts at its
    // end and the result is an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Movie()
{
    // A well-formed corpus movie that converts successfully, used wherever a test needs a valid
    // input.
    return CorpusPath("swf-tags/DefineShape.swf").string();
}

} // namespace

TEST(ConversionRun, TheFieldsAreCheckedBeforeARun)
{
    struct Case {
        std::string name;
        // Every '@' in these strings is replaced by the folder path before use. For example,
        // "@/nowhere/out.fla" becomes the folder followed by "/nowhere/out.fla".
        std::string input, output;   // "@" stands for the test's folder
        std::string title, message;
    } cases[] = {
        {"no movie", "", "@/out.fla", "Choose the movie to convert first.", ""},
        {"missing movie", "@/gone.swf", "@/out.fla", "The file @/gone.swf does not exist.",
         "Choose a movie that exists."},
        {"no output", Movie(), "", "Choose where the FLA document goes first.", ""},
        {"no output folder", Movie(), "@/nowhere/out.fla", "The folder @/nowhere does not exist.",
         "Choose an FLA document in a folder that exists."},
        {"output is the movie", "@/copy.swf", "@/copy.swf", "The FLA document cannot go there.",
         "Choose an FLA document that is neither the movie itself nor a folder."},
        {"output is a folder", Movie(), "@", "The FLA document cannot go there.",
         "Choose an FLA document that is neither the movie itself nor a folder."},
    };
    for (const Case& c : cases) {
        Session r;
        const std::string at = r.dir.Path().string();
        auto place = [&](std::string s) {
            for (std::size_t p; (p = s.find('@')) != std::string::npos;)
                s.replace(p, 1, at);
            return s;
        };
        // copy.swf is copied in for every case so that "output is the movie" points at a real
        // movie. The other cases never touch it.
        fs::copy_file(Movie(), r.dir / "copy.swf");
        r.window.swf = place(c.input);
        r.window.fla = place(c.output);
        r.delegate.startAction();
        // A refused run must leave no trace: it is not active, not converting, raises exactly one
        // OK alert and never toggles the controls.
        EXPECT_FALSE(r.delegate.runActive()) << c.name;
        EXPECT_FALSE(r.delegate.isConverting()) << c.name;
        ASSERT_EQ(r.alerts.requests.size(), 1u) << c.name;
        EXPECT_EQ(r.alerts.requests[0].title, place(c.title)) << c.name;
        EXPECT_EQ(r.alerts.requests[0].message, c.message) << c.name;
        EXPECT_EQ(r.alerts.requests[0].buttons, (std::vector<std::string>{"OK"})) << c.name;
        // The run does not start: an error, not a note.
        EXPECT_EQ(r.alerts.requests[0].style, AlertRequest::Style::Critical) << c.name;
        // An empty list means the controls were never disabled, so nothing has to be restored.
        EXPECT_TRUE(r.window.controls.empty()) << c.name;
    }

    // A folder that takes no new file is refused before the run with the system's reason.
    Session r;
    // Where the folder cannot be sealed on this system, the check below is skipped by returning
    // early.
    const testing_support::SealedFolder folder(r.dir / "sealed", "a folder without room");
    if (!folder.Sealed())
        return;
    const fs::path& sealed = folder.Path();
    r.window.swf = Movie();
    r.window.fla = (sealed / "out.fla").string();
    r.delegate.startAction();
    EXPECT_FALSE(r.delegate.runActive());
    // A run that started all the same is let end before its alerts are looked at.
    r.main.RunUntil([&] { return !r.delegate.runActive(); });
    ASSERT_EQ(r.alerts.requests.size(), 1u);
    // The title carries the system's own reason after the path, here the text for a permission
    // error.
    EXPECT_EQ(r.alerts.requests[0].title,
              "The FLA document " + (sealed / "out.fla").string() + " cannot be written: Operation not permitted.");
    EXPECT_EQ(r.alerts.requests[0].message, "Choose an FLA document in a folder that takes new files.");
    EXPECT_EQ(r.alerts.requests[0].style, AlertRequest::Style::Critical);
    // The refused write must not leave a partial document in the folder.
    EXPECT_TRUE(fs::is_empty(sealed));
}

TEST(ConversionRun, EachFailureHasItsCodeAlertAndLogLine)
{
    struct Case {
        std::string name;
        // Each case writes its own file. The engine field lets a case fake the converter. logged
        // says whether the alert title is also the last line of the log.
        std::string file;             // written into the test's folder
        std::string bytes;
        converter::ConvertEngine engine;
        int code;
        std::string title;            // the reason, "@" the movie's path
        std::string message;
        bool logged;
    } cases[] = {
        {"projector without a movie", "Game.exe", std::string(64, 'x'), ConvertSwfToFla,
         MainWindowDelegate::kUnreadable,
         "Cannot read the file @. It is not a SWF movie or a projector that carries one.", "", false},
        {"not a movie", "broken.swf", "not a movie at all", ConvertSwfToFla, MainWindowDelegate::kBadData,
         "The file @ is not a valid SWF movie.", "", true},
        {"LZMA movie", "lzma.swf", ReadText(CorpusPath("swf-tags/lzma.swf")), ConvertSwfToFla,
         MainWindowDelegate::kBadData, "The file @ is LZMA-compressed: LZMA-compressed movies are not supported.", "",
         false},
        {"conversion failed", "movie.swf", ReadText(Movie()), [](auto...) { return false; },
         MainWindowDelegate::kEngineFailed, "Could not make an FLA document from @.",
         "If this keeps happening, please send the movie and the log file to the developers. ", true},
        {"engine threw", "movie.swf", ReadText(Movie()),
         [](auto...) -> bool { throw std::runtime_error("engine broke"); }, MainWindowDelegate::kEngineFailed,
         "Could not make an FLA document from @.",
         "If this keeps happening, please send the movie and the log file to the developers. ", true},
        // The engine has said why (the disk refused the document): nothing to send.
        {"document not written", "movie.swf", ReadText(Movie()),
         [](CSWF*, const char*, const char* name, const Tavro::Tuning&, CInterface* iface) {
             // The engine reports the disk error through the interface before it fails. In that
             // case the delegate leaves the alert's message empty instead of asking for the movie
             // to be sent.
             iface->SendCriticalError("Cannot create \"%s\" file.", name);
             return false;
         },
         MainWindowDelegate::kEngineFailed, "Could not make an FLA document from @.", "", false},
    };
    for (const Case& c : cases) {
        Session r(c.engine);
        // Opening is turned on here so that the empty opened list below shows a failure opens
        // nothing, even when asked to.
        r.settings.set("openFLA", Value(true));
        const std::string movie = (r.dir / c.file).string();
        // The temporary stream is flushed and closed at the end of this statement, before the run
        // reads the file.
        std::ofstream(movie, std::ios::binary) << c.bytes;
        r.Convert(movie, (r.dir / "out.fla").string());
        std::string title = c.title;
        // Only the first '@' is replaced, and each title holds exactly one.
        title.replace(title.find('@'), 1, movie);
        EXPECT_EQ(r.delegate.resultCode(), c.code) << c.name;
        ASSERT_EQ(r.alerts.requests.size(), 1u) << c.name;
        EXPECT_EQ(r.alerts.requests[0].title, title) << c.name;
        EXPECT_EQ(r.alerts.requests[0].message, c.message) << c.name;
        const auto lines = r.window.Lines();
        // For logged cases the alert title must be the final log line. For the others the log is
        // either empty or ends with a different line.
        EXPECT_EQ(!lines.empty() && lines.back() == title, c.logged) << c.name;
        // A failure opens nothing, never fills the bar, and the program goes on.
        EXPECT_TRUE(r.opened.empty()) << c.name;
        // Progress may move during a failed run, but it must never reach 100.
        EXPECT_EQ(std::count(r.window.progress.begin(), r.window.progress.end(), 100.0), 0) << c.name;
        EXPECT_FALSE(r.window.terminated) << c.name;
        EXPECT_FALSE(r.delegate.isConverting()) << c.name;
        EXPECT_FALSE(fs::exists(r.dir / "out.fla")) << c.name;
    }
}

// A class folder that cannot be made asks whether to go on; a No stops the run, which
// is the user's choice and no fault of the program's: the log and the alert say so, and
// nothing asks for the movie to be sent anywhere.
TEST(ConversionRun, ANoToAnErrorSaysTheAnswerStoppedTheRun)
{
    Session r;
    // This corpus movie carries classes, so the engine makes a class folder beside the output.
    const std::string movie = testing_support::CorpusPath("ruffle-avm1/as2_super_and_this_v6/test.swf").string();
    // A plain file named out_as stands where the class folder goes, so creating that folder fails
    // and the engine asks whether to go on.
    std::ofstream(r.dir / "out_as") << "a file where the class folder goes";
    // Alert answers are taken in order, one per request; this single 1 answers the engine's
    // question.
    r.alerts.answers = {1};   // No
    r.Convert(movie, (r.dir / "out.fla").string());
    const std::string stopped = "The conversion of " + movie + " was stopped by your answer.";
    EXPECT_EQ(r.delegate.resultCode(), MainWindowDelegate::kEngineFailed);
    // Exactly two alerts: the engine's question, then the note saying the answer stopped the run.
    ASSERT_EQ(r.alerts.requests.size(), 2u);
    EXPECT_EQ(r.alerts.requests[0].title, "An error has occured while saving FLP or AS file(s).");
    EXPECT_EQ(r.alerts.requests[1].title, stopped);
    EXPECT_EQ(r.alerts.requests[1].message, "");
    const auto lines = r.window.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), stopped);
    EXPECT_FALSE(fs::exists(r.dir / "out.fla"));
    EXPECT_FALSE(r.window.terminated);
}

TEST(ConversionRun, AnInternalErrorEndsTheProgramAfterWritingTheLog)
{
    // The options are never read here, which is what makes the run end in the internal error.
    Session r(ConvertSwfToFla, false);
    r.settings.set("createLog", Value(true));
    r.Convert(Movie(), (r.dir / "out.fla").string());
    EXPECT_EQ(r.delegate.resultCode(), MainWindowDelegate::kGeneral);
    ASSERT_EQ(r.alerts.requests.size(), 1u);
    EXPECT_EQ(r.alerts.requests[0].title, "Internal error.");
    EXPECT_EQ(r.alerts.requests[0].message,
              "If this keeps happening, please send the movie and the log file to the developers. "
              "The application will now quit.");
    EXPECT_TRUE(r.window.terminated);
    // Each entry has a header naming the build, the movie and the output, then the log lines, then
    // a blank line. "9.9" is the version passed to the delegate in Session.
    EXPECT_EQ(ReadText(r.dir / "log.txt"), "Build version 9.9. Converting " + Movie() + " to " +
                                               (r.dir / "out.fla").string() + " logs:\nInternal error.\n\n");
}

TEST(ConversionRun, ASuccessfulRunOpensTheDocumentWhenAsked)
{
    // Both settings are tried, each in a fresh session, so the only difference is whether
    // openDocument gets the output path.
    for (const bool open : {true, false}) {
        Session r;
        r.settings.set("openFLA", Value(open));
        const std::string output = (r.dir / "out.fla").string();
        r.Convert(Movie(), output);
        EXPECT_EQ(r.delegate.resultCode(), MainWindowDelegate::kSound);
        EXPECT_TRUE(r.alerts.requests.empty());
        EXPECT_TRUE(fs::is_regular_file(output));
        EXPECT_EQ(r.opened, open ? std::vector<std::string>{output} : std::vector<std::string>{});
        ASSERT_FALSE(r.window.progress.empty());
        // The bar starts at 0 and ends at 100 on a successful run.
        EXPECT_EQ(r.window.progress.front(), 0.0);
        EXPECT_EQ(r.window.progress.back(), 100.0);
        // The engine's own lines are the log: the run adds none of its own.
        const auto lines = r.window.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "Starting conversion...");
        EXPECT_EQ(lines.back(), "File conversion finished.");
        EXPECT_FALSE(r.delegate.isConverting());
        // The controls come back only when the animation has ended its cycle.
        EXPECT_EQ(r.window.controls, (std::vector<bool>{false}));
    }
}

TEST(ConversionRun, TheLogFileGetsOneEntryPerRun)
{
    Session r;
    const fs::path log = r.dir / "log.txt";
    // No log file wanted: none written.
    r.Convert(Movie(), (r.dir / "a.fla").string());
    EXPECT_FALSE(fs::exists(log));

    // The log is switched on only after the first run, so the file holds exactly the two entries
    // written below.
    r.settings.set("createLog", Value(true));
    r.Convert(Movie(), (r.dir / "a.fla").string());
    r.Convert(Movie(), (r.dir / "b.fla").string());
    const std::string text = ReadText(log);
    EXPECT_TRUE(Str::IsValidUtf8(text));
    const std::string first = "Build version 9.9. Converting " + Movie() + " to " + (r.dir / "a.fla").string() +
                              " logs:\nStarting conversion...\n";
    const std::string second = "Build version 9.9. Converting " + Movie() + " to " + (r.dir / "b.fla").string() +
                               " logs:\nStarting conversion...\n";
    // The first entry starts the file, and the second must appear somewhere after it.
    EXPECT_EQ(text.find(first), 0u) << text;
    const auto at = text.find(second);
    ASSERT_NE(at, std::string::npos) << text;
    // Each entry ends with its last line and a blank line.
    EXPECT_EQ(text.substr(at - 2, 2), "\n\n");
    EXPECT_TRUE(text.ends_with("\nFile conversion finished.\n\n")) << text;

    // An empty log leaves the file as it is.
    r.window.log.logArray().Clear();
    EXPECT_TRUE(r.delegate.writeLog());
    EXPECT_EQ(ReadText(log), text);
}

TEST(ConversionRun, ALogFileThatCannotBeWrittenIsSaid)
{
    Session r;
    r.settings.set("createLog", Value(true));
    // The folder does not exist, so opening the log file fails after the conversion itself has
    // finished.
    r.settings.set("logFileName", Value((r.dir / "no/such/folder/log.txt").string()));
    r.Convert(Movie(), (r.dir / "out.fla").string());
    // A log that cannot be written does not turn a good run into a failure. It adds one alert and
    // leaves kSound as the result.
    EXPECT_EQ(r.delegate.resultCode(), MainWindowDelegate::kSound);
    ASSERT_EQ(r.alerts.requests.size(), 1u);
    EXPECT_EQ(r.alerts.requests[0].title, "The log file could not be written.");
    // The message includes the path and the system's reason. Only that part is checked, so other
    // wording around it may vary.
    EXPECT_NE(r.alerts.requests[0].message.find("no/such/folder/log.txt: No such file or directory"),
              std::string::npos)
        << r.alerts.requests[0].message;
}

TEST(ConversionRun, TheAnimationEndsItsCycleBeforeTheControlsReturn)
{
    Session r;
    r.Convert(Movie(), (r.dir / "out.fla").string());
    ASSERT_FALSE(r.delegate.isConverting());
    // Three frames in when the run ended: 33 more, and only the last step returns them.
    r.delegate.showButtonImage();
    r.delegate.showButtonImage();
    r.delegate.showButtonImage();
    r.window.images.clear();
    // These 32 calls show Logo03 to Logo34, and the controls stay off throughout.
    for (int step = 0; step < 32; ++step)
        r.delegate.showButtonImage();
    EXPECT_EQ(r.window.controls, (std::vector<bool>{false}));
    EXPECT_EQ(r.window.rested, 0);
    // The 33rd call shows Logo35, the last of 36 frames (3 + 33 = 36). The counter wraps to 0, the
    // animation stops, the window is rested once and the controls are re-enabled.
    r.delegate.showButtonImage();
    EXPECT_EQ(r.window.controls, (std::vector<bool>{false, true}));
    EXPECT_EQ(r.window.rested, 1);
    EXPECT_FALSE(r.window.animating);
    EXPECT_EQ(r.delegate.currentImage(), 0u);
    EXPECT_EQ(r.window.images.front(), "Logo03.png");
    EXPECT_EQ(r.window.images.back(), "Logo35.png");
    // ImageName pads the number to two digits: 9 gives Logo09.png, and 10 needs no padding.
    EXPECT_EQ(MainWindowDelegate::ImageName(9), "Logo09.png");
    EXPECT_EQ(MainWindowDelegate::ImageName(10), "Logo10.png");
}

TEST(ConversionRun, QuittingDuringARunAsksFirst)
{
    // The conversion waits until the prompts are answered.
    std::promise<void> gate;
    // A shared_future is copied into the engine lambda, so the worker blocks on it until
    // set_value. This keeps the run active while the quit prompts are answered.
    std::shared_future<void> opened = gate.get_future().share();
    Session r([opened](auto...) {
        opened.wait();
        return true;
    });
    // With no run in progress, the window may close without any prompt.
    EXPECT_TRUE(r.delegate.windowShouldClose());
    EXPECT_TRUE(r.alerts.requests.empty());

    r.window.swf = Movie();
    r.window.fla = (r.dir / "out.fla").string();
    // The first quit prompt gets 0 ("No") and keeps the run. The second gets 1 ("Yes") and ends
    // it.
    r.alerts.answers = {0, 1};
    r.delegate.startAction();
    ASSERT_TRUE(r.delegate.isConverting());
    EXPECT_FALSE(r.delegate.windowShouldClose());   // the default button keeps the run
    EXPECT_TRUE(r.delegate.isConverting());
    EXPECT_TRUE(r.delegate.windowShouldClose());
    // After "Yes" the delegate stops counting as converting, even though the worker is still
    // blocked in the engine.
    EXPECT_FALSE(r.delegate.isConverting());
    EXPECT_EQ(r.Titles(), (std::vector<std::string>{"A conversion is still running.",
                                                    "A conversion is still running."}));
    EXPECT_EQ(r.alerts.requests[0].buttons, (std::vector<std::string>{"No", "Yes"}));
    // The worker, finding the run ended, ends the program.
    gate.set_value();
    r.main.RunUntil([&] { return !r.delegate.runActive(); });
    EXPECT_TRUE(r.window.terminated);
}

TEST(ConversionRun, OpeningFiles)
{
    Session r;
    // The upper-case extension checks that a projector is recognised regardless of case.
    const fs::path game = r.dir / "Game.EXE";
    const fs::path notes = r.dir / "notes.txt";
    std::ofstream(game) << "player";
    std::ofstream(notes) << "text";
    EXPECT_TRUE(r.delegate.openFile(Movie()));
    EXPECT_EQ(r.window.swf, Movie());
    // The output name comes from the movie name by dropping its four-character extension and
    // adding "_conv.fla". For example, ".../DefineShape.swf" becomes ".../DefineShape_conv.fla".
    // It is also stored as the flaName setting.
    EXPECT_EQ(r.window.fla, Movie().substr(0, Movie().size() - 4) + "_conv.fla");
    EXPECT_EQ(r.settings.text("flaName"), r.window.fla);
    EXPECT_TRUE(r.delegate.openFile(game.string()));
    EXPECT_EQ(r.window.fla, (r.dir / "Game_conv.fla").string());
    // An unsupported file is refused with a critical alert. swfName still names the game, so a
    // refused file does not replace the last movie.
    EXPECT_FALSE(r.delegate.openFile(notes.string()));
    EXPECT_EQ(r.Titles(), (std::vector<std::string>{"This file is not supported."}));
    EXPECT_EQ(r.alerts.requests.back().style, AlertRequest::Style::Critical);
    EXPECT_EQ(r.settings.text("swfName"), game.string());
    EXPECT_FALSE(r.delegate.openFile((r.dir / "gone.txt").string()));
    // A movie that is not there is taken by its name; starting says it is missing.
    EXPECT_TRUE(r.delegate.openFile((r.dir / "gone.SWF").string()));
    r.delegate.startAction();
    EXPECT_EQ(r.Titles().back(), "The file " + (r.dir / "gone.SWF").string() + " does not exist.");
    EXPECT_FALSE(r.delegate.runActive());
    // chooseOutput adds ".fla" when the name has no extension. An existing ".FLA" in upper case is
    // kept as typed.
    r.delegate.chooseOutput((r.dir / "mine").string());
    EXPECT_EQ(r.window.fla, (r.dir / "mine.fla").string());
    r.delegate.chooseOutput((r.dir / "MINE.FLA").string());
    EXPECT_EQ(r.window.fla, (r.dir / "MINE.FLA").string());
}

TEST(ConversionRun, OptionFilesAndTheirAlerts)
{
    Session r;
    // Collects warnings from loadSettings; none of the loads below produce any.
    std::vector<std::string> warnings;
    platform::plist::Dictionary partial;
    // The file holds only tabSize, so every other option is missing, which triggers the question.
    partial.Set("tabSize", Value(6));
    ASSERT_TRUE(platform::plist::WriteFile(r.dir / "partial.tvo", Value(partial)));
    std::ofstream(r.dir / "notes.tvo") << "not a property list";

    // Not options: said so, nothing changes.
    EXPECT_FALSE(r.delegate.loadSettings((r.dir / "notes.tvo").string(), warnings));
    EXPECT_EQ(r.alerts.requests.back().title, "The options could not be loaded.");
    EXPECT_EQ(r.alerts.requests.back().style, AlertRequest::Style::Critical);
    // Options missing: asked first; No keeps the options as they were.
    r.alerts.answers = {1};
    EXPECT_FALSE(r.delegate.loadSettings((r.dir / "partial.tvo").string(), warnings));
    EXPECT_EQ(r.alerts.requests.back().title, "Some options are missing.");
    // After No, tabSize keeps its default of 4.
    EXPECT_EQ(*r.options.options().Find("tabSize"), Value(4));
    r.alerts.answers = {0};
    EXPECT_TRUE(r.delegate.loadSettings((r.dir / "partial.tvo").string(), warnings));
    EXPECT_EQ(*r.options.options().Find("tabSize"), Value(6));
    // Options absent from the file take their defaults, for example the clip layer name.
    EXPECT_EQ(*r.options.options().Find("clipLayerName"), Value("Mask layer"));

    // Saving where no folder is: said so, with the system's reason.
    EXPECT_FALSE(r.delegate.saveSettings((r.dir / "no/such/folder/x.tvo").string()));
    EXPECT_EQ(r.alerts.requests.back().title, "The options could not be saved.");
    // The message names the file, then the folder that could not be reached in quotes, then the
    // system's reason.
    EXPECT_EQ(r.alerts.requests.back().message, "The options could not be saved to " +
                                                     (r.dir / "no/such/folder/x.tvo").string() + ". \"" +
                                                     (r.dir / "no/such/folder").string() +
                                                     "\": No such file or directory.");
    EXPECT_TRUE(r.delegate.saveSettings((r.dir / "x.tvo").string()));

    // Reset asks, and only its second button resets.
    r.alerts.answers = {0};
    r.delegate.defaultAction();
    EXPECT_EQ(*r.options.options().Find("tabSize"), Value(6));
    r.alerts.answers = {1};
    r.delegate.defaultAction();
    EXPECT_EQ(*r.options.options().Find("tabSize"), Value(4));
    EXPECT_EQ(r.alerts.requests.back().title, "Reset all options to their defaults?");
    EXPECT_TRUE(warnings.empty());
}
