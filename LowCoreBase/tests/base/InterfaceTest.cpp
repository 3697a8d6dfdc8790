/*
 * Checks both interfaces. The null one answers questions with yes and reports errors as nonzero. A
 * cancellable one, once Cancel is called, still logs each message but then throws stop_exception,
 * while progress and questions go on untouched.
 */
#include "LowCoreBase/base/CancellableInterface.h"
#include "LowCoreBase/base/StopException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what reaches the overridable hooks, so the test can see that each call was logged before
// it threw; every question gets the answer 2.
class RecordingInterface : public CCancellableInterface {
public:
    void SetPercentDone(char p) override { percents.push_back(p); }
    std::vector<std::string> lines;
    std::vector<char> percents;

protected:
    void Log(Kind, const char*, const std::string& text) override { lines.push_back(text); }
    void Ask(AskUserMessage& answer, const std::string&) override { answer.m_Answer = 2; }
};

} // namespace

TEST(NullInterface, AnswersYesAndGoOn)
{
    CNullInterface& ui = CNullInterface::Instance();
    AskUserMessage answer;
    ui.AskUser(answer, "Question %d?", 1);
    // 3 is the answer the null interface gives, and IsYes accepts it.
    EXPECT_EQ(answer.m_Answer, 3);
    EXPECT_TRUE(answer.IsYes());
    EXPECT_NE(ui.SendError("Error %s", "x"), 0);
}

TEST(CancellableInterface, EveryLogCallThrowsAfterLoggingOnceCancelled)
{
    RecordingInterface ui;
    ui.SendMessage("step %d", 1);
    // Before cancelling, an error returns 1 and nothing throws.
    EXPECT_EQ(ui.SendError("recoverable"), 1);
    ui.Cancel();

    // Progress and questions never check the flag.
    ui.SetPercentDone(50);
    AskUserMessage answer;
    ui.AskUser(answer, "go on?");
    EXPECT_EQ(answer.m_Answer, 2);

    // Each log call is logged, then throws, every time.
    EXPECT_THROW(ui.SendMessage("a %d", 2), stop_exception);
    EXPECT_THROW(ui.SendWarning("b"), stop_exception);
    EXPECT_THROW(ui.SendError("c"), stop_exception);
    EXPECT_THROW(ui.SendCriticalError("d"), stop_exception);
    EXPECT_THROW(ui.SendWarning("e"), stop_exception);
    // The formatted texts show that each throwing call reached Log first.
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"step 1", "recoverable", "a 2", "b", "c", "d", "e"}));
    EXPECT_EQ(ui.percents, std::vector<char>{50});
}

TEST(CancellableInterface, StopIsAStdExceptionWithItsText)
{
    try {
        throw stop_exception();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "synthetic exception for stopping of convert process");
    }
}
