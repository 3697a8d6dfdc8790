/*
 * Drives ExtractController inside the test process instead of through the command line. A Job
 * bundles test services, a recording view and a controller whose engine a test may replace with a
 * lambda, so the test can script what the engine logs, throws or returns. Choose sets the panel's
 * groups, Run stores the output folder and runs the job on the main thread until its completion
 * has run, and the test then reads the controller's log, error code and cancel state, the view's
 * progress and attention, and the alerts requested. Failures are checked by their codes (-2, -3,
 * -4), their log lines and their alerts.
 */
#include "app/jobs/ExtractController.h"

#include "LowCore/movie/SWF.h"
#include "vexa/extractor/formats.h"

#include "app/tests/AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>

using namespace app;
using platform::plist::Dictionary;
using platform::plist::Value;
using testing_support::TempDir;
using vexa::tree::resource_kind;

namespace {

// The place of a kind in the panel's order.
std::size_t Group(resource_kind kind)
{
    // A linear scan of the panel's groups; a kind that no group has yields ExportGroups().size(),
    // one past the last index.
    for (std::size_t i = 0; i < ExportGroups().size(); ++i)
        if (ExportGroups()[i].kind == kind)
            return i;
    return ExportGroups().size();
}

// The field order matters: services, then appServices (built from services.Services()), then view
// are made before controller, whose constructor takes appServices and view. Moving controller
// above them would hand it members not yet constructed.
struct Job {
    // Tests that script the engine pass their own lambda here; its arguments are the stream, the
    // format codes, the logging interface and the output folder.
    explicit Job(ExtractEngine engine = ExtractWithDocuments)
        : controller(appServices, view, std::move(engine))
    {
        // Loads the stored choices at once; with nothing stored, ChoicesAreStoredAndLoaded expects
        // every group on with format 0.
        controller.initOptions();
    }

    // Only the given groups, with their format codes.
    void Choose(std::initializer_list<std::pair<resource_kind, int>> chosen)
    {
        // Every group is turned off first, so a group not listed stays off instead of keeping its
        // stored or default choice; Choose({}) therefore leaves nothing chosen.
        for (std::size_t i = 0; i < ExportGroups().size(); ++i)
            controller.setChoice(i, {false, 0});
        for (const auto& [kind, format] : chosen)
            controller.setChoice(Group(kind), {true, format});
    }

    // Starts a job on `input` and runs the main thread until its completion has run.
    void Run(const std::string& input, const std::function<void()>& whileRunning = {})
    {
        // Set before each run so the files land under services.dir/out, the paths the tests check.
        services.defaults.Set("OutputFolder", Value((services.dir / "out").string()));
        // whileRunning, if given, runs while the job is under way; the cancel test starts the
        // engine and cancels from there.
        RunJob(services, controller, input, whileRunning);
    }

    // The lines the view displayed, as opposed to the plain lines logData returns.
    std::vector<std::string> Shown() const { return ShownLines(controller); }

    TestServices services;
    AppServices appServices = services.Services();
    RecordingView view;
    ExtractController controller;
};

std::string Movie(const char* name) { return testing_support::CorpusPath(name).string(); }

} // namespace

TEST(ExtractJob, FormatCodesFromTheStoredOptions)
{
    vexa::extractor::format_codes codes;
    // With no dictionary there is nothing to configure, so the call reports false.
    EXPECT_FALSE(ExtractController::configureFormats(nullptr, codes));

    Dictionary options;
    for (const ExportGroup& g : ExportGroups()) {
        options.Set(g.stateKey, Value(0));
        options.Set(g.formatKey, Value(1));
    }
    // Every group present but with state 0 also reports false: no kind chosen.
    EXPECT_FALSE(ExtractController::configureFormats(&options, codes));

    // A state of 1 and a state of true both count as on, and the texts format code 4 is copied
    // unchanged.
    options.Set("ExportTexts", Value(1));
    options.Set("ExportTextsFormat", Value(4));
    options.Set("ExportScripts", Value(true));
    // A group without its keys counts as on with its first format.
    options.Remove("ExportFonts");
    ASSERT_TRUE(ExtractController::configureFormats(&options, codes));
    vexa::extractor::format_codes expected;
    // Every kind that is off must read as skip, not as format 0.
    expected.fill(vexa::extractor::skip);
    expected[vexa::tree::index_of(resource_kind::texts)] = 4;
    expected[vexa::tree::index_of(resource_kind::scripts)] = 1;
    expected[vexa::tree::index_of(resource_kind::fonts)] = 0;
    EXPECT_EQ(codes, expected);
}

