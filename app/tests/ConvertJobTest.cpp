#include "app/jobs/ConvertController.h"

#include "LowCoreBase/base/StopException.h"
#include "app/tests/AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

using namespace app;
using platform::plist::Value;
using testing_support::TempDir;

namespace {

std::string CorpusMovie()
{
    return testing_support::CorpusPath("swf-tags/DefineShape3.swf").string();
}

struct Job {
    explicit Job(ConvertEngine engine) : controller(appServices, view, std::move(engine))
    {
        controller.model().initOptions();
    }

    // Starts a job on `input` and runs the main thread until its completion has run.
    void Run(const std::string& input, const std::function<void()>& whileRunning = {})
    {
        services.defaults.Set("OutputFile", Value((services.dir / "out_conv.fla").string()));
        RunJob(services, controller, input, whileRunning);
    }

    std::vector<std::string> Shown() const { return ShownLines(controller); }

    TestServices services;
    AppServices appServices = services.Services();
    RecordingView view;
    ConvertController controller;
};

} // namespace

TEST(ConvertJob, ASoundConversionLogsItsFrameAndOpensTheDocument)
{
    std::string seenDir, seenName;
    Job job([&](CSWF* swf, const char* dir, const char* name, const Tavro::Tuning&, CInterface* iface) {
        seenDir = dir;
        seenName = name;
        iface->SendMessage("Starting conversion...");
        iface->SetPercentDone(30);
        iface->SetPercentDone(20); // the bar never moves back
        iface->SendMessage("Saving file \"%s\"...", name);
        iface->SendMessage("File conversion finished.");
        return swf != nullptr;
    });
    job.Run(CorpusMovie());
    EXPECT_EQ(job.controller.errorCode(), 1);
    EXPECT_EQ(seenDir, job.services.dir.Path().string());
    EXPECT_EQ(seenName, "out_conv.fla");
    EXPECT_EQ(job.controller.logData(), (std::vector<std::string>{"Starting conversion...",
                                                                  "Saving file \"out_conv.fla\"...",
                                                                  "File conversion finished."}));
    EXPECT_EQ(job.view.progress, (std::vector<double>{0, 30, 100}));
    EXPECT_EQ(job.services.opened, std::vector<std::string>{(job.services.dir / "out_conv.fla").string()});
    EXPECT_EQ(job.view.attention, std::vector<bool>{false});
    EXPECT_TRUE(job.services.alerts.requests.empty());
    EXPECT_EQ(job.view.titles, (std::vector<std::string>{"Cancel", "Done"}));
    EXPECT_EQ(job.controller.menuStartTitle(), "menuConvertDone");
    // The next press returns to the settings and drops the logs.
    job.controller.mainAction();
    EXPECT_EQ(job.controller.currentContentViewID(), 0);
    EXPECT_FALSE(job.controller.canSaveLog());
}

// A console's panel: the lines and the progress in the order it shows them.
struct ShowingView : RecordingView {
    void reloadLog() override { reloadLogThrough(SIZE_MAX); }
    void reloadLogThrough(std::size_t lines) override
    {
        for (const StyledLine& line : log->LocalFrom(shown, lines > shown ? lines - shown : 0)) {
            inOrder.push_back(line.text);
            ++shown;
        }
    }
    void setProgressValue(double value) override
    {
        RecordingView::setProgressValue(value);
        inOrder.push_back("progress " + std::to_string(static_cast<int>(value)));
    }
    const JobLog* log = nullptr;
    std::size_t shown = 0;
    std::vector<std::string> inOrder;
};

// A console's job goes on while its progress steps wait to be shown: they come with the
// lines, each shown right after the lines logged before it.
TEST(ConvertJob, StepsShowAmongTheLinesWithoutTheJobWaiting)
{
    std::promise<void> reported;
    std::future<void> done = reported.get_future();
    TestServices services;
    const AppServices appServices = services.Services();
    ShowingView view;
    ConvertController controller(appServices, view,
                                 [&](CSWF*, const char*, const char*, const Tavro::Tuning&, CInterface* iface) {
                                     for (int n = 1; n <= 400; ++n) {
                                         iface->SendMessage("Processing sprite symbol #%d...", n);
                                         if (n % 5 == 0)
                                             iface->SetPercentDone(static_cast<char>(n / 5));
                                     }
                                     reported.set_value();
                                     return true;
                                 });
    view.log = &controller.log();
    controller.model().initOptions();
    services.defaults.Set("OutputFile", Value((services.dir / "out_conv.fla").string()));
    RunJob(services, controller, CorpusMovie(), [&] {
        // The main thread takes nothing meanwhile; the bound is one no working job reaches.
        EXPECT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the job waited";
    });
    ASSERT_EQ(controller.errorCode(), 1);
    std::vector<std::string> expected{"progress 0"};
    for (const std::string& line : ShownLines(controller)) {
        expected.push_back(line);
        int n = 0;
        if (std::sscanf(line.c_str(), "Processing sprite symbol #%d...", &n) == 1 && n % 5 == 0)
            expected.push_back("progress " + std::to_string(n / 5));
    }
    expected.push_back("progress 100");
    EXPECT_EQ(view.inOrder, expected);
}

