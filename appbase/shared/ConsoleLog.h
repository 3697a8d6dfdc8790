#pragma once

#include "appbase/shared/JobLog.h"

#include "platform/desktop/Alerts.h"

#include <cstdint>
#include <string>

namespace app {

// The shown log of a job: message lines go to standard output, warnings and errors to
// standard error; progress is a bar when standard error is a terminal, and otherwise
// plain lines among the messages on standard output.
class ConsoleLog {
public:
    ConsoleLog();
    // The log whose new lines are printed (none: nothing is printed).
    void Attach(const JobLog* log) { m_Log = log; }
    // A new job: its log is printed from its first line, with its progress.
    void Restart();
    // Away from a job's log (back at the settings): no bar, and progress is not shown.
    void Hide();

    void setProgressValue(double value);
    // Prints the lines added since the last call, up to the first `lines` of the log.
    void reloadLog(std::size_t lines = SIZE_MAX);
    // Whether `text` is the last line printed (an alert need not repeat it).
    bool justPrinted(const std::string& text) const { return text == m_LastLine; }
    // Ends the bar's line, so that what follows starts on a line of its own.
    void finishBar();
    // Alerts print after the bar's line, and without a title the log just printed.
    void HookAlerts(platform::ConsoleAlerts& alerts);

private:
    void clearBar();
    void drawBar();

    const JobLog* m_Log = nullptr;
    std::size_t m_Printed = 0;
    std::string m_LastLine;
    int m_Percent = 0;
    int m_LastPlainStep = -1;
    bool m_BarShown = false;
    bool m_Showing = false;
    bool m_Terminal;
};

} // namespace app
