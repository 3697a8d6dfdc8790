#pragma once

#include "gui/widgets/FrameAnimation.h"

#include <QPixmap>
#include <QPolygonF>
#include <QWidget>

namespace gui {

// The turn from one panel to another: a picture of the old panel turns about its
// upright middle, seen in perspective, until it stands edge-on; from there the new
// panel's picture turns on until it faces the viewer. The pictures fill the view's
// rectangle when they face the viewer, and never reach past it.
class DSFlipView : public QWidget {
public:
    explicit DSFlipView(QWidget* parent = nullptr);

    // Runs the turn and returns when it has ended (the window's events go on meanwhile).
    // Forward turns the picture's right edge away first.
    void turn(const QPixmap& initial, const QPixmap& final, bool forward, bool animate = true);

    bool isTurning() const { return m_Turning; }
    // The corners (top left, top right, bottom right, bottom left) of the picture at a
    // point of the turn (0 to 1), and whether the new panel's picture is the one shown.
    struct Frame {
        QPolygonF corners;
        bool showsFinal = false;
    };
    static Frame FrameAt(double progress, double direction, QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double currentValue() const;

    QPixmap m_Initial;
    QPixmap m_Final;
    double m_Direction = 1;
    double m_FrameTime = 0;
    bool m_Turning = false;
    FliprAnimation m_Animation;
};

} // namespace gui
