#include "app/gui/windows/DSFlipView.h"

#include <QEventLoop>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

// How far from the picture the eye is, in pixels.
constexpr double kDistance = 1600;

} // namespace

DSFlipView::DSFlipView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

DSFlipView::Frame DSFlipView::FrameAt(double progress, double direction, QSizeF size)
{
    const double w = size.width() / 2, h = size.height() / 2;
    const double a = direction * M_PI * progress;
    double rightX = w * std::cos(a), rightDepth = kDistance + w * std::sin(a);
    double leftX = -w * std::cos(a), leftDepth = kDistance - w * std::sin(a);
    Frame frame;
    // Past halfway the back of the turn shows the new picture the right way round.
    if (progress > 0.5) {
        std::swap(rightX, leftX);
        std::swap(rightDepth, leftDepth);
        frame.showsFinal = true;
    }
    const double rightScreen = w + kDistance * rightX / rightDepth, rightHalf = h * kDistance / rightDepth;
    const double leftScreen = w + kDistance * leftX / leftDepth, leftHalf = h * kDistance / leftDepth;
    // The turn is drawn inside the window, which has no margin around the panel: the
    // nearer edge, which would grow past the window's edges, is kept within them by
    // drawing the whole picture smaller about the middle for as long as it would.
    const double reachX = std::max(std::abs(rightScreen - w), std::abs(leftScreen - w));
    const double reachY = std::max(rightHalf, leftHalf);
    const double fit = std::min({1.0, reachX > 0 ? w / reachX : 1.0, reachY > 0 ? h / reachY : 1.0});
    const auto at = [&](double x, double halfHeight, double sign) {
        return QPointF(w + (x - w) * fit, h + sign * halfHeight * fit);
    };
    frame.corners = QPolygonF({at(leftScreen, leftHalf, -1), at(rightScreen, rightHalf, -1),
                               at(rightScreen, rightHalf, 1), at(leftScreen, leftHalf, 1)});
    return frame;
}

double DSFlipView::currentValue() const
{
    return m_Animation.isRunning() ? m_Animation.currentValue() : m_FrameTime;
}

void DSFlipView::turn(const QPixmap& initial, const QPixmap& final, bool forward, bool animate)
{
    m_Initial = initial;
    m_Final = final;
    m_Direction = forward ? 1 : -1;
    m_Turning = true;
    if (animate) {
        // The first frame is drawn before the animation runs; it then starts a little way in.
        m_FrameTime = 0.05;
        repaint();
        m_FrameTime = 0.1;
        QEventLoop loop;
        m_Animation.setStep([this](double value) {
            if (value < 0.95)
                update();
        });
        m_Animation.setFinished([&loop] { loop.quit(); });
        m_Animation.startAtProgress(0.1 / 0.75);
        loop.exec();
        m_Animation.setFinished(nullptr);
    }
    m_Turning = false;
    m_Initial = m_Final = QPixmap();
}

void DSFlipView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Behind the turning picture: the dark of the desk it turns over.
    QLinearGradient desk(0, 0, 0, height());
    desk.setColorAt(0, QColor(0x2a, 0x2d, 0x33));
    desk.setColorAt(1, QColor(0x16, 0x18, 0x1c));
    painter.fillRect(rect(), desk);
    if (m_Initial.isNull())
        return;
    const Frame frame = FrameAt(currentValue(), m_Direction, size());
    const QPixmap& picture = frame.showsFinal && !m_Final.isNull() ? m_Final : m_Initial;
    QTransform transform;
    const QSizeF extent = QSizeF(picture.size()) / picture.devicePixelRatio();
    const QPolygonF source({QPointF(0, 0), QPointF(extent.width(), 0), QPointF(extent.width(), extent.height()),
                            QPointF(0, extent.height())});
    // Edge-on the picture is a line: nothing to draw.
    if (!QTransform::quadToQuad(source, frame.corners, transform))
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(transform);
    painter.drawPixmap(0, 0, picture);
}

} // namespace gui