// A format's place in its group's pop-up is the code the settings store and the
// extraction reads as that group's format.
TEST(ExtractJob, EachFormatOfThePanelIsItsGroupsCode)
{
    using namespace vexa::extractor;
    // Each case pairs a kind with a pop-up label and the code that label's position must equal.
    const struct {
        resource_kind kind;
        const char* key;
        format code;
    } cases[] = {
        {resource_kind::shapes, "fmtSwf", code_of(movie_format::swf)},
        {resource_kind::sprites, "fmtFla", code_of(movie_format::fla)},
        {resource_kind::images, "fmtImage", code_of(image_format::picture)},
        {resource_kind::sounds, "fmtFla", code_of(sound_format::fla)},
        {resource_kind::sounds, "fmtSound", code_of(sound_format::recording)},
        {resource_kind::video, "fmtAviNC", code_of(video_format::avi)},
        {resource_kind::video, "fmtAviWOS", code_of(video_format::mpeg1)},
        {resource_kind::video, "fmtFlv", code_of(video_format::flv)},
        {resource_kind::texts, "fmtTxt", code_of(text_format::txt)},
        {resource_kind::texts, "fmtHtml", code_of(text_format::html)},
        {resource_kind::texts, "fmtRtf", code_of(text_format::rtf)},
        {resource_kind::scripts, "fmtAS", script_actionscript},
        {resource_kind::scripts, "fmtPiHex", script_pcode_hex},
    };
    for (const auto& c : cases) {
        const auto formats = ExportGroups().at(Group(c.kind)).formats();
        // Checked before indexing, so a code past the end of the group's list fails here instead
        // of reading past the vector.
        ASSERT_LT(static_cast<std::size_t>(c.code), formats.size()) << c.key;
        EXPECT_STREQ(formats[static_cast<std::size_t>(c.code)].label, c.key) << static_cast<int>(c.kind);
    }
}

// The panel offers every kind once, and every format of a kind's table has its item's
// text in the shipped string table (a missing key would show as the key itself).
TEST(ExtractJob, EveryFormatOfTheTablesHasItsPopUpText)
{
    TestServices services;
    std::set<resource_kind> kinds;
    for (const ExportGroup& g : ExportGroups()) {
        // insert returns false as its second value when the kind is already in the set, which
        // flags a kind the panel lists twice.
        EXPECT_TRUE(kinds.insert(g.kind).second) << g.title;
        for (const vexa::extractor::format_row& row : g.formats()) {
            const std::string text = services.bundle.LocalizedString(row.label);
            // An empty string or the key returned unchanged both mean the string table has no text
            // for that label.
            EXPECT_FALSE(text.empty() || text == row.label) << g.title << " " << row.option;
        }
    }
    // With no duplicates, this count shows that every kind has its group.
    EXPECT_EQ(kinds.size(), vexa::tree::resource_kind_count);
}

TEST(ExtractJob, ChoicesAreStoredAndLoaded)
{
    Job first;
    // Nothing stored: every group on, with its first format.
    for (std::size_t i = 0; i < ExportGroups().size(); ++i) {
        EXPECT_TRUE(first.controller.choice(i).on);
        EXPECT_EQ(first.controller.choice(i).format, 0);
    }
    // Only images (code 2) and texts (code 3) are on, so every other group is stored off.
    first.Choose({{resource_kind::images, 2}, {resource_kind::texts, 3}});
    first.controller.saveOptions();
    const auto stored = first.services.defaults.Get("ExportOptions");
    ASSERT_TRUE(stored && stored->AsDictionary());
    // 22 entries is two per group: its state key and its format key, the pair configureFormats
    // reads.
    EXPECT_EQ(stored->AsDictionary()->Size(), 22u);

    // A second controller over the same services reads back what the first one stored.
    ExtractController second(first.appServices, first.view);
    second.initOptions();
    EXPECT_TRUE(second.choice(Group(resource_kind::texts)).on);
    EXPECT_EQ(second.choice(Group(resource_kind::texts)).format, 3);
    // Sounds were not chosen, so they load off instead of falling back to the default of on.
    EXPECT_FALSE(second.choice(Group(resource_kind::sounds)).on);
}

