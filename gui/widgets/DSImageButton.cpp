/*
 * Draws and hit-tests a button made of pictures. The setters fill per-state picture and title
 * arrays. currentLook picks the picture, opacity and title for the enabled, checked, mixed,
 * pressed and hovered state, and paintEvent draws that look with a centred title and, when
 * focused, a ring. The mask kept by setHitMask is read by isOnButton, which hitButton uses, so a
 * press on a transparent pixel is not the button's. DressImageButton loads a named picture set and
 * its mask from artwork and sizes the button to the normal picture.
 */
#include "gui/widgets/DSImageButton.h"

#include "gui/art/Artwork.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixelFormat>

#include <cmath>

namespace gui {

DSImageButton::DSImageButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    // Neither clicks nor Tab give it focus.
    setFocusPolicy(Qt::NoFocus);
}

void DSImageButton::setImage(const QPixmap& image)
{
    // Only the off picture is set here; it also sets sizeHint, so layouts are told to ask again.
    m_Images[kOff] = image;
    updateGeometry();
}

void DSImageButton::setAttributedTitle(const AttributedTitle& title)
{
    m_Titles[kOff] = title;
    // Setting the text gives the button the text's mnemonic as its key, in place of the
    // key it was given: a title that changes must not take the button's key away.
    const QKeySequence key = shortcut();
    setText(title.text);
    setShortcut(key);
}

void DSImageButton::setMixed(bool mixed)
{
    m_Mixed = mixed;
    update();
}

bool DSImageButton::setHitMask(const QImage& mask)
{
    // Any earlier mask is dropped first, so a refused mask leaves the button with none and its
    // whole rectangle reacts.
    m_HitMask = QImage();
    if (mask.isNull() || !mask.hasAlphaChannel())
        return false;
    const QPixelFormat format = mask.pixelFormat();
    const int bits = static_cast<int>(format.bitsPerPixel());
    const int samples = static_cast<int>(format.channelCount());
    // ARGB32 has 32 bits over 4 channels, 8 each, and passes; RGBA64 has 64 over 4, giving 16, and
    // is refused. The zero test guards the division.
    if (samples == 0 || bits / samples != 8) {
        qWarning("Bits per Pixel/Samples per Pixel != 8: %i/%i", bits, samples);
        return false;
    }
    m_HitMask = mask;
    return true;
}

bool DSImageButton::isOnButton(QPointF point) const
{
    // Flooring before the cast maps -0.5 to -1 rather than 0, so a point just left of or above the
    // button falls outside.
    const int x = static_cast<int>(std::floor(point.x()));
    const int y = static_cast<int>(std::floor(point.y()));
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return false;
    if (m_HitMask.isNull())
        return true;
    // A mask smaller than the button leaves the rest of it transparent.
    if (x >= m_HitMask.width() || y >= m_HitMask.height())
        return false;
    // A mask pixel at least about half opaque (alpha 128 of 255) is on the button.
    return qAlpha(m_HitMask.pixel(x, y)) >= 128;
}

bool DSImageButton::hitButton(const QPoint& pos) const
{
    // Qt asks this for each press, so the mask decides which presses the button takes.
    return isOnButton(pos);
}

DSImageButton::Look DSImageButton::currentLook() const
{
    Look look;
    // A disabled button ignores checked, mixed, pressed and hover: it shows the disabled picture,
    // or the off picture at half opacity when there is none, with the disabled title.
    if (!isEnabled()) {
        look.title = m_DisabledTitle;
        if (!m_Disabled.isNull()) {
            look.image = m_Disabled;
        } else {
            look.image = m_Images[kOff];
            look.opacity = 0.5;
        }
        return look;
    }
    // Checked wins over mixed, and a state without its own picture falls back to off; the title
    // follows the state chosen. Checked with no on picture but mixed with a mixed picture shows
    // mixed.
    int state = kOff;
    if (isChecked() && !m_Images[kOn].isNull())
        state = kOn;
    else if (m_Mixed && !m_Images[kMixed].isNull())
        state = kMixed;
    look.title = m_Titles[state];
    // The pressed picture beats the hover picture, each only when set for that state.
    if (isDown() && !m_Pressed[state].isNull())
        look.image = m_Pressed[state];
    else if (m_MouseInside && !m_Over[state].isNull())
        look.image = m_Over[state];
    else
        look.image = m_Images[state];
    return look;
}

QSize DSImageButton::sizeHint() const
{
    // 24 by 24 when no off picture is set.
    return m_Images[kOff].isNull() ? QSize(24, 24) : m_Images[kOff].size();
}

void DSImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Look look = currentLook();
    if (!look.image.isNull()) {
        painter.setOpacity(look.opacity);
        painter.drawPixmap(0, 0, look.image);
        painter.setOpacity(1.0);
    }
    if (!look.title.isEmpty()) {
        const QFontMetrics metrics(look.title.font);
        const int w = metrics.horizontalAdvance(look.title.text);
        const int h = metrics.height();
        // The title is centred on whole pixels and raised one pixel: a 100x30 button with a 40x14
        // title draws it at (30, 7). While down, it moves by the press delta, one pixel lower by
        // default.
        QPointF at(std::floor((width() - w) / 2.0), std::floor((height() - h) / 2.0) - 1);
        if (isDown())
            at += m_PressDelta;
        painter.setFont(look.title.font);
        painter.setPen(look.title.color);
        painter.drawText(QRectF(at, QSizeF(w, h)), Qt::AlignCenter, look.title.text);
    }
    // Buttons reached with the keyboard show where the focus is.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The 1.5 inset puts the one-pixel line on pixel centres inside the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
}

void DSImageButton::enterEvent(QEnterEvent* event)
{
    m_MouseInside = true;
    update();
    // Passed on so the base class still handles the enter event itself.
    QAbstractButton::enterEvent(event);
}

void DSImageButton::leaveEvent(QEvent* event)
{
    m_MouseInside = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DressImageButton(DSImageButton& button, const Artwork& art, const std::string& name)
{
    // The mask is read from the normal picture as an image. If it is refused, the whole button
    // reacts. The resize takes the normal picture's size, or 24x24 when it is missing.
    button.setImage(art.pixmap(name + "_normal"));
    button.setOverImage(art.pixmap(name + "_hover"));
    button.setPressedImage(art.pixmap(name + "_press"));
    button.setHitMask(art.image(name + "_normal"));
    button.resize(button.sizeHint());
}

} // namespace gui
