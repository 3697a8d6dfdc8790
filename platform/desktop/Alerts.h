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
};

// Shows alerts; called on the main thread only.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // The index of the chosen button (0 for an alert with one button or none).
    virtual int Run(const AlertRequest& request) = 0;
};

// Alerts on a terminal: the text goes to `out`; a question is answered by the answer
// given ahead, else asked on the terminal when there is one, else answered with its
// default button (and the answer is shown).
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