TEST(ExtractJob, ASoundJobWritesTheChosenKindsAndLogsEachObject)
{
    Job job;
    // The codes select the written extensions checked below: images 2 writes .png, texts 2 writes
    // .txt, shapes 1 writes .fla.
    job.Choose({{resource_kind::images, 2}, {resource_kind::texts, 2}, {resource_kind::shapes, 1}});
    job.Run(Movie("ruffle-avm1/click_block/test.swf"));
    // 1 is the success code here; failures below are negative and the empty job is below 1.
    EXPECT_EQ(job.controller.errorCode(), 1);
    const auto log = job.controller.logData();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log.front(), "SWF objects extraction started.");
    EXPECT_EQ(log.back(), "SWF objects extraction complete.");
    EXPECT_NE(std::find(log.begin(), log.end(), "Extracting Images/Image 5..."), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Extracting Texts/Dynamic text 10..."), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Extracting Shapes/Shape 1..."), log.end());
    EXPECT_TRUE(std::filesystem::exists(job.services.dir / "out/Shapes/Shape 1.fla"));
    EXPECT_TRUE(std::filesystem::exists(job.services.dir / "out/Images/Image 5.png"));
    EXPECT_TRUE(std::filesystem::exists(job.services.dir / "out/Texts/Dynamic text 10.txt"));
    EXPECT_EQ(job.view.progress.back(), 100);
    // One request for attention, made when the job ended.
    EXPECT_EQ(job.view.attention, std::vector<bool>{true});
    EXPECT_TRUE(job.services.alerts.requests.empty());
    EXPECT_EQ(job.controller.menuStartTitle(), "menuExtractDone");
}

// A job with no kind chosen did nothing, and does not look like a success: the alert
// says why, the log ends saying nothing was extracted, and the bar stays empty.
TEST(ExtractJob, NothingChosenAlertsAndWritesNothing)
{
    Job job;
    // No group on: the job must stop before any folder is made.
    job.Choose({});
    job.Run(Movie("ruffle-avm1/click_block/test.swf"));
    ASSERT_EQ(job.services.alerts.requests.size(), 1u);
    EXPECT_EQ(job.services.alerts.requests[0].title, "Nothing to extract.");
    const auto log = job.controller.logData();
    EXPECT_EQ(log.back(), "Nothing was extracted: no kind of object is chosen.");
    EXPECT_EQ(std::count(log.begin(), log.end(), "SWF objects extraction complete."), 0);
    EXPECT_EQ(job.Shown().back(), "Nothing was extracted: no kind of object is chosen.");
    // The bar may never have moved, so an empty progress list counts as 0.
    EXPECT_NE(job.view.progress.empty() ? 0.0 : job.view.progress.back(), 100);
    EXPECT_EQ(job.controller.progress(), 0);
    EXPECT_LT(job.controller.errorCode(), 1);
    EXPECT_FALSE(job.controller.wasCancelled()) << "nobody cancelled it";
    // Nothing is made on disk, not even the output folder.
    EXPECT_FALSE(std::filesystem::exists(job.services.dir / "out"));
}

