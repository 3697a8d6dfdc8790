#include "app/jobs/MessageInterface.h"

#include "LowCoreBase/base/StopException.h"
#include "app/tests/AppTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

using namespace app;

namespace {

class Delegate : public MessageDelegate {
public:
    void setProgress(int percent) override { progress.push_back(percent); }
    // Takes the steps that came among the lines, as a console's panel does.
    void reloadLogArray() override
    {
        ++reloads;
        if (log == nullptr)
            return;
        for (const LogStep& step : log->TakeSteps().steps) {
            steps.push_back(step);
            progress.push_back(step.percent);
        }
    }
    JobLog* log = nullptr;
    std::vector<int> progress;
    std::vector<LogStep> steps;
    int reloads = 0;
};

// A resource folder with a French string table.
struct FrenchResources {
    FrenchResources()
    {
        std::ofstream(dir / "Localizable.strings")
            << "\"Font #%d not found\" = \"Police %d introuvable\";\n\"YesButton\" = \"Oui\";\n"
               "\"NoButton\" = \"Non\";\n\"ErrorCallbackMessage\" = \"Continuer ?\";\n";
    }
    testing_support::TempDir dir;
};

struct Fixture {
    FrenchResources resources;
    TestServices services{resources.dir.Path()};
    app::AppServices appServices = services.Services();
    platform::WorkerThread worker{services.main};
    JobLog log;
    Delegate delegate;

    CMessageInterface Bound()
    {
        delegate.log = &log;
        CMessageInterface i(appServices);
        i.SetDelegate(&delegate);
        i.SetLogArray(&log);
        i.SetThread(&worker);
        return i;
    }
};

} // namespace

TEST(MessageInterface, PlainLogKeepsTheFormatShownLogTheTranslation)
{
    Fixture f;
    CMessageInterface i = f.Bound();
    i.SendWarning("Font #%d not found", 12);
    i.SendMessage("Processing sprite symbol #%d...", 3);
    i.SetPercentDone(40);
    EXPECT_EQ(f.log.Plain(), (std::vector<std::string>{"Font #12 not found", "Processing sprite symbol #3..."}));
    const auto shown = f.log.Local();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Police 12 introuvable");
    EXPECT_EQ(shown[0].style, StyleFor(LogKind::Warning));
    EXPECT_TRUE(shown[0].style.bold);
    EXPECT_EQ(shown[1].text, "Processing sprite symbol #3...");
    EXPECT_EQ(f.delegate.steps, (std::vector<LogStep>{{2, 40}}));
    EXPECT_EQ(f.delegate.progress, std::vector<int>{40});
    EXPECT_EQ(f.delegate.reloads, 3);
}

TEST(MessageInterface, FrameLinesOfTheEngineAreNeverLogged)
{
    Fixture f;
    CMessageInterface i = f.Bound();
    f.worker.Cancel();
    EXPECT_NO_THROW(i.SendMessage("Starting conversion..."));
    EXPECT_NO_THROW(i.SendMessage("File conversion finished."));
    EXPECT_FALSE(f.log.HasPlain());
    EXPECT_EQ(f.log.LocalSize(), 0u);
}

// Once cancelled, each log call logs its line and then throws; progress and questions
// never do.
TEST(MessageInterface, CancelledJobLogsTheLineThenStops)
{
    Fixture f;
    CMessageInterface i = f.Bound();
    f.worker.Cancel();
    EXPECT_THROW(i.SendWarning("Font #%d not found", 1), stop_exception);
    EXPECT_THROW(i.SendCriticalError("bad"), stop_exception);
    EXPECT_THROW(i.SendError("An error has ocurred while processing timeline."), stop_exception);
    EXPECT_NO_THROW(i.SetPercentDone(50));
    AskUserMessage answer;
    EXPECT_NO_THROW(i.AskUser(answer, "Go on?"));
    EXPECT_EQ(f.log.Plain(), (std::vector<std::string>{"Font #1 not found", "bad",
                                                       "An error has ocurred while processing timeline."}));
    // The cancelled error shows no alert; only the question was asked.
    ASSERT_EQ(f.services.alerts.requests.size(), 1u);
    EXPECT_EQ(f.services.alerts.requests[0].title, "Go on?");
}

