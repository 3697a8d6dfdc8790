#include "platform/desktop/Alerts.h"
#include "platform/desktop/Desktop.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pty.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::AlertRequest;
using platform::ConsoleAlerts;
using testing_support::TempDir;

namespace {

std::string Captured(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;)
        s += static_cast<char>(c);
    return s;
}

AlertRequest Question()
{
    AlertRequest r;
    r.title = "Go on?";
    r.message = "details";
    r.buttons = {"Yes", "No"};
    r.yesButton = 0;
    r.noButton = 1;
    return r;
}

} // namespace

TEST(ConsoleAlerts, AnswersGivenAheadOrTheDefaultWithoutATerminal)
{
    struct Case {
        ConsoleAlerts::Answer ahead;
        int expected;
    } cases[] = {{ConsoleAlerts::Answer::Yes, 0}, {ConsoleAlerts::Answer::No, 1}, {ConsoleAlerts::Answer::Ask, 0}};
    for (const Case& c : cases) {
        std::FILE* out = std::tmpfile();
        ConsoleAlerts alerts(out, -1, c.ahead);
        EXPECT_EQ(alerts.Run(Question()), c.expected);
        const std::string text = Captured(out);
        EXPECT_NE(text.find("Go on?"), std::string::npos);
        EXPECT_NE(text.find(c.expected ? "answered: No" : "answered: Yes"), std::string::npos) << text;
        std::fclose(out);
    }
    // A reset question whose default button is No and alternate is Yes.
    std::FILE* out = std::tmpfile();
    AlertRequest reset = Question();
    reset.buttons = {"No", "Yes"};
    reset.yesButton = 1;
    reset.noButton = 0;
    EXPECT_EQ(ConsoleAlerts(out, -1, ConsoleAlerts::Answer::Yes).Run(reset), 1);
    // A question of the application's own is not the job's to answer ahead.
    reset.answeredAhead = false;
    EXPECT_EQ(ConsoleAlerts(out, -1, ConsoleAlerts::Answer::Yes).Run(reset), 0);
    std::fclose(out);
}

// On a terminal a question takes the first letter of an answer, and y or n for the
// answers that mean yes and no, whatever they say; another letter asks again.
TEST(ConsoleAlerts, OnATerminalFirstLettersAndYesOrNoAnswer)
{
    AlertRequest offer = Question();
    offer.buttons = {"Collect", "Quit"};
    const struct {
        const char* typed;
        int expected;
    } cases[] = {{"c\n", 0}, {"Quit\n", 1}, {"y\n", 0}, {"n\n", 1}, {"x\nn\n", 1}, {"\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        int terminal = -1, user = -1;
        ASSERT_EQ(openpty(&user, &terminal, nullptr, nullptr, nullptr), 0);
        const std::string typed = c.typed;
        ASSERT_EQ(write(user, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        std::FILE* out = std::tmpfile();
        EXPECT_EQ(ConsoleAlerts(out, terminal, ConsoleAlerts::Answer::Ask).Run(offer), c.expected);
        EXPECT_NE(Captured(out).find("[Collect/quit] (y/n) "), std::string::npos) << Captured(out);
        std::fclose(out);
        close(terminal);
        close(user);
    }
}

// The file name reaches the opener as one argument, whatever characters it holds.
TEST(Desktop, OpensThroughAnArgumentVector)
{
    TempDir dir;
    const auto bin = dir / "bin";
    std::filesystem::create_directory(bin);
    const auto record = dir / "args.txt";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record.string() << "'; done\n";
    }
    chmod((bin / "xdg-open").c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    const std::string hostile = (dir / "-n $(touch pwned); rm x `id` 'q'.fla").string();
    EXPECT_TRUE(platform::OpenWithDesktop(hostile));
    setenv("DISPLAY", ":99", 1);
    EXPECT_TRUE(platform::HasDesktop());
    setenv("PATH", savedPath.c_str(), 1);
    // The opener runs on its own: its record is whole once its one line has ended, which
    // a busy machine may take a while to reach.
    const auto whole = [&] {
        std::ifstream in(record, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return !text.empty() && text.back() == '\n';
    };
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!whole() && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::string line;
    std::vector<std::string> args;
    while (std::getline(in, line))
        args.push_back(line);
    EXPECT_EQ(args, std::vector<std::string>{hostile});
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    unsetenv("DISPLAY");
    EXPECT_FALSE(platform::HasDesktop());
}
