#include "converter/gui/controls/TavroArt.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <string>

namespace tavro {

namespace {

const QColor kBase(0x8a, 0x3b, 0x1c);

QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The round start button: a disc with a ring, and the arrow of a movie turned into a
// document. `glow` (0 to 1) lights the ring; `spin` (0 to 35, or -1) draws the arc that
// turns while a run goes.
QImage Logo(double glow, int spin, bool dim)
{
    QImage image = Canvas(kLogoSize, kLogoSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(4, 4, kLogoSize - 8, kLogoSize - 8);
    QRadialGradient fill(QPointF(kLogoSize * 0.38, kLogoSize * 0.32), kLogoSize * 0.7);
    const QColor base = dim ? kBase.darker(130) : kBase;
    fill.setColorAt(0, base.lighter(170 + static_cast<int>(glow * 40)));
    fill.setColorAt(1, base.darker(130));
    p.setPen(QPen(QColor(255, 255, 255, 90 + static_cast<int>(glow * 160)), 3 + glow * 2));
    p.setBrush(fill);
    p.drawEllipse(disc);
    // A page with a folded corner, and an arrow into it.
    const double s = kLogoSize / 96.0;
    QPainterPath page;
    page.moveTo(44 * s, 26 * s);
    page.lineTo(62 * s, 26 * s);
    page.lineTo(70 * s, 34 * s);
    page.lineTo(70 * s, 70 * s);
    page.lineTo(44 * s, 70 * s);
    page.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, dim ? 150 : 235));
    p.drawPath(page);
    p.setPen(QPen(base.darker(110), 4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(24 * s, 48 * s), QPointF(58 * s, 48 * s));
    p.drawPolyline(QPolygonF({QPointF(50 * s, 40 * s), QPointF(58 * s, 48 * s), QPointF(50 * s, 56 * s)}));
    if (spin >= 0) {
        QConicalGradient arc(disc.center(), -spin * 10.0);
        arc.setColorAt(0, QColor(255, 236, 160, 250));
        arc.setColorAt(0.35, QColor(255, 236, 160, 0));
        arc.setColorAt(1, QColor(255, 236, 160, 0));
        p.setPen(QPen(QBrush(arc), 6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(disc.adjusted(3, 3, -3, -3));
    }
    return image;
}

QImage Background()
{
    QImage image = Canvas(kBackgroundWidth, kBackgroundHeight);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, kBackgroundHeight);
    g.setColorAt(0, QColor(0xf4, 0xee, 0xe6));
    g.setColorAt(0.25, QColor(0xe6, 0xdc, 0xd0));
    g.setColorAt(1, QColor(0xd2, 0xc6, 0xb8));
    p.fillRect(image.rect(), g);
    // A band of the button's colour behind the top of the window.
    QLinearGradient band(0, 0, 0, 124);
    band.setColorAt(0, kBase.darker(140));
    band.setColorAt(1, kBase.darker(105));
    p.fillRect(QRect(0, 0, kBackgroundWidth, 124), band);
    p.setPen(QColor(255, 255, 255, 70));
    p.drawLine(0, 123, kBackgroundWidth, 123);
    return image;
}

} // namespace

const gui::Artwork::OwnDrawers& TavroDrawers()
{
    static const gui::Artwork::OwnDrawers drawers = [] {
        gui::Artwork::OwnDrawers d;
        d["background"] = [] { return Background(); };
        d["Logo0"] = [] { return Logo(0, -1, false); };
        d["mask"] = [] { return Logo(0, -1, false); };
        d["TAVRO"] = [] { return Logo(0, -1, false).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation); };
        for (int i = 1; i <= 7; ++i)
            d["Logo" + std::to_string(i)] = [i] { return Logo(i / 7.0, -1, false); };
        // The frames of a run; the first is also the pressed and disabled picture.
        for (int i = 0; i < 36; ++i)
            d[(i <= 9 ? "Logo0" : "Logo") + std::to_string(i)] = [i] { return Logo(0.3, i, true); };
        return d;
    }();
    return drawers;
}

} // namespace tavro