TEST(MessageInterface, ErrorsAndQuestionsAreAnsweredByTheUser)
{
    Fixture f;
    CMessageInterface i = f.Bound();
    f.services.alerts.answers = {0, 1, 0, 1};
    EXPECT_EQ(i.SendError("Cannot create \"%s\" file.", "a.fla"), 1);
    EXPECT_EQ(i.SendError("Cannot create \"%s\" file.", "b.fla"), 0);
    AskUserMessage yes, no;
    i.AskUser(yes, "Convert to version %d?", 8);
    i.AskUser(no, "Convert to version %d?", 8);
    EXPECT_EQ(yes.m_Answer, 1);
    EXPECT_EQ(no.m_Answer, 2);
    EXPECT_FALSE(no.IsYes());
    const auto& r = f.services.alerts.requests;
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].title, "Cannot create \"a.fla\" file.");
    EXPECT_EQ(r[0].message, "Continuer ?");
    EXPECT_EQ(r[0].buttons, (std::vector<std::string>{"Oui", "Non"}));
    EXPECT_EQ(r[2].title, "Convert to version 8?");
    EXPECT_EQ(r[2].message, "");
    EXPECT_EQ(f.log.LocalSize(), 2u); // questions are not logged
}

TEST(MessageInterface, UnboundLogsNothingAndStopsOnErrorsButStillAsks)
{
    Fixture f;
    CMessageInterface i(f.appServices);
    i.SetThread(&f.worker);
    f.worker.Cancel();
    EXPECT_NO_THROW(i.SendMessage("hello"));
    EXPECT_EQ(i.SendError("bad"), 0);
    AskUserMessage answer;
    f.services.alerts.answers = {1};
    i.AskUser(answer, "Go on?");
    EXPECT_EQ(answer.m_Answer, 2);
    EXPECT_EQ(f.services.alerts.requests.size(), 1u);
}

// Counts the tasks handed to the main thread from other threads.
class CountingMain : public platform::MainThread {
public:
    explicit CountingMain(platform::MainQueue& queue) : m_Queue(queue) {}
    void Perform(std::function<void()> task, bool wait) override
    {
        handOvers += IsMainThread() ? 0 : 1;
        m_Queue.Perform(std::move(task), wait);
    }
    void PerformSoon(std::function<void()> task) override
    {
        handOvers += IsMainThread() ? 0 : 1;
        m_Queue.PerformSoon(std::move(task));
    }
    bool IsMainThread() const override { return m_Queue.IsMainThread(); }
    void RunUntil(const std::function<bool()>& done) override { m_Queue.RunUntil(done); }
    std::atomic<int> handOvers{0};

private:
    platform::MainQueue& m_Queue;
};

// Lines logged while the main thread is busy are shown by one hand-over, not one each;
// every line is shown.
TEST(MessageInterface, LinesLoggedTogetherAreShownByOneHandOver)
{
    Fixture f;
    CountingMain main(f.services.main);
    app::AppServices services{f.services.bundle, f.services.defaults, main, f.services.alerts, {}};
    CMessageInterface i(services);
    i.SetDelegate(&f.delegate);
    i.SetLogArray(&f.log);
    std::thread job([&] {
        for (int n = 0; n < 1000; ++n)
            i.SendMessage("Extracting Frames/Frame %d...", n);
    });
    job.join();
    EXPECT_EQ(f.delegate.reloads, 0) << "shown before the main thread took the lines";
    main.RunUntil([&] { return f.delegate.reloads > 0; });
    EXPECT_EQ(main.handOvers, 1);
    EXPECT_EQ(f.log.LocalSize(), 1000u);
    EXPECT_EQ(f.log.Plain().back(), "Extracting Frames/Frame 999...");
    // A line logged after the lines were shown is handed over again.
    std::thread more([&] { i.SendMessage("Extracting Frames/Frame 1000..."); });
    more.join();
    main.RunUntil([&] { return f.delegate.reloads > 1; });
    EXPECT_EQ(main.handOvers, 2);
}