// What a job is done with is freed once the job's end is shown, not before: the user
// does not wait for it. The next job starts only once it is gone, so that two jobs'
// movies are never held at once.
TEST(ConvertJob, WhatAJobLeavesGoesOnceItsEndIsShownAndBeforeTheNextJob)
{
    std::atomic<bool> endShown{false}, freedAfterTheEnd{false}, freed{false}, freedBeforeTheNextJob{false};
    struct Leftover {
        Leftover(std::atomic<bool>& shown, std::atomic<bool>& after, std::atomic<bool>& gone)
            : endShown(shown), freedAfterTheEnd(after), freed(gone)
        {}
        Leftover(const Leftover&) = delete;
        Leftover& operator=(const Leftover&) = delete;
        ~Leftover()
        {
            // The bound is one no working job reaches.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!endShown && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            freedAfterTheEnd = endShown.load();
            freed = true;
        }
        std::atomic<bool>& endShown;
        std::atomic<bool>& freedAfterTheEnd;
        std::atomic<bool>& freed;
    };
    int jobs = 0;
    Job job([&](CSWF* swf, const char*, const char*, const Tavro::Tuning&, CInterface* iface) {
        if (jobs++ == 0)
            iface->FreeAfterTheJob(std::make_shared<Leftover>(endShown, freedAfterTheEnd, freed));
        else
            freedBeforeTheNextJob = freed.load();
        return swf != nullptr;
    });
    job.Run(CorpusMovie());
    ASSERT_EQ(job.controller.errorCode(), 1);
    endShown = true;
    job.controller.mainAction(); // back to the settings
    job.Run(CorpusMovie());
    ASSERT_EQ(jobs, 2);
    EXPECT_TRUE(freedAfterTheEnd);
    EXPECT_TRUE(freedBeforeTheNextJob);
}

