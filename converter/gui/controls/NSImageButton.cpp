/*
 * Plays the hover frames of an image button with two 50 ms timers. The enter timer steps m_CurOver
 * forwards to the last frame; the exit timer steps it back to frame 0 and then clears m_MouseOver.
 * Both timers are stopped before either is started, so at most one runs. A frame is painted only
 * while the button is enabled and hovered; otherwise the base button paints itself.
 */
#include "converter/gui/controls/NSImageButton.h"

#include <QEvent>
#include <QPainter>

namespace tavro {

NSImageButton::NSImageButton(QWidget* parent) : gui::DSImageButton(parent)
{
    m_Enter.setInterval(kFrameMs);
    m_Exit.setInterval(kFrameMs);
    QObject::connect(&m_Enter, &QTimer::timeout, this, [this] { enterStep(); });
    QObject::connect(&m_Exit, &QTimer::timeout, this, [this] { exitStep(); });
}

void NSImageButton::setOverImages(std::vector<QPixmap> frames)
{
    stopTimers();
    m_OverImages = std::move(frames);
    m_CurOver = 0;
    m_MouseOver = false;
    update();
}

void NSImageButton::stopTimers()
{
    m_Enter.stop();
    m_Exit.stop();
}

void NSImageButton::enterStep()
{
    update();
    // The index stops at the last frame: with 7 frames, m_CurOver ends at 6 and the timer stops
    // there.
    if (m_CurOver + 1 < static_cast<int>(m_OverImages.size()))
        ++m_CurOver;
    else
        m_Enter.stop();
}

void NSImageButton::exitStep()
{
    update();
    if (m_CurOver > 0)
        --m_CurOver;
    // Reaching frame 0 ends hover mode, so the base button's own picture is painted again.
    if (m_CurOver == 0) {
        m_Exit.stop();
        m_MouseOver = false;
        update();
    }
}

void NSImageButton::enterEvent(QEnterEvent* event)
{
    gui::DSImageButton::enterEvent(event);
    if (m_OverImages.empty())
        return;
    m_MouseOver = true;
    stopTimers();
    m_Enter.start();
}

void NSImageButton::leaveEvent(QEvent* event)
{
    gui::DSImageButton::leaveEvent(event);
    // A leave with no frames, or after a disable has cleared m_MouseOver, starts no backward play.
    if (m_OverImages.empty() || !m_MouseOver)
        return;
    stopTimers();
    m_Exit.start();
}

void NSImageButton::changeEvent(QEvent* event)
{
    // A disabled button follows the mouse no more: it comes back at rest.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        stopTimers();
        m_CurOver = 0;
        m_MouseOver = false;
    }
    gui::DSImageButton::changeEvent(event);
}

void NSImageButton::paintEvent(QPaintEvent* event)
{
    if (!isEnabled() || !m_MouseOver || m_OverImages.empty())
        return gui::DSImageButton::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_OverImages[static_cast<std::size_t>(m_CurOver)]);
}

} // namespace tavro
