// The converter's engine callback: styled log lines, progress, errors and questions.
#include "converter/classes/MessageInterface.h"

#include "converter/tests/ConverterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

using converter::CMessageInterface;
using platform::AlertRequest;

namespace {

// A resource folder whose table translates one engine message.
struct TranslatingServices : TavroServices {
    TranslatingServices() : TavroServices(Folder) {}
    static std::filesystem::path Folder(const std::filesystem::path& root)
    {
        const auto folder = root / "Resources";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Localizable.strings") << "\"Processing sprite symbol #%d...\" = \"Sprite %d...\";\n"
                                                         "\"ErrorCallbackMessage\" = \"Go on?\";\n"
                                                         "\"YesButton\" = \"Sure\";\n"
                                                         "\"NoButton\" = \"Stop\";\n";
        return folder;
    }
};

} // namespace

TEST(ConverterMessages, WithoutALogNothingIsShownButQuestionsAreAsked)
{
    TranslatingServices s;
    const auto services = s.Services();
    CMessageInterface messages(services);
    messages.SendMessage("Starting conversion...");
    messages.SendWarning("a warning");
    messages.SendCriticalError("a critical error");
    EXPECT_EQ(messages.SendError("an error"), 1);
    EXPECT_TRUE(s.alerts.requests.empty());

    s.alerts.answers = {1, 0};
    AskUserMessage answer;
    messages.AskUser(answer, "Sprite %d?", 4);
    EXPECT_EQ(answer.m_Answer, 2);
    messages.AskUser(answer, "Sprite %d?", 5);
    EXPECT_EQ(answer.m_Answer, 1);
    ASSERT_EQ(s.alerts.requests.size(), 2u);
    EXPECT_EQ(s.alerts.requests[1].title, "Sprite 5?");
    EXPECT_EQ(s.alerts.requests[1].message, "");
    EXPECT_EQ(s.alerts.requests[1].buttons, (std::vector<std::string>{"Sure", "Stop"}));
    EXPECT_EQ(s.alerts.requests[1].style, AlertRequest::Style::Informational);
}

TEST(ConverterMessages, EachKindAddsOneStyledLine)
{
    TranslatingServices s;
    const auto services = s.Services();
    RecordingWindow window;
    CMessageInterface messages(services);
    messages.SetLogTable(&window);
    s.alerts.answers = {0};

    messages.SendMessage("Processing sprite symbol #%d...", 7);   // translated
    messages.SendMessage("Starting conversion...");               // kept: nothing is filtered
    messages.SendWarning("Font #%d not found", 3);                // not in the table: as sent
    messages.SendError("Cannot create \"%s\" file.", "x.fla");
    messages.SendCriticalError("%s", "it broke");

    struct Expected {
        std::string text;
        app::LogKind kind;
        bool bold;
        double red;
    } expected[] = {
        {"Sprite 7...", app::LogKind::Message, false, 0},
        {"Starting conversion...", app::LogKind::Message, false, 0},
        {"Font #3 not found", app::LogKind::Warning, true, 0},
        {"Cannot create \"x.fla\" file.", app::LogKind::Error, false, 0.4},
        {"it broke", app::LogKind::CriticalError, true, 0.4},
    };
    const auto lines = window.log.logArray().Local();
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_EQ(lines[i].kind, expected[i].kind) << i;
        EXPECT_EQ(lines[i].style.bold, expected[i].bold) << i;
        EXPECT_EQ(lines[i].style.red, expected[i].red) << i;
        EXPECT_EQ(lines[i].style.fontSize, 10.0) << i;
    }
    // Each line reloads the table and shows its last row.
    EXPECT_EQ(window.reloads, 5);
    EXPECT_EQ(window.scrolledTo, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(ConverterMessages, AnErrorAsksWhetherToGoOn)
{
    TranslatingServices s;
    const auto services = s.Services();
    RecordingWindow window;
    CMessageInterface messages(services);
    messages.SetLogTable(&window);
    s.alerts.answers = {0, 1};
    EXPECT_EQ(messages.SendError("Font #%d not found", 1), 1);
    EXPECT_EQ(messages.SendError("Font #%d not found", 2), 0);
    ASSERT_EQ(s.alerts.requests.size(), 2u);
    EXPECT_EQ(s.alerts.requests[1].title, "Font #2 not found");
    EXPECT_EQ(s.alerts.requests[1].message, "Go on?");
    EXPECT_EQ(s.alerts.requests[1].buttons, (std::vector<std::string>{"Sure", "Stop"}));
    EXPECT_EQ(window.Lines(), (std::vector<std::string>{"Font #1 not found", "Font #2 not found"}));
}

// Shown as sent, short of the full bar: the engine's 100 comes before the saving,
// which may still fail.
TEST(ConverterMessages, ProgressIsShownAsSentShortOfTheFullBar)
{
    TavroServices s;
    const auto services = s.Services();
    RecordingWindow window;
    CMessageInterface messages(services);
    messages.SetPercentDone(50);   // no bar yet: nothing
    messages.SetProgressIndicator(&window);
    for (const char percent : {0, 37, 100, -3})
        messages.SetPercentDone(percent);
    s.main.RunUntil([&] { return window.progress.size() == 4; });
    EXPECT_EQ(window.progress, (std::vector<double>{0, 37, 99, -3}));
}

// A window's main thread: it takes the latest progress step when it is free.
struct WindowQueue : platform::MainQueue {
    bool TakesReportsInStep() const override { return false; }
};

// A run reporting on its own thread never waits for its lines or steps to be shown:
// with the main thread busy elsewhere, thousands of them go by, and reach it in one
// hand-off with the last row shown. A window is handed the last step; a console every
// step, each after the rows logged before it.
TEST(ConverterMessages, TheRunNeverWaitsForTheWindow)
{
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "console");
        TavroServices s;
        WindowQueue windowMain;
        platform::MainThread& main = window ? static_cast<platform::MainThread&>(windowMain) : s.main;
        const app::AppServices services{s.bundle, s.defaults, main, s.alerts, {}};
        RecordingWindow view;
        std::promise<void> reported;
        std::future<void> done = reported.get_future();
        std::atomic<bool> drained{false};
        std::thread run([&] {
            CMessageInterface messages(services);
            messages.SetLogTable(&view);
            messages.SetProgressIndicator(&view);
            for (int n = 1; n <= 5000; ++n) {
                messages.SendMessage("Processing sprite symbol #%d...", n);
                if (n % 50 == 0)
                    messages.SetPercentDone(static_cast<char>(n / 50));
            }
            reported.set_value();
            // Last in the main thread's queue: once it has run, so has every hand-off.
            main.Perform([&] { drained = true; }, false);
        });
        // The main thread takes nothing meanwhile; the bound is one no working run reaches.
        EXPECT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the run waited";
        main.RunUntil([&] { return drained.load(); });
        run.join();
        EXPECT_EQ(view.scrolledTo, std::vector<std::size_t>{4999});
        EXPECT_EQ(view.Lines().size(), 5000u);
        if (window) {
            EXPECT_EQ(view.reloads, 1);
            EXPECT_EQ(view.progress, std::vector<double>{99});
            continue;
        }
        // The engine's 100 is shown short of the full bar, as every step is.
        std::vector<std::string> inOrder;
        for (int step = 1; step <= 100; ++step) {
            inOrder.push_back("rows " + std::to_string(step * 50));
            inOrder.push_back("progress " + std::to_string(std::min(step, 99)));
        }
        inOrder.push_back("rows 5000");
        EXPECT_EQ(view.shown, inOrder);
    }
}
