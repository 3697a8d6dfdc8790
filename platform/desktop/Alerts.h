#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// An alert panel: a title, a message and its buttons, the first being the default.
struct AlertRequest {
    enum class Style { Informational, Warning, Critical };

    Style style = Style::Warning;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    // Which buttons say yes and no, for answers given ahead and for y and n typed on a
    // terminal (-1: none says so).
    int yesButton = -1;
    int noButton = -1;
    // Whether answers given ahead (a job's --yes and --no) answer it; a question of the
    // application's own, not the job's, is asked or takes its default.
    bool answeredAhead = true;
    // For a question about something that may end while it is up (a running job): once
    // this answers true, the question no longer holds and an alert in a window is taken
    // down unanswered. Asked on the main thread while the alert is up; empty: it holds.
    std::function<bool()> withdrawnWhen;
};

// Shows alerts; called on the main thread only.
class AlertPresenter {
public:
    // What Run answers for a question taken down unanswered (AlertRequest::withdrawnWhen).
    static constexpr int kWithdrawn = -1;

    virtual ~AlertPresenter() = default;
    // The index of the chosen button (0 for an alert with one button or none), or
    // kWithdrawn.
    virtual int Run(const AlertRequest& request) = 0;
};

// Alerts on a terminal: the text goes to `out`; a question is answered by the answer
// given ahead, else asked on the terminal when there is one, else answered with its
// default button (and the answer is shown). Nothing the main thread runs changes while
// it waits for an answer here, so no question is withdrawn.
class ConsoleAlerts : public AlertPresenter {
public:
    enum class Answer { Ask, Yes, No };

    // `input` is the descriptor questions are read from (-1: never ask).
    ConsoleAlerts(std::FILE* out, int input, Answer ahead);

    int Run(const AlertRequest& request) override;

    // Called before an alert is printed (to clear a progress bar, for example); answers
    // whether the alert's title is already on the screen, so it is not printed twice.
    void SetBeforeAlert(std::function<bool(const std::string& title)> before) { m_Before = std::move(before); }

    // A question waiting for its answer gives up and takes its default button, so that
    // cancelling a job is never held up by a question. Any thread may call it.
    void Interrupt() { m_Interrupted.store(true); }

private:
    int AskOnTerminal(const AlertRequest& request);

    std::FILE* m_Out;
    int m_Input;
    Answer m_Ahead;
    std::atomic<bool> m_Interrupted{false};
    std::function<bool(const std::string&)> m_Before;
};

} // namespace platform
