#include "desktop/Alerts.h"
#include "desktop/Desktop.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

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
    std::fclose(out);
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
    for (int i = 0; i < 200 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