TEST(ExtractJob, EachFailureHasItsCodeNameAndAlert)
{
    TempDir dir;
    // Text that is not a SWF header gives the -3 case; the .exe without a trailer gives -2.
    std::ofstream(dir / "garbage.swf") << "this is not a movie";
    std::ofstream(dir / "player.exe") << "a program without a trailer";
    const std::string sendMail = "If this keeps happening, please send the movie and the saved log to the developers. ";
    struct Case {
        std::string input;
        ExtractEngine engine;
        int code;
        std::string plain;
        std::string reason;
        // plain is the last line of logData, reason is the last shown line and the alert title,
        // and alertMessage is the alert body, empty where nothing asks for the log to be sent.
        std::string alertMessage;
    } cases[] = {
        {(dir / "player.exe").string(), ExtractWithDocuments, -2,
         "Can't read file " + (dir / "player.exe").string() + ".",
         "Cannot read the file " + (dir / "player.exe").string() +
             ". It is not a SWF movie or a projector that carries one.",
         ""},
        // Not a movie at all: the reason a conversion gives, and nothing for the developers.
        {(dir / "garbage.swf").string(), ExtractWithDocuments, -3,
         "Bad SWF file " + (dir / "garbage.swf").string() + ". It does not follow the SWF file format.",
         "The file " + (dir / "garbage.swf").string() + " is not a valid SWF movie.", ""},
        {Movie("swf-tags/DefineShape3.swf"),
         [](CSWFStream*, const vexa::extractor::format_codes&, CInterface*,
            const std::string& folder) -> bool { throw std::runtime_error(folder); },
         -4, "Error exporting resources from " + Movie("swf-tags/DefineShape3.swf") + ".",
         "Could not extract the objects of " + Movie("swf-tags/DefineShape3.swf") + ".", sendMail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Each case gets a fresh Job, so alerts, progress and log start empty.
        Job job(c.engine);
        job.Choose({{resource_kind::images, 2}});
        job.Run(c.input);
        EXPECT_EQ(job.controller.errorCode(), c.code);
        EXPECT_EQ(job.controller.logData().back(), c.plain);
        EXPECT_EQ(job.Shown().back(), c.reason);
        ASSERT_EQ(job.services.alerts.requests.size(), 1u);
        EXPECT_EQ(job.services.alerts.requests[0].title, c.reason);
        EXPECT_EQ(job.services.alerts.requests[0].message, c.alertMessage);
        // The application asks for attention after every job, failed ones too.
        EXPECT_EQ(job.view.attention, std::vector<bool>{true});
        EXPECT_FALSE(job.view.terminated);
        // A full bar would read as success.
        EXPECT_LT(*std::max_element(job.view.progress.begin(), job.view.progress.end()), 100);
    }
}

// The user learns which folder could not be made and why, before the failure line,
// and the bar does not claim the job done.
TEST(ExtractJob, AFolderThatCannotBeMadeIsNamedWithItsReason)
{
    Job job;
    job.Choose({{resource_kind::images, 2}, {resource_kind::texts, 2}});
    // A plain file where the output folder belongs makes creating out/Images fail with "Not a
    // directory".
    std::ofstream(job.services.dir / "out") << "a file where the output folder would go";
    job.Run(Movie("ruffle-avm1/click_block/test.swf"));
    EXPECT_EQ(job.controller.errorCode(), -4);
    const auto shown = job.Shown();
    ASSERT_GE(shown.size(), 2u);
    // The folder's reason comes just before the closing failure line.
    EXPECT_EQ(shown[shown.size() - 2],
              "Cannot create folder \"" + (job.services.dir / "out/Images").string() + "\": Not a directory.");
    EXPECT_EQ(shown.back(), "Could not extract the objects of " + Movie("ruffle-avm1/click_block/test.swf") + ".");
    ASSERT_FALSE(job.view.progress.empty());
    EXPECT_LT(*std::max_element(job.view.progress.begin(), job.view.progress.end()), 100);
}

TEST(ExtractJob, CancelStopsAtTheNextLogLine)
{
    std::atomic<bool> started{false};
    // This engine never returns on its own; the job can end only by being cancelled at one of its
    // SendMessage calls.
    Job job([&](CSWFStream*, const vexa::extractor::format_codes&, CInterface* iface,
                const std::string&) {
        // Atomic because the engine sets it on its own thread while the main thread reads it.
        started = true;
        for (int i = 0;; ++i)
            iface->SendMessage("Extracting %s...", std::to_string(i).c_str());
        return true;
    });
    job.Choose({{resource_kind::images, 2}});
    job.Run(Movie("swf-tags/DefineShape3.swf"), [&] {
        ASSERT_TRUE(RunUntilTheEngineSets(job.services, job.controller, started));
        // mainAction while the job runs acts as the cancel the test expects.
        job.controller.mainAction();
    });
    EXPECT_TRUE(job.controller.wasCancelled());
    EXPECT_EQ(job.controller.logData().back(), "SWF objects extraction cancelled by user.");
    // The cancel line is logged with the Error kind, yet no alert is raised.
    EXPECT_EQ(job.controller.log().Local().back().kind, LogKind::Error);
    EXPECT_TRUE(job.services.alerts.requests.empty());
}

// What the engine logged decides how a failed extraction is told: a movie that could not
// be read fails as unreadable, an error already logged needs nothing sent to the
// developers, and warnings alone leave the failure unexplained. The lines and their
// counts read back as sent.
TEST(ExtractJob, AFailureIsToldByWhatTheEngineLogged)
{
    const std::string movie = Movie("swf-tags/DefineShape3.swf");
    const std::string sendMail = "If this keeps happening, please send the movie and the saved log to the developers. ";
    using Send = std::function<void(CInterface&)>;
    struct Case {
        const char* name;
        Send send;
        int code;
        std::string alertMessage;
        std::size_t warnings, errors;
    };
    // 3000 lines, so logData is checked to keep a long log whole up to its last line.
    const auto manyLines = [](CInterface& i) {
        for (int n = 0; n < 3000; ++n)
            i.SendMessage("Extracting Frames/Frame %d...", n);
    };
    const Case cases[] = {
        {"warnings alone",
         [&](CInterface& i) {
             manyLines(i);
             i.SendWarning("Scripts: %s is not available yet; the group is left out.", "this script format");
             i.SendWarning("Font #%d not found", 3);
         },
         -4, sendMail, 2, 0},
        {"an error logged",
         [&](CInterface& i) {
             i.SendWarning("Font #%d not found", 3);
             manyLines(i);
             // A critical error the engine logged itself explains the failure, so the alert asks
             // nothing of the user.
             i.SendCriticalError("Images/Image %d was not written.", 1);
         },
         -4, "", 1, 1},
        {"the movie unread",
         [&](CInterface& i) {
             manyLines(i);
             // The unreadable-movie text at the start of a warning makes the failure read as -3.
             i.SendWarning("%s%s.", kMovieCannotBeRead, "the header is cut");
         },
         -3, "", 1, 0},
        {"the reason inside a line", [&](CInterface& i) { i.SendWarning("Note: %s", kMovieCannotBeRead); }, -4,
         sendMail, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job([&](CSWFStream*, const vexa::extractor::format_codes&, CInterface* iface, const std::string&) {
            c.send(*iface);
            // Returning false makes the controller treat the run as failed, whatever was logged.
            return false;
        });
        job.Choose({{resource_kind::images, 2}});
        job.Run(movie);
        EXPECT_EQ(job.controller.errorCode(), c.code);
        ASSERT_EQ(job.services.alerts.requests.size(), 1u);
        EXPECT_EQ(job.services.alerts.requests[0].message, c.alertMessage);
        const JobLog& log = job.controller.log();
        // The start line, what the engine sent, and the failure's own line.
        const auto shown = log.Local();
        EXPECT_EQ(shown.front().text, "SWF objects extraction started.");
        EXPECT_EQ(log.LocalCount(LogKind::Warning), c.warnings);
        // The failure's reason is one critical error more.
        EXPECT_EQ(log.LocalCount(LogKind::Error) + log.LocalCount(LogKind::CriticalError), c.errors + 1);
        for (LogKind kind : {LogKind::Message, LogKind::Warning, LogKind::Error, LogKind::CriticalError})
            EXPECT_EQ(log.LocalCount(kind), static_cast<std::size_t>(std::count_if(
                                                shown.begin(), shown.end(),
                                                [kind](const StyledLine& l) { return l.kind == kind; })));
        const auto plain = job.controller.logData();
        EXPECT_EQ(plain.front(), "SWF objects extraction started.");
        const bool many = std::find(plain.begin(), plain.end(), "Extracting Frames/Frame 2999...") != plain.end();
        // Only the last case sends no manyLines, so only there is the 3000th line absent.
        EXPECT_EQ(many, std::string(c.name) != "the reason inside a line");
    }
}
