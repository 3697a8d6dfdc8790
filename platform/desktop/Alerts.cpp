/*
 * Prints an alert on a text stream and, for a question with two or more buttons, picks one. Run
 * first uses an answer given ahead, when the request accepts one and names a matching button.
 * Otherwise it hands over to AskOnTerminal, when asking is enabled and the input is a terminal, or
 * else falls back to button 0. Any answer not typed at the terminal is printed. AskOnTerminal
 * polls the input one byte at a time, so an Interrupt from another thread is noticed within about
 * 200 ms.
 */
#include "platform/desktop/Alerts.h"

#include <cctype>
#include <poll.h>
#include <unistd.h>

namespace platform {

ConsoleAlerts::ConsoleAlerts(std::FILE* out, int input, Answer ahead) : m_Out(out), m_Input(input), m_Ahead(ahead) {}

int ConsoleAlerts::Run(const AlertRequest& request)
{
    const char* label = request.style == AlertRequest::Style::Critical ? "error" : "note";
    // When the callback reports that the title is already on screen, only the message is printed.
    const bool shown = m_Before && m_Before(request.title);
    if (!shown)
        std::fprintf(m_Out, "%s: %s\n", label, request.title.c_str());
    if (!request.message.empty())
        std::fprintf(m_Out, "  %s\n", request.message.c_str());
    // Fewer than two buttons leaves nothing to choose, so 0 is answered without reading any input.
    if (request.buttons.size() < 2) {
        std::fflush(m_Out);
        return 0;
    }
    int choice = 0;
    if (request.answeredAhead && m_Ahead == Answer::Yes && request.yesButton >= 0)
        choice = request.yesButton;
    else if (request.answeredAhead && m_Ahead == Answer::No && request.noButton >= 0)
        choice = request.noButton;
    else if (m_Ahead == Answer::Ask && m_Input >= 0 && isatty(m_Input))
        return AskOnTerminal(request);
    // Only an answer given ahead or the default 0 gets here, never a typed one, so the choice is
    // printed.
    std::fprintf(m_Out, "  answered: %s\n", request.buttons[static_cast<std::size_t>(choice)].c_str());
    std::fflush(m_Out);
    return choice;
}

int ConsoleAlerts::AskOnTerminal(const AlertRequest& request)
{
    // "[Yes/no]": each button by its first letter, the default one capitalised.
    std::string prompt = "  [";
    for (std::size_t i = 0; i < request.buttons.size(); ++i) {
        std::string b = request.buttons[i];
        // Only the first button keeps its case: buttons "OK" and "Cancel" give the prompt
        // "[OK/cancel] ".
        for (char& c : b)
            c = static_cast<char>(i == 0 ? c : std::tolower(static_cast<unsigned char>(c)));
        prompt += (i ? "/" : "") + b;
    }
    prompt += "] ";
    if (request.yesButton >= 0 && request.noButton >= 0)
        prompt += "(y/n) ";
    for (;;) {
        std::fputs(prompt.c_str(), m_Out);
        std::fflush(m_Out);
        std::string line;
        for (;;) {
            if (m_Interrupted.load()) {
                std::fputs("\n", m_Out);
                return 0;
            }
            pollfd fd{m_Input, POLLIN, 0};
            const int ready = poll(&fd, 1, 200);
            if (ready <= 0)
                continue;
            char c = 0;
            if (read(m_Input, &c, 1) != 1)
                return 0; // end of input: the default
            if (c == '\n')
                break;
            line += c;
        }
        if (line.empty())
            return 0;
        // Only the first character counts, matched against each button's first letter in order:
        // with buttons "Yes" and "Yet", typing "y" picks "Yes".
        const int first = std::tolower(static_cast<unsigned char>(line[0]));
        for (std::size_t i = 0; i < request.buttons.size(); ++i) {
            const std::string& b = request.buttons[i];
            if (!b.empty() && first == std::tolower(static_cast<unsigned char>(b[0])))
                return static_cast<int>(i);
        }
        // y and n answer every question that has a yes and a no, whatever its buttons say.
        if (first == 'y' && request.yesButton >= 0)
            return request.yesButton;
        // An unmatched answer falls through and the loop prints the prompt again.
        if (first == 'n' && request.noButton >= 0)
            return request.noButton;
    }
}

} // namespace platform
