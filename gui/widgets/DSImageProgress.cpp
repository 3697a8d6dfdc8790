/*
 * Draws a progress bar from pictures. paintEvent lays the three-part background across the whole
 * widget, then the three-part bar across barWidth() pixels from the left. The bound setters pull
 * the value inside a new bound; setDoubleValue takes the value as given.
 */
#include "gui/widgets/DSImageProgress.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

// Three parts at the bottom of `width`: the caps at their own size, the middle stretched
// between them.
void DrawThreeParts(QPainter& painter, int width, int height, const QPixmap& left, const QPixmap& center,
                    const QPixmap& right)
{
    // Caps and middle sit on the bottom edge; the middle takes the right cap's height.
    const int y = height - left.height();
    painter.drawPixmap(0, y, left);
    painter.drawPixmap(width - right.width(), height - right.height(), right);
    const int middle = width - left.width() - right.width();
    // When the caps are wider than the width, middle is zero or less and no middle is drawn.
    if (middle > 0 && !center.isNull())
        painter.drawPixmap(QRect(left.width(), height - right.height(), middle, right.height()), center);
}

} // namespace

DSImageProgress::DSImageProgress(QWidget* parent) : QWidget(parent) {}

void DSImageProgress::setDoubleValue(double value)
{
    if (value == m_Value)
        return;
    m_Value = value;
    // repaint draws at once, where the bound setters only schedule with update.
    repaint();
}

void DSImageProgress::setMaxValue(double max)
{
    if (max == m_Max)
        return;
    m_Max = max;
    m_Value = std::min(m_Value, m_Max);
    update();
}

void DSImageProgress::setMinValue(double min)
{
    if (min == m_Min)
        return;
    m_Min = min;
    m_Value = std::max(m_Value, m_Min);
    update();
}

int DSImageProgress::barWidth() const
{
    const double range = std::fabs(m_Max - m_Min);
    if (range == 0)
        return 0;
    // The value is a fraction of the range, not offset by min: with min 0, max 200 and value 50, a
    // 120-pixel widget gets a 30-pixel bar. The cap at the widget's width holds values above the
    // range.
    const int w = static_cast<int>(std::min(width() * (m_Value / range), static_cast<double>(width())));
    return w < m_Left.width() + m_Right.width() ? 0 : w;
}

void DSImageProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_LeftBg.isNull() && !m_RightBg.isNull())
        DrawThreeParts(painter, width(), height(), m_LeftBg, m_CenterBg, m_RightBg);
    const int bar = barWidth();
    // Both caps are needed to draw the bar; the middle may be missing.
    if (bar > 0 && !m_Left.isNull() && !m_Right.isNull())
        DrawThreeParts(painter, bar, height(), m_Left, m_Center, m_Right);
}

} // namespace gui
