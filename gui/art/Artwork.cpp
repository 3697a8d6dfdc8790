/*
 * Draws the program's interface art with QPainter and hands it out by name through Artwork::image.
 * Each panel's look follows from one base colour in Themes. Drawers builds, once, a map from names
 * such as "convert_top" or "left_hover" to lambdas that paint the matching picture. Artwork::image
 * checks its cache, then a PNG from the bundle, then the drawers in m_Own, then the shared
 * drawers, and caches whatever it ends with. IsDrawn, DrawnNames and PanelColor read the same
 * tables without touching any instance state.
 */
#include "gui/art/Artwork.h"

#include "platform/foundation/Bundle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace gui {

namespace {

using Drawer = std::function<QImage()>;

// Each panel has a colour of its own; everything else of its art follows from it.
struct Theme {
    // Every gradient of the panel's top, inner and bottom pictures is a darker() shade of this
    // colour.
    QColor base;
};

// A function-local static, built on the first call and shared after; std::map keeps the keys
// sorted ("about", "convert", "extract"), and that is the order Drawers walks them.
const std::map<std::string, Theme>& Themes()
{
    static const std::map<std::string, Theme> themes = {
        {"convert", {QColor(0x23, 0x4b, 0x7d)}},
        {"extract", {QColor(0x1f, 0x5e, 0x4f)}},
        {"about", {QColor(0x4a, 0x2f, 0x6b)}},
    };
    return themes;
}

// Every picture starts fully transparent in premultiplied ARGB, so whatever a drawer leaves
// unpainted stays see-through, such as the corners outside a rounded button.
QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The colour is taken by value, so the alpha change touches only the copy returned.
QColor WithAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Three rounded squares laid over each other, the layers a movie is taken apart into.
void DrawEmblem(QPainter& p, QPointF origin, double size, int alpha)
{
    // The outline is 40 more opaque than the fill. Each square is 56% of size and shifts 22% right
    // and down: with size 72 the squares start at 0, 15.84 and 31.68, and the last ends at exactly
    // 72. With alpha 30 the fills are 30, 24 and 18.
    p.setPen(QPen(WithAlpha(Qt::white, alpha + 40), 1.5));
    for (int i = 0; i < 3; ++i) {
        const QRectF square(origin.x() + i * size * 0.22, origin.y() + i * size * 0.22, size * 0.56, size * 0.56);
        p.setBrush(WithAlpha(Qt::white, alpha - i * 6));
        p.drawRoundedRect(square, size * 0.08, size * 0.08);
    }
}

QImage Top(const Theme& t)
{
    QImage image = Canvas(metrics::kPanelWidth, metrics::kTopHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs down the full height, from the base darkened by 160 at the top to 115 at
    // the bottom.
    QLinearGradient g(0, 0, 0, metrics::kTopHeight);
    g.setColorAt(0, t.base.darker(160));
    g.setColorAt(1, t.base.darker(115));
    p.fillRect(image.rect(), g);
    // A soft light from the upper left.
    QRadialGradient light(QPointF(60, -20), 260);
    light.setColorAt(0, WithAlpha(Qt::white, 38));
    light.setColorAt(1, WithAlpha(Qt::white, 0));
    p.fillRect(image.rect(), light);
    // A 72-pixel emblem at kPanelWidth - 96 ends 24 pixels short of the right edge.
    DrawEmblem(p, QPointF(metrics::kPanelWidth - 96, 10), 72, 30);
    p.setPen(WithAlpha(Qt::white, 60));
    // A faint line on the last row marks where the top meets the content below.
    p.drawLine(0, metrics::kTopHeight - 1, metrics::kPanelWidth, metrics::kTopHeight - 1);
    return image;
}

QImage Inner(const Theme& t)
{
    QImage image = Canvas(metrics::kPanelWidth, metrics::kContentHeight);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, metrics::kContentHeight);
    // Lighter at the top (105) than at the bottom (130), the reverse of the top picture's
    // gradient.
    g.setColorAt(0, t.base.darker(105));
    g.setColorAt(1, t.base.darker(130));
    p.fillRect(image.rect(), g);
    // The top view casts a little shadow.
    QLinearGradient shadow(0, 0, 0, 8);
    shadow.setColorAt(0, WithAlpha(Qt::black, 70));
    shadow.setColorAt(1, WithAlpha(Qt::black, 0));
    // The shadow covers only the first eight rows, fading from alpha 70 to nothing.
    p.fillRect(QRect(0, 0, metrics::kPanelWidth, 8), shadow);
    return image;
}

QImage Bottom(const Theme& t)
{
    QImage image = Canvas(metrics::kPanelWidth, metrics::kBottomHeight);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, metrics::kBottomHeight);
    g.setColorAt(0, t.base.darker(140));
    g.setColorAt(1, t.base.darker(200));
    p.fillRect(image.rect(), g);
    p.setPen(WithAlpha(Qt::white, 50));
    // A line on row 0, matching the one on the top picture's last row.
    p.drawLine(0, 0, metrics::kPanelWidth, 0);
    return image;
}