// A run of many movies starts one thread, not one per movie: each job of a panel finds
// what the jobs before it left on their thread.
TEST(ConvertJob, APanelsJobsRunOnOneThread)
{
    std::vector<int> jobsSeenByTheThread;
    bool onTheMainThread = false;
    Job job([&](CSWF* swf, const char*, const char*, const Tavro::Tuning&, CInterface*) {
        static thread_local int jobsHere = 0;
        jobsSeenByTheThread.push_back(++jobsHere);
        onTheMainThread = onTheMainThread || job.services.main.IsMainThread();
        return swf != nullptr;
    });
    for (int run = 0; run < 3; ++run) {
        job.Run(CorpusMovie());
        ASSERT_EQ(job.controller.errorCode(), 1);
        job.controller.mainAction(); // back to the settings
    }
    EXPECT_EQ(jobsSeenByTheThread, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(onTheMainThread);
}

TEST(ConvertJob, EachFailureHasItsCodeNameAndAlert)
{
    TempDir dir;
    std::ofstream(dir / "garbage.swf") << "this is not a movie";
    std::ofstream(dir / "player.exe") << "a program without a trailer";
    struct Case {
        std::string input;
        bool engineAnswer;
        int code;
        std::string plain;
        std::string reason;
        std::string alertMessage;
    } cases[] = {
        {(dir / "player.exe").string(), true, -2, "Can't read file " + (dir / "player.exe").string() + ".",
         "Cannot read the file " + (dir / "player.exe").string() +
             ". It is not a SWF movie or a projector that carries one.",
         ""},
        {(dir / "garbage.swf").string(), true, -3,
         "Bad SWF file " + (dir / "garbage.swf").string() + ". It does not follow the SWF file format.",
         "The file " + (dir / "garbage.swf").string() + " is not a valid SWF movie.",
         // Not a movie at all: nothing for the developers.
         ""},
        {CorpusMovie(), false, -4, "Error generating FLA file from " + CorpusMovie() + ".",
         "Could not make an FLA document from " + CorpusMovie() + ".",
         "If this keeps happening, please send the movie and the saved log to the developers. "},
    };
    for (const Case& c : cases) {
        Job job([&](CSWF*, const char*, const char*, const Tavro::Tuning&, CInterface* iface) {
            // The engine's own work done, and then its saving fails.
            iface->SetPercentDone(100);
            return c.engineAnswer;
        });
        job.Run(c.input);
        EXPECT_EQ(job.controller.errorCode(), c.code) << c.input;
        // A full bar would read as success.
        ASSERT_FALSE(job.view.progress.empty());
        EXPECT_LT(*std::max_element(job.view.progress.begin(), job.view.progress.end()), 100);
        EXPECT_EQ(job.controller.logData().back(), c.plain);
        EXPECT_EQ(job.Shown().back(), c.reason);
        EXPECT_EQ(job.controller.log().Local().back().kind, LogKind::CriticalError);
        ASSERT_EQ(job.services.alerts.requests.size(), 1u);
        EXPECT_EQ(job.services.alerts.requests[0].title, c.reason);
        EXPECT_EQ(job.services.alerts.requests[0].message, c.alertMessage);
        EXPECT_TRUE(job.services.opened.empty());
        EXPECT_EQ(job.view.attention.size(), 0u);
        EXPECT_FALSE(job.view.terminated);
    }
}

TEST(ConvertJob, AnEngineExceptionFailsTheConversion)
{
    Job job([](CSWF*, const char*, const char* name, const Tavro::Tuning&, CInterface*) -> bool {
        throw std::out_of_range(name);
    });
    job.Run(CorpusMovie());
    EXPECT_EQ(job.controller.errorCode(), -4);
}

// Cancelling marks the job; it ends at the engine's next log line with the cancelled
// line and no alert, and nothing is opened.
TEST(ConvertJob, CancelStopsAtTheNextLogLine)
{
    std::atomic<bool> started{false};
    std::atomic<int> linesAfterCancel{0};
    Job job([&](CSWF*, const char*, const char*, const Tavro::Tuning&, CInterface* iface) {
        started = true;
        for (int i = 0;; ++i) {
            iface->SetPercentDone(static_cast<char>(i % 100));
            iface->SendMessage("Processing sprite symbol #%d...", i);
        }
        return true;
    });
    std::vector<double> progressAtCancel;
    job.Run(CorpusMovie(), [&] {
        ASSERT_TRUE(RunUntilTheEngineSets(job.services, job.controller, started));
        job.controller.mainAction(); // the same button cancels
        progressAtCancel = job.view.progress;
        // At once, before the job has seen it: the button says the job is stopping and
        // takes no second press; the menu item waits too.
        EXPECT_TRUE(job.controller.isStopping());
        EXPECT_EQ(job.view.titles.back(), "Stopping...");
        EXPECT_EQ(job.controller.menuStartTitle(), "menuStopping");
        job.controller.mainAction();
    });
    // The bar stays where it was when the cancel came.
    EXPECT_EQ(job.view.progress, progressAtCancel);
    EXPECT_EQ(job.view.titles, (std::vector<std::string>{"Cancel", "Stopping...", "Done"}));
    EXPECT_EQ(job.view.actionEnabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(job.controller.isStopping());
    EXPECT_TRUE(job.controller.wasCancelled());
    EXPECT_EQ(job.controller.logData().back(), "SWF to FLA conversion cancelled by user.");
    EXPECT_EQ(job.Shown().back(), "SWF to FLA conversion cancelled by user.");
    EXPECT_EQ(job.controller.log().Local().back().kind, LogKind::Error);
    EXPECT_TRUE(job.services.alerts.requests.empty());
    EXPECT_TRUE(job.services.opened.empty());
    EXPECT_TRUE(job.view.attention.empty());
}

// A cancel that comes after the engine's last step that stops (while the document is
// saved) does not undo a complete conversion: the job ends as done, with a full bar,
// though it opens nothing and asks for no attention.
TEST(ConvertJob, ACancelOnceTheDocumentIsWholeKeepsTheJobDone)
{
    std::atomic<bool> saving{false}, cancelled{false};
    platform::MainQueue* main = nullptr;
    Job job([&](CSWF*, const char*, const char* name, const Tavro::Tuning&, CInterface* iface) {
        iface->SendMessage("Saving file \"%s\"...", name);
        saving = true;
        main->Wake();
        while (!cancelled)
            std::this_thread::yield();
        iface->SetPercentDone(100);
        iface->SendMessage("File conversion finished.");
        return true;
    });
    main = &job.services.main;
    job.Run(CorpusMovie(), [&] {
        ASSERT_TRUE(RunUntilTheEngineSets(job.services, job.controller, saving));
        job.controller.mainAction(); // the same button cancels
        cancelled = true;
    });
    EXPECT_FALSE(job.controller.wasCancelled());
    EXPECT_TRUE(job.controller.cancelledWhenComplete());
    EXPECT_EQ(job.controller.errorCode(), 1);
    EXPECT_EQ(job.controller.logData().back(), "File conversion finished.");
    EXPECT_EQ(job.view.progress.back(), 100);
    EXPECT_TRUE(job.services.opened.empty());
    EXPECT_TRUE(job.view.attention.empty());
    EXPECT_TRUE(job.services.alerts.requests.empty());
}

// The job works on the paths and options copied when it started.
TEST(ConvertJob, PathsAndOptionsAreCopiedBeforeTheJobStarts)
{
    std::atomic<bool> started{false}, release{false};
    bool openFla = true;
    platform::MainQueue* main = nullptr;
    Job job([&](CSWF*, const char*, const char*, const Tavro::Tuning&, CInterface*) {
        started = true;
        main->Wake();
        while (!release)
            std::this_thread::yield();
        return true;
    });
    main = &job.services.main;
    job.Run(CorpusMovie(), [&] {
        ASSERT_TRUE(RunUntilTheEngineSets(job.services, job.controller, started));
        job.services.defaults.Set("OutputFile", Value("/elsewhere.fla"));
        job.controller.model().setOptionValue("openFLA", Value(false));
        openFla = false;
        release = true;
    });
    EXPECT_FALSE(openFla);
    EXPECT_EQ(job.services.opened, std::vector<std::string>{(job.services.dir / "out_conv.fla").string()});
}
