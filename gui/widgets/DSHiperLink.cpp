/*
 * A link-like widget that draws its text in the normal colour, then in the highlight colour with
 * an underline while the mouse is over it. A left press puts up an override cursor that the
 * release takes down. A release inside the widget then runs m_Action through the event loop, or
 * else calls m_Open with the URL, or with the text when the URL is empty.
 */
#include "gui/widgets/DSHiperLink.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace gui {

DSHiperLink::DSHiperLink(std::function<bool(const QString&)> open, QWidget* parent)
    : QWidget(parent), m_Open(std::move(open))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void DSHiperLink::setText(const QString& text)
{
    m_Text = text;
    updateGeometry();
    update();
}

void DSHiperLink::setNormalColor(const QColor& color)
{
    m_Normal = color;
    // While hovered, the highlight colour stays; the new normal colour takes effect on leave.
    if (!m_MouseOver)
        m_TextColor = color;
    update();
}

void DSHiperLink::setCentered(bool centered)
{
    m_Centered = centered;
    update();
}

QSize DSHiperLink::sizeHint() const
{
    // Two pixels beyond the text in each direction.
    return {fontMetrics().horizontalAdvance(m_Text) + 2, fontMetrics().height() + 2};
}

void DSHiperLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int w = metrics.horizontalAdvance(m_Text);
    const int h = metrics.height();
    // Horizontal centring is optional; vertical centring always applies.
    const int x = m_Centered ? (width() - w) / 2 : 0;
    const int y = (height() - h) / 2;
    painter.setPen(m_TextColor);
    painter.drawText(QRect(x, y, w, h), Qt::AlignLeft | Qt::AlignVCenter, m_Text);
    if (m_MouseOver) {
        // A crisp line one pixel high under the text.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawLine(x, y + h - 1, x + w, y + h - 1);
    }
}

void DSHiperLink::enterEvent(QEnterEvent* event)
{
    m_MouseOver = true;
    m_TextColor = m_Hilited;
    update();
    QWidget::enterEvent(event);
}

void DSHiperLink::leaveEvent(QEvent* event)
{
    m_MouseOver = false;
    m_TextColor = m_Normal;
    update();
    QWidget::leaveEvent(event);
}

void DSHiperLink::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // m_CursorPushed makes sure the release restores the cursor only once per push.
    QGuiApplication::setOverrideCursor(m_PressCursor);
    m_CursorPushed = true;
}

void DSHiperLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (m_CursorPushed) {
        QGuiApplication::restoreOverrideCursor();
        m_CursorPushed = false;
    }
    // A press that leaves the link before it ends is taken back.
    if (!rect().contains(event->position().toPoint()))
        return;
    if (m_Action) {
        // Deferred to the event loop rather than run inside the release handler.
        QTimer::singleShot(0, this, m_Action);
        return;
    }
    if (m_Open)
        m_Open(m_URL.isEmpty() ? m_Text : m_URL);
}

} // namespace gui
