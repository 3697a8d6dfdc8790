/*
 * Shows a job's log as read-only, wrapped text with one text block per logged line. appendLines
 * adds each batch at the end as a single edit block and scrolls to the bottom. formatOf builds one
 * character format per distinct style and keeps it for reuse. line and lineFormat read a line back
 * by its block number, and m_Lines counts the lines, which clearLines resets to zero together with
 * the text.
 */
#include "app/gui/windows/LogView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace gui {

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Read, and copied from, but not a text field: its text is selected with the mouse.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// Finds the style's format by a linear search of the few styles seen so far and builds it only on
// the first miss. The font's pixel size comes from fontSize, and the colour components are read as
// fractions from 0 to 1.
const QTextCharFormat& LogView::formatOf(const app::LogStyle& style)
{
    const auto known = std::find_if(m_Formats.begin(), m_Formats.end(),
                                    [&](const auto& entry) { return entry.first == style; });
    if (known != m_Formats.end())
        return known->second;
    QFont font = QApplication::font();
    font.setPixelSize(static_cast<int>(style.fontSize));
    font.setBold(style.bold);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(QColor::fromRgbF(static_cast<float>(style.red), static_cast<float>(style.green),
                                          static_cast<float>(style.blue), static_cast<float>(style.alpha)));
    return m_Formats.emplace_back(style, format).second;
}

void LogView::appendLines(const std::vector<app::StyledLine>& lines)
{
    if (lines.empty())
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const app::StyledLine& line : lines) {
        // The first line fills the document's existing empty block and each later line opens a new
        // one, so a line's index always equals its block number.
        if (m_Lines > 0)
            cursor.insertBlock();
        const QTextCharFormat& format = formatOf(line.style);
        // The block's own format also holds the style, which is what lineFormat reads back.
        cursor.setBlockCharFormat(format);
        cursor.insertText(QString::fromStdString(line.text), format);
        ++m_Lines;
    }
    cursor.endEditBlock();
    // Moving to the scroll bar's maximum brings the newest line into sight.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogView::clearLines()
{
    clear();
    m_Lines = 0;
}

QString LogView::line(int index) const
{
    // An index outside 0..m_Lines-1 gives an empty string.
    return index >= 0 && index < m_Lines ? document()->findBlockByNumber(index).text() : QString();
}

QTextCharFormat LogView::lineFormat(int index) const
{
    const QTextBlock block = document()->findBlockByNumber(index);
    // An index with no block gives a default, empty format.
    return block.isValid() ? block.charFormat() : QTextCharFormat();
}

} // namespace gui