enum class State { Normal, Hover, Press };

// How the glassy buttons look in each state: how light the sheen over their dark body.
int FillAlpha(State s)
{
    // Hover gives the brightest sheen (70) and press the dimmest (22).
    return s == State::Normal ? 40 : s == State::Hover ? 70 : 22;
}

// The glassy buttons' body: dark enough to be seen on every panel, and opaque enough
// (alpha well above half) that its own picture serves as the button's hit mask.
void FillGlass(QPainter& p, const QPainterPath& body, State s, double height)
{
    p.setPen(Qt::NoPen);
    // Pressing deepens the dark body from alpha 150 to 170.
    p.setBrush(WithAlpha(Qt::black, s == State::Press ? 170 : 150));
    p.drawPath(body);
    // The sheen runs over the picture's height in image coordinates, from FillAlpha + 25 at the
    // top down to FillAlpha: 65 to 40 when normal.
    QLinearGradient sheen(0, 0, 0, height);
    sheen.setColorAt(0, WithAlpha(Qt::white, FillAlpha(s) + 25));
    sheen.setColorAt(1, WithAlpha(Qt::white, FillAlpha(s)));
    p.setBrush(sheen);
    p.drawPath(body);
}

// The navigation tabs: a rounded tab with a point towards the panel they lead to.
QImage NavButton(bool left, State s)
{
    // point is how far in from the left edge the tip's slanted sides reach.
    const int w = 96, h = 28, point = 12;
    QImage image = Canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double r = 6;
    // Drawn pointing left, mirrored for the right tab.
    path.moveTo(0.5, h / 2.0);
    // The half-pixel offsets put the one-pixel outline on pixel centres, so it stays sharp.
    path.lineTo(point, 0.5);
    path.lineTo(w - r - 0.5, 0.5);
    // Using the corner itself as the control point rounds each corner over r pixels.
    path.quadTo(w - 0.5, 0.5, w - 0.5, r);
    path.lineTo(w - 0.5, h - r);
    path.quadTo(w - 0.5, h - 0.5, w - r - 0.5, h - 0.5);
    path.lineTo(point, h - 0.5);
    path.closeSubpath();
    if (!left)
        path = QTransform(-1, 0, 0, 1, w, 0).map(path);
    FillGlass(p, path, s, h);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(WithAlpha(Qt::white, s == State::Hover ? 200 : 140), 1));
    p.drawPath(path);
    return image;
}

