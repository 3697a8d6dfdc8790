#include "ConsoleView.h"

#include <unistd.h>

ConsoleView::ConsoleView() : m_Terminal(isatty(STDERR_FILENO) != 0) {}

void ConsoleView::showContentView(int id)
{
    // A new job's log starts from its first line; back at the settings there is no bar.
    m_ShowingLog = id == 1;
    if (id == 1) {
        m_Printed = 0;
        m_Percent = 0;
        m_LastPlainStep = -1;
    } else {
        clearBar();
    }
}

void ConsoleView::clearBar()
{
    if (m_BarShown) {
        std::fputs("\r\033[K", stderr);
        m_BarShown = false;
    }
}

void ConsoleView::drawBar()
{
    constexpr int kWidth = 40;
    const int filled = m_Percent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), m_Percent);
    std::fflush(stderr);
    m_BarShown = true;
}

void ConsoleView::finishBar()
{
    clearBar();
}

void ConsoleView::setProgressValue(double value)
{
    m_Percent = static_cast<int>(value < 0 ? 0 : value > 100 ? 100 : value);
    if (!m_ShowingLog)
        return;
    if (m_Terminal) {
        drawBar();
        return;
    }
    const int step = m_Percent / 10;
    if (step != m_LastPlainStep && m_Percent > 0) {
        m_LastPlainStep = step;
        std::fflush(stdout);
        std::fprintf(stderr, "progress: %d%%\n", m_Percent);
    }
}

void ConsoleView::reloadLog()
{
    const auto lines = m_Log ? m_Log->LocalFrom(m_Printed) : std::vector<app::StyledLine>();
    if (lines.empty())
        return;
    const bool bar = m_BarShown;
    clearBar();
    // Each line is flushed on its own: when both streams go to one file or pipe, a
    // buffered message would otherwise land after the warnings that followed it.
    std::fflush(stdout);
    for (const app::StyledLine& line : lines) {
        std::FILE* stream = line.kind == app::LogKind::Message ? stdout : stderr;
        switch (line.kind) {
        case app::LogKind::Message: std::fprintf(stream, "%s\n", line.text.c_str()); break;
        case app::LogKind::Warning: std::fprintf(stream, "warning: %s\n", line.text.c_str()); break;
        case app::LogKind::Error:
        case app::LogKind::CriticalError: std::fprintf(stream, "error: %s\n", line.text.c_str()); break;
        }
        std::fflush(stream);
        m_LastLine = line.text;
    }
    m_Printed += lines.size();
    if (bar)
        drawBar();
}
