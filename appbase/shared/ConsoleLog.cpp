#include "appbase/shared/ConsoleLog.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace app {

ConsoleLog::ConsoleLog() : m_Terminal(isatty(STDERR_FILENO) != 0) {}

void ConsoleLog::Restart()
{
    m_Showing = true;
    m_Printed = 0;
    m_Percent = 0;
    m_LastPlainStep = -1;
}

void ConsoleLog::Hide()
{
    m_Showing = false;
    clearBar();
}

void ConsoleLog::clearBar()
{
    if (m_BarShown) {
        std::fputs("\r\033[K", stderr);
        m_BarShown = false;
    }
}

void ConsoleLog::drawBar()
{
    constexpr int kWidth = 40;
    const int filled = m_Percent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), m_Percent);
    std::fflush(stderr);
    m_BarShown = true;
}

void ConsoleLog::finishBar()
{
    clearBar();
}

void ConsoleLog::HookAlerts(platform::ConsoleAlerts& alerts)
{
    alerts.SetBeforeAlert([this](const std::string& title) {
        finishBar();
        return justPrinted(title);
    });
}

void ConsoleLog::setProgressValue(double value)
{
    m_Percent = static_cast<int>(value < 0 ? 0 : value > 100 ? 100 : value);
    if (!m_Showing)
        return;
    if (m_Terminal) {
        drawBar();
        return;
    }
    // Without a terminal the progress is part of the log, a line each tenth, and
    // standard error keeps only warnings and errors.
    const int step = m_Percent / 10;
    if (step != m_LastPlainStep && m_Percent > 0) {
        m_LastPlainStep = step;
        std::fprintf(stdout, "progress: %d%%\n", m_Percent);
        std::fflush(stdout);
    }
}

void ConsoleLog::reloadLog(std::size_t lines)
{
    if (m_Log == nullptr)
        return;
    // The lines logged so far; when the job logs faster than they print, many wait, and
    // they are taken a batch at a time so that what is copied out stays small.
    constexpr std::size_t kBatch = 256;
    const std::size_t end = std::min(lines, m_Log->LocalSize());
    if (m_Printed >= end)
        return;
    const bool bar = m_BarShown;
    clearBar();
    // The messages waiting are written together, and flushed before a warning follows
    // them: when both streams go to one file or pipe, a buffered message would
    // otherwise land after the warnings that followed it.
    std::fflush(stdout);
    while (m_Printed < end) {
        const auto lines = m_Log->LocalFrom(m_Printed, std::min(kBatch, end - m_Printed));
        if (lines.empty())
            break; // cleared for a new job meanwhile
        for (const StyledLine& line : lines) {
            if (line.kind != LogKind::Message)
                std::fflush(stdout);
            switch (line.kind) {
            case LogKind::Message: std::fprintf(stdout, "%s\n", line.text.c_str()); break;
            case LogKind::Warning: std::fprintf(stderr, "warning: %s\n", line.text.c_str()); break;
            case LogKind::Error:
            case LogKind::CriticalError: std::fprintf(stderr, "error: %s\n", line.text.c_str()); break;
            }
            if (line.kind != LogKind::Message)
                std::fflush(stderr);
            m_LastLine = line.text;
        }
        m_Printed += lines.size();
    }
    std::fflush(stdout);
    if (bar)
        drawBar();
}

} // namespace app