// The action buttons: a pill in the panel's action colour.
QImage ActionButton(QColor color, State s)
{
    const int w = 120, h = 40;
    QImage image = Canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover lightens the colour by 115 and press darkens it by 125; the gradient below then shades
    // this chosen colour.
    QColor c = s == State::Hover ? color.lighter(115) : s == State::Press ? color.darker(125) : color;
    QLinearGradient g(0, 2, 0, h - 2);
    g.setColorAt(0, c.lighter(130));
    g.setColorAt(0.5, c);
    g.setColorAt(1, c.darker(125));
    // The pill is 35 high, so a radius of half its height gives fully round ends.
    const QRectF pill(1.5, 2.5, w - 3, h - 5);
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(Qt::black, 70));
    // Drawn first and 1.5 pixels lower, this dark copy shows only as a shadow under the pill's
    // lower edge.
    p.drawRoundedRect(pill.translated(0, 1.5), pill.height() / 2, pill.height() / 2);
    p.setBrush(g);
    p.setPen(QPen(c.darker(160), 1));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    // Gloss on the upper half.
    QLinearGradient gloss(0, pill.top(), 0, pill.center().y());
    gloss.setColorAt(0, WithAlpha(Qt::white, s == State::Press ? 30 : 90));
    gloss.setColorAt(1, WithAlpha(Qt::white, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    // The inset rectangle drops half the pill's height from its bottom, so the gloss covers only
    // the upper half.
    p.drawRoundedRect(pill.adjusted(3, 1, -3, -pill.height() / 2), 10, 10);
    return image;
}

// The chooser buttons beside the path fields: a folder.
QImage EditButton(State s)
{
    const int w = 32, h = 24;
    QImage image = Canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
    FillGlass(p, body, s, h);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(WithAlpha(Qt::white, s == State::Hover ? 200 : 130), 1));
    p.drawPath(body);
    QPainterPath folder;
    // A folder outline with its tab at the top left, from x 9 to 16, drawn inside the 32 by 24
    // button.
    folder.moveTo(9, 7);
    folder.lineTo(14, 7);
    folder.lineTo(16, 9);
    folder.lineTo(23, 9);
    folder.lineTo(23, 17);
    folder.lineTo(9, 17);
    folder.closeSubpath();
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(WithAlpha(Qt::white, s == State::Press ? 120 : 60));
    p.drawPath(folder);
    return image;
}

// The patches button: a light pill with a black title and a menu mark.
QImage PatchesButton(State s)
{
    const int w = 120, h = 24;
    QImage image = Canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The grey level for the state; the gradient's lower stop keeps 4 more in blue, giving a
    // slightly cool bottom.
    const int light = s == State::Hover ? 250 : s == State::Press ? 200 : 232;
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(light, light, light));
    g.setColorAt(1, QColor(light - 30, light - 30, light - 26));
    p.setBrush(g);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 11.5, 11.5);
    p.setBrush(QColor(40, 40, 40));
    p.setPen(Qt::NoPen);
    // A downward triangle, 8 pixels wide, near the right end as the menu mark.
    p.drawPolygon(QPolygonF({QPointF(w - 17, 10), QPointF(w - 9, 10), QPointF(w - 13, 15)}));
    return image;
}

// The shrink button: a round button with a chevron up (fold away) or down (open).
QImage ShrinkButton(bool up, State s)
{
    const int size = 24;
    QImage image = Canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    FillGlass(p, body, s, size);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(WithAlpha(Qt::white, s == State::Hover ? 220 : 150), 1));
    p.drawPath(body);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // For up the arms end at y 14 and the tip sits at 9, so it points up; down swaps them to 10
    // and 15.
    const double y = up ? 14 : 10, tip = up ? 9 : 15;
    p.drawPolyline(QPolygonF({QPointF(7.5, y), QPointF(12, tip), QPointF(16.5, y)}));
    return image;
}

// A capsule cut into its left cap, one column of its middle and its right cap.
QImage Capsule(const QBrush& fill, QColor rim, int part)
{
    // The whole capsule is 15 wide: a 7-pixel cap, one middle column and another 7-pixel cap.
    const int cap = 7, h = 14, w = 2 * cap + 1;
    QImage whole = Canvas(w, h);
    {
        QPainter p(&whole);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(fill);
        p.setPen(QPen(rim, 1));
        // The radius of 6.5 is half the 13-pixel drawn height, so each end is a half circle.
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0 - 0.5, h / 2.0 - 0.5);
    }
    // A negative part returns columns 0 to 6, zero returns column 7 alone (the piece meant to be
    // repeated between the caps), and any positive value returns columns 8 to 14.
    if (part < 0)
        return whole.copy(0, 0, cap, h);
    if (part == 0)
        return whole.copy(cap, 0, 1, h);
    return whole.copy(cap + 1, 0, cap, h);
}

