/*
 * Paints the pixmap at its own size from the top-left corner, and turns a left press into a
 * system-driven move of the window.
 */
#include "gui/widgets/DSBgImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace gui {

DSBgImageView::DSBgImageView(QWidget* parent) : QWidget(parent) {}

void DSBgImageView::setImage(const QPixmap& image)
{
    m_Image = image;
    update();
}

void DSBgImageView::paintEvent(QPaintEvent*)
{
    if (m_Image.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_Image);
}

void DSBgImageView::mousePressEvent(QMouseEvent* event)
{
    // When there is no window handle or the system move is refused, the press falls through to
    // QWidget's handling.
    if (event->button() == Qt::LeftButton)
        if (QWindow* handle = window()->windowHandle())
            if (handle->startSystemMove())
                return;
    QWidget::mousePressEvent(event);
}

} // namespace gui
