#pragma once

#include "gui/widgets/DSImageButton.h"

#include <QTimer>

#include <vector>

namespace tavro {

// The start button: an image button whose hover pictures play as an animation, one
// frame every 0.05 s, forwards while the mouse is over it and backwards from the frame
// reached once it has left.
class NSImageButton : public gui::DSImageButton {
public:
    explicit NSImageButton(QWidget* parent = nullptr);

    // The frames of the hover animation, in order; none: no animation.
    void setOverImages(std::vector<QPixmap> frames);
    int currentOverFrame() const { return m_CurOver; }
    bool isMouseOver() const { return m_MouseOver; }
    // One step of each direction (what the timers run).
    void enterStep();
    void exitStep();

    static constexpr int kFrameMs = 50;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void stopTimers();

    std::vector<QPixmap> m_OverImages;
    QTimer m_Enter;
    QTimer m_Exit;
    int m_CurOver = 0;
    bool m_MouseOver = false;
};

} // namespace tavro