QImage ProgressTrack(int part)
{
    // The gradient spans the capsule's full 14-pixel height.
    QLinearGradient g(0, 0, 0, 14);
    g.setColorAt(0, WithAlpha(Qt::black, 150));
    g.setColorAt(1, WithAlpha(Qt::black, 90));
    return Capsule(g, WithAlpha(Qt::white, 90), part);
}

QImage ProgressBar(int part)
{
    QLinearGradient g(0, 0, 0, 14);
    g.setColorAt(0, QColor(0xb8, 0xf0, 0x8c));
    g.setColorAt(0.5, QColor(0x6c, 0xc8, 0x3c));
    g.setColorAt(1, QColor(0x3f, 0x94, 0x1c));
    return Capsule(g, QColor(0x2c, 0x6a, 0x12), part);
}

// The category rows of the options outline are painted with this tile.
QImage TreeBackground()
{
    QImage image = Canvas(8, 20);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 20);
    // Every panel's outline uses the convert theme's colour; at() needs that key, which Themes
    // always holds.
    const QColor base = Themes().at("convert").base;
    g.setColorAt(0, base.lighter(125));
    g.setColorAt(1, base.darker(110));
    p.fillRect(image.rect(), g);
    p.setPen(WithAlpha(Qt::white, 70));
    p.drawLine(0, 0, 8, 0);
    return image;
}

QImage TreeArrow(bool expanded)
{
    QImage image = Canvas(9, 9);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // Expanded points down, collapsed points right.
    if (expanded)
        p.drawPolygon(QPolygonF({QPointF(0.5, 2), QPointF(8.5, 2), QPointF(4.5, 7.5)}));
    else
        p.drawPolygon(QPolygonF({QPointF(2, 0.5), QPointF(7.5, 4.5), QPointF(2, 8.5)}));
    return image;
}

// The cursors: an open hand, a closed hand and a double arrow, 16 by 16.
QImage Hand(bool closed)
{
    QImage image = Canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    if (!closed) {
        for (int f = 0; f < 4; ++f)
            p.drawRoundedRect(QRectF(3.5 + f * 2.6, 1.5 + (f == 0 || f == 3 ? 2 : 0), 2.4, 8), 1.2, 1.2);
    }
    // The palm starts higher and is taller when the hand is closed, as fingers folded into it.
    p.drawRoundedRect(QRectF(3, closed ? 5 : 7, 11, closed ? 9 : 8), 3, 3);
    if (closed)
        for (int f = 0; f < 3; ++f)
            p.drawLine(QPointF(6 + f * 2.6, 5.5), QPointF(6 + f * 2.6, 8));
    return image;
}

