#pragma once

#include "appbase/shared/JobLog.h"

#include <QPlainTextEdit>
#include <QTextCharFormat>

#include <vector>

namespace gui {

// A job's log as the panel shows it: one line per logged line, in its style, long
// lines wrapped. A line taken in costs the same however long the log has grown: the
// text is laid out as it comes into sight, not each time a line is added.
class LogView : public QPlainTextEdit {
public:
    explicit LogView(QWidget* parent = nullptr);

    // Adds the lines at the end and shows the last one.
    void appendLines(const std::vector<app::StyledLine>& lines);
    void clearLines();

    int lineCount() const { return m_Lines; }
    QString line(int index) const;
    QString lastLine() const { return m_Lines > 0 ? line(m_Lines - 1) : QString(); }
    // How a line is drawn: its font and colour.
    QTextCharFormat lineFormat(int index) const;

private:
    const QTextCharFormat& formatOf(const app::LogStyle& style);

    int m_Lines = 0;
    // The few styles a log has, each made once.
    std::vector<std::pair<app::LogStyle, QTextCharFormat>> m_Formats;
};

} // namespace gui
