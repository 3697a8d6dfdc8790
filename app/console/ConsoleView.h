#pragma once

#include "jobs/JobController.h"

#include <cstdio>
#include <string>

// A job panel on a terminal: the shown log goes to standard output (warnings and
// errors to standard error), progress is a bar on a terminal and plain lines otherwise.
class ConsoleView : public app::PanelView {
public:
    ConsoleView();
    // The log whose new lines are printed (none: nothing is printed).
    void Attach(const app::JobLog* log) { m_Log = log; }

    void setProgressValue(double value) override;
    void reloadLog() override;
    void terminate() override { m_Terminated = true; }
    void showContentView(int id) override;

    bool terminated() const { return m_Terminated; }
    // Whether `text` is the last line printed (an alert need not repeat it).
    bool justPrinted(const std::string& text) const { return text == m_LastLine; }
    // Ends the bar's line, so that what follows starts on a line of its own.
    void finishBar();

private:
    void clearBar();
    void drawBar();

    const app::JobLog* m_Log = nullptr;
    std::size_t m_Printed = 0;
    std::string m_LastLine;
    int m_Percent = 0;
    int m_LastPlainStep = -1;
    bool m_BarShown = false;
    bool m_ShowingLog = false;
    bool m_Terminal;
    bool m_Terminated = false;
};