// Lines shown a moment later still come before the progress handed over after them.
TEST(MessageInterface, ProgressComesAfterTheLinesLoggedBeforeIt)
{
    Fixture f;
    // Shows the lines and the steps among them as a console's panel does.
    struct Recorder : MessageDelegate {
        JobLog* log = nullptr;
        std::size_t shown = 0;
        std::vector<std::string> events;
        void setProgress(int percent) override { events.push_back("progress " + std::to_string(percent)); }
        void ShowThrough(std::size_t lines)
        {
            for (; shown < lines; ++shown)
                events.push_back("line " + std::to_string(shown));
        }
        void reloadLogArray() override
        {
            const JobLog::TakenSteps taken = log->TakeSteps();
            for (const LogStep& step : taken.steps) {
                ShowThrough(step.line);
                setProgress(step.percent);
            }
            ShowThrough(taken.lines);
        }
    } recorder;
    recorder.log = &f.log;
    CMessageInterface i(f.appServices);
    i.SetDelegate(&recorder);
    i.SetLogArray(&f.log);
    // What the job logged reaches the main thread after the job has ended. The main
    // thread takes its tasks in the order they were given, so once a task the job gives
    // last has run, every hand-over before it has run too.
    std::atomic<bool> drained{false};
    std::thread job([&] {
        i.SendMessage("Extracting Frames/Frame 0...");
        i.SetPercentDone(50);
        i.SendMessage("Extracting Frames/Frame 1...");
        i.SetPercentDone(100);
        f.services.main.PerformSoon([&] { drained = true; });
    });
    f.services.main.RunUntil([&] { return drained.load(); });
    job.join();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"line 0", "progress 50", "line 1", "progress 100"}));
}

// A window's main thread: it takes the latest progress step when it is free.
struct WindowQueue : platform::MainQueue {
    bool TakesReportsInStep() const override { return false; }
};

// A job reporting on its own thread never waits for the main thread: with it busy
// elsewhere, thousands of lines and progress steps go by. The window is handed the
// furthest step once (it looks at the log itself). A console is told once, and finds
// every step in the log where it came among the lines.
TEST(MessageInterface, TheJobNeverWaitsForTheWindow)
{
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "console");
        Fixture f;
        WindowQueue windowMain;
        platform::MainThread& main = window ? static_cast<platform::MainThread&>(windowMain) : f.services.main;
        const AppServices services{f.services.bundle, f.services.defaults, main, f.services.alerts, {}};
        std::promise<void> reported;
        std::future<void> done = reported.get_future();
        std::atomic<bool> drained{false};
        f.delegate.log = &f.log;
        std::thread job([&] {
            CMessageInterface i(services);
            i.SetDelegate(&f.delegate);
            i.SetLogArray(&f.log);
            for (int n = 1; n <= 5000; ++n) {
                i.SendMessage("Extracting Shapes/Shape %d...", n);
                if (n % 50 == 0)
                    i.SetPercentDone(static_cast<char>(n / 50));
            }
            reported.set_value();
            // Last in the main thread's queue: once it has run, so has every hand-off.
            main.Perform([&] { drained = true; }, false);
        });
        // The main thread takes nothing meanwhile; the bound is one no working job reaches.
        EXPECT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the job waited";
        main.RunUntil([&] { return drained.load(); });
        job.join();
        std::vector<LogStep> inPlace;
        for (int step = 1; step <= 100; ++step)
            inPlace.push_back({static_cast<std::size_t>(step) * 50, step});
        EXPECT_EQ(f.delegate.steps, window ? std::vector<LogStep>{} : inPlace);
        if (window) {
            EXPECT_EQ(f.delegate.progress, std::vector<int>{100});
        }
        // A window looks at the log itself; a console is told once.
        EXPECT_EQ(f.delegate.reloads, window ? 0 : 1);
        EXPECT_EQ(f.log.LocalSize(), 5000u);
    }
}