QImage ResizeArrows()
{
    QImage image = Canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPolygonF arrows({QPointF(8, 1.5), QPointF(8, 14.5)});
    // Each arrow is drawn wide in white, then thin in black over it, giving a black arrow with a
    // white rim that shows on light and dark backgrounds.
    for (const QColor c : {QColor(Qt::white), QColor(Qt::black)}) {
        p.setPen(QPen(c, c == Qt::white ? 3.5 : 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(arrows);
        p.drawPolyline(QPolygonF({QPointF(4.5, 5), QPointF(8, 1.5), QPointF(11.5, 5)}));
        p.drawPolyline(QPolygonF({QPointF(4.5, 11), QPointF(8, 14.5), QPointF(11.5, 11)}));
    }
    return image;
}

const std::map<std::string, Drawer>& Drawers()
{
    // Built once by an immediately called lambda; names are joined from panel, part and state, as
    // "about_up_hover".
    static const std::map<std::string, Drawer> drawers = [] {
        std::map<std::string, Drawer> d;
        const std::pair<const char*, State> states[] = {
            {"normal", State::Normal}, {"hover", State::Hover}, {"press", State::Press}};
        for (const auto& [panel, theme] : Themes()) {
            // A copy, so each lambda captures its own theme by value rather than a reference into
            // the map.
            const Theme t = theme;
            d[panel + "_top"] = [t] { return Top(t); };
            d[panel + "_inner"] = [t] { return Inner(t); };
            d[panel + "_bottom"] = [t] { return Bottom(t); };
            for (const auto& [name, s] : states) {
                const State state = s;
                // Every panel, about included, gets shrink buttons in all three states.
                d[panel + "_up_" + name] = [state] { return ShrinkButton(true, state); };
                d[panel + "_down_" + name] = [state] { return ShrinkButton(false, state); };
            }
        }
        // Only convert and extract get chooser buttons and progress tracks.
        for (const char* panel : {"convert", "extract"}) {
            for (const auto& [name, s] : states) {
                const State state = s;
                d[std::string(panel) + "_edit_" + name] = [state] { return EditButton(state); };
            }
            d[std::string(panel) + "_progress_left"] = [] { return ProgressTrack(-1); };
            d[std::string(panel) + "_progress_inner"] = [] { return ProgressTrack(0); };
            d[std::string(panel) + "_progress_right"] = [] { return ProgressTrack(1); };
        }
        // These names carry no panel prefix; the "corrupted_" names are drawn as the patches
        // button.
        for (const auto& [name, s] : states) {
            const State state = s;
            // Convert carries a white title on orange, Extract a black one on pale green.
            d[std::string("convert_") + name] = [state] { return ActionButton(QColor(0xe0, 0x7a, 0x2f), state); };
            d[std::string("extract_") + name] = [state] { return ActionButton(QColor(0xa8, 0xdc, 0x8c), state); };
            d[std::string("left_") + name] = [state] { return NavButton(true, state); };
            d[std::string("right_") + name] = [state] { return NavButton(false, state); };
            d[std::string("corrupted_") + name] = [state] { return PatchesButton(state); };
        }
        d["progress_left"] = [] { return ProgressBar(-1); };
        d["progress_inner"] = [] { return ProgressBar(0); };
        d["progress_right"] = [] { return ProgressBar(1); };
        d["tree_background"] = [] { return TreeBackground(); };
        d["tree_arrow1"] = [] { return TreeArrow(false); };
        d["tree_arrow2"] = [] { return TreeArrow(true); };
        d["open_hand"] = [] { return Hand(false); };
        d["closed_hand"] = [] { return Hand(true); };
        d["resize"] = [] { return ResizeArrows(); };
        return d;
    }();
    return drawers;
}

} // namespace

const QImage& Artwork::image(const std::string& name) const
{
    // A cached name returns at once, even if its cached picture is null.
    if (const auto found = m_Cache.find(name); found != m_Cache.end())
        return found->second;
    QImage image;
    // A PNG in the bundle takes precedence over any drawn art of the same name.
    if (m_Bundle != nullptr)
        if (const auto path = m_Bundle->PathForResource(name, "png"))
            image.load(QString::fromStdString(path->string()), "PNG");
    // The instance's own drawers come before the shared ones, so they can replace a shared
    // picture.
    if (image.isNull() && m_Own != nullptr)
        if (const auto drawer = m_Own->find(name); drawer != m_Own->end())
            image = drawer->second();
    if (image.isNull())
        if (const auto drawer = Drawers().find(name); drawer != Drawers().end())
            image = drawer->second();
    // A null picture is cached too, so an unknown name is searched only once; the reference stays
    // valid because std::map never moves its elements on insertion.
    return m_Cache.emplace(name, std::move(image)).first->second;
}

bool Artwork::IsDrawn(const std::string& name)
{
    // Only the shared drawers count; bundle PNGs and m_Own are not consulted.
    return Drawers().count(name) != 0;
}

std::vector<std::string> Artwork::DrawnNames()
{
    std::vector<std::string> names;
    // The names come out sorted, as std::map keeps them.
    for (const auto& [name, drawer] : Drawers())
        names.push_back(name);
    return names;
}

QColor Artwork::PanelColor(const std::string& panel)
{
    const auto found = Themes().find(panel);
    // A panel with no theme gets dark gray.
    return found != Themes().end() ? found->second.base : QColor(Qt::darkGray);
}

} // namespace gui
