#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <string>

namespace gui {

// A title with its font and colour.
struct AttributedTitle {
    QString text;
    QFont font;
    QColor color = Qt::white;

    bool isEmpty() const { return text.isEmpty(); }
};

// A button drawn from pictures: one per state (off, on, mixed, disabled), each also
// pressed and with the mouse over it, and a title per state. With a hit mask only the
// opaque part of the picture reacts to the mouse; a press on the rest goes to what is
// behind the button.
class DSImageButton : public QAbstractButton {
public:
    explicit DSImageButton(QWidget* parent = nullptr);

    void setImage(const QPixmap& image);
    void setAlternateImage(const QPixmap& image) { m_Images[kOn] = image; }
    void setMixedImage(const QPixmap& image) { m_Images[kMixed] = image; }
    void setDisabledImage(const QPixmap& image) { m_Disabled = image; }
    void setPressedImage(const QPixmap& image) { m_Pressed[kOff] = image; }
    void setPressedAlternateImage(const QPixmap& image) { m_Pressed[kOn] = image; }
    void setPressedMixedImage(const QPixmap& image) { m_Pressed[kMixed] = image; }
    void setOverImage(const QPixmap& image) { m_Over[kOff] = image; }
    void setOverAlternateImage(const QPixmap& image) { m_Over[kOn] = image; }
    void setOverMixedImage(const QPixmap& image) { m_Over[kMixed] = image; }
    const QPixmap& image() const { return m_Images[kOff]; }

    void setAttributedTitle(const AttributedTitle& title);
    void setAttributedAlternateTitle(const AttributedTitle& title) { m_Titles[kOn] = title; }
    void setAttributedMixedTitle(const AttributedTitle& title) { m_Titles[kMixed] = title; }
    void setAttributedDisabledTitle(const AttributedTitle& title) { m_DisabledTitle = title; }
    const AttributedTitle& attributedTitle() const { return m_Titles[kOff]; }

    // How far the title moves while the button is pressed (0 and 1 by default).
    void setPressDeltaX(double dx) { m_PressDelta.setX(dx); }
    void setPressDeltaY(double dy) { m_PressDelta.setY(dy); }
    QPointF pressDelta() const { return m_PressDelta; }

    // The third state beside off and on (checked).
    void setMixed(bool mixed);
    bool isMixed() const { return m_Mixed; }

    // The mask is taken only from a picture with alpha of 8 bits a sample; otherwise the
    // button keeps none (and the whole button reacts), with a log line saying why.
    // False when refused.
    bool setHitMask(const QImage& mask);
    const QImage& hitMask() const { return m_HitMask; }
    // Whether a point (the button's own coordinates) is on the button.
    bool isOnButton(QPointF point) const;

    // The picture, its opacity and the title drawn now.
    struct Look {
        QPixmap image;
        double opacity = 1.0;
        AttributedTitle title;
    };
    Look currentLook() const;
    bool isMouseInside() const { return m_MouseInside; }

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    // The state (on while checked) is set by its owner, never by a click.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum { kOff, kOn, kMixed, kStates };

    QPixmap m_Images[kStates];
    QPixmap m_Pressed[kStates];
    QPixmap m_Over[kStates];
    QPixmap m_Disabled;
    AttributedTitle m_Titles[kStates];
    AttributedTitle m_DisabledTitle;
    QPointF m_PressDelta{0, 1};
    QImage m_HitMask;
    bool m_Mixed = false;
    bool m_MouseInside = false;
};

// A button's pictures by name: NAME_normal, NAME_hover and NAME_press, the mask from
// the first.
class Artwork;
void DressImageButton(DSImageButton& button, const Artwork& art, const std::string& name);

} // namespace gui
