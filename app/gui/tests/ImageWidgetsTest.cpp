// The widgets drawn from pictures: image buttons with their hit masks and states, the
// three-part progress bar, links, and the pictures themselves. Judged by what they
// draw (pixels) and by which clicks reach them.
#include "gui/art/Artwork.h"
#include "gui/art/Cursors.h"
#include "gui/widgets/DSHiperLink.h"
#include "gui/widgets/DSImageButton.h"
#include "gui/widgets/DSImageProgress.h"
#include "platform/foundation/Bundle.h"

#include "testing/helpers/TestSupport.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace gui;

namespace {

QImage Solid(int w, int h, QColor color, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(w, h, format);
    image.fill(color);
    return image;
}

// A disc on a transparent square: the corners are transparent.
QImage Disc(int size, QColor color)
{
    QImage image = Solid(size, size, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return image;
}

// What a widget draws, over a transparent ground.
QImage Rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A parent that notes the presses that reach it.
class Backdrop : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

struct ClickResult {
    bool clicked = false;
    bool reachedBackdrop = false;
};

ClickResult ClickAt(DSImageButton& button, Backdrop& backdrop, QPoint at)
{
    bool clicked = false;
    const auto connection = QObject::connect(&button, &QAbstractButton::clicked, [&] { clicked = true; });
    const int before = backdrop.presses;
    QTest::mouseClick(&button, Qt::LeftButton, {}, at);
    QObject::disconnect(connection);
    return {clicked, backdrop.presses > before};
}

// The log lines the toolkit writes while `run` runs.
std::vector<std::string> Logged(const std::function<void()>& run)
{
    static std::vector<std::string>* sink = nullptr;
    std::vector<std::string> lines;
    sink = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { sink->push_back(message.toStdString()); });
    run();
    qInstallMessageHandler(previous);
    sink = nullptr;
    return lines;
}

} // namespace

// Only the opaque part of the picture takes a click; the rest goes to what is behind.
// A mask smaller than the button leaves the rest transparent (it is never read past
// its end), and a mask of 16-bit samples is refused with a log line, so the whole
// button reacts.
TEST(ImageButton, OnlyTheOpaquePartOfTheMaskTakesClicks)
{
    Backdrop backdrop;
    backdrop.resize(100, 100);
    DSImageButton button(&backdrop);
    button.setGeometry(10, 10, 40, 40);
    const QImage disc = Disc(40, Qt::red);
    button.setImage(QPixmap::fromImage(disc));
    ASSERT_TRUE(button.setHitMask(disc));
    backdrop.show();

    const struct {
        const char* where;
        QPoint at;
        bool clicked;
    } discCases[] = {
        {"transparent corner", {2, 2}, false},
        {"other corner", {38, 37}, false},
        {"opaque body", {20, 20}, true},
        {"near the rim, inside", {20, 3}, true},
    };
    for (const auto& c : discCases) {
        const ClickResult r = ClickAt(button, backdrop, c.at);
        EXPECT_EQ(r.clicked, c.clicked) << c.where;
        EXPECT_EQ(r.reachedBackdrop, !c.clicked) << c.where << ": a miss goes to the view behind";
    }

    // A mask of a quarter of the button: beyond its edges nothing is hit.
    ASSERT_TRUE(button.setHitMask(Solid(20, 20, Qt::black)));
    EXPECT_TRUE(ClickAt(button, backdrop, {10, 10}).clicked);
    EXPECT_FALSE(ClickAt(button, backdrop, {30, 30}).clicked);
    EXPECT_FALSE(ClickAt(button, backdrop, {5, 30}).clicked);

    // 16 bits a sample: refused, said why, and the whole button reacts.
    const auto lines = Logged([&] { EXPECT_FALSE(button.setHitMask(Solid(40, 40, Qt::black, QImage::Format_RGBA64))); });
    EXPECT_EQ(lines, std::vector<std::string>{"Bits per Pixel/Samples per Pixel != 8: 64/4"});
    EXPECT_TRUE(button.hitMask().isNull());
    EXPECT_TRUE(ClickAt(button, backdrop, {2, 2}).clicked);
    // A picture without alpha makes no mask either.
    EXPECT_FALSE(button.setHitMask(Solid(40, 40, Qt::black, QImage::Format_RGB32)));
    EXPECT_TRUE(ClickAt(button, backdrop, {2, 2}).clicked);
}

// Which picture the button draws in each state, told by the colour of its middle.
TEST(ImageButton, EachStateDrawsItsOwnPicture)
{
    DSImageButton button;
    button.resize(20, 20);
    button.setCheckable(true);
    const QColor off = QColor(200, 0, 0), offOver = QColor(0, 200, 0), offPressed = QColor(0, 0, 200),
                 on = QColor(200, 200, 0), onOver = QColor(0, 200, 200), onPressed = QColor(200, 0, 200),
                 disabled = QColor(90, 90, 90);
    const auto set = [](QColor c) { return QPixmap::fromImage(Solid(20, 20, c)); };
    button.setImage(set(off));
    button.setOverImage(set(offOver));
    button.setPressedImage(set(offPressed));
    button.setAlternateImage(set(on));
    button.setOverAlternateImage(set(onOver));
    button.setPressedAlternateImage(set(onPressed));

    const struct {
        bool checked, inside, down;
        QColor expected;
    } cases[] = {
        {false, false, false, off}, {false, true, false, offOver}, {false, true, true, offPressed},
        {false, false, true, offPressed}, {true, false, false, on}, {true, true, false, onOver},
        {true, true, true, onPressed},
    };
    for (const auto& c : cases) {
        button.setChecked(c.checked);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, c.inside ? static_cast<QEvent*>(&enter) : &leave);
        button.setDown(c.down);
        EXPECT_EQ(Rendered(button).pixelColor(10, 10), c.expected)
            << "checked " << c.checked << " inside " << c.inside << " down " << c.down;
    }
    button.setDown(false);

    // Disabled: the off picture at half opacity, or the disabled picture when there is one.
    button.setChecked(false);
    button.setEnabled(false);
    EXPECT_NEAR(Rendered(button).pixelColor(10, 10).alpha(), 128, 2);
    button.setDisabledImage(set(disabled));
    EXPECT_EQ(Rendered(button).pixelColor(10, 10), disabled);
}

// The title: the disabled title when disabled, and one pixel lower while pressed.
TEST(ImageButton, ThePressedTitleMovesDownByOne)
{
    DSImageButton button;
    button.resize(80, 30);
    QFont font;
    font.setPixelSize(14);
    button.setAttributedTitle({"Go", font, Qt::black});
    button.setAttributedDisabledTitle({"Off", font, Qt::gray});
    const auto topOfInk = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 100)
                    return y;
        return -1;
    };
    const int resting = topOfInk(Rendered(button));
    ASSERT_GE(resting, 0);
    button.setDown(true);
    EXPECT_EQ(topOfInk(Rendered(button)), resting + 1);
    button.setPressDeltaY(4);
    EXPECT_EQ(topOfInk(Rendered(button)), resting + 4);
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_EQ(button.currentLook().title.text, "Off");
}

// The bar is the value's share of the width, drawn only when wider than its two caps;
// the range bounds move the value with them.
// A button keeps its key whatever title it is given (a title's text would bring its own
// mnemonic in place of the key): the key clicks it, twice, after every change of title.
TEST(ImageButton, ItsKeyOutlivesEveryChangeOfTitle)
{
    QWidget window;
    DSImageButton button(&window);
    button.setGeometry(0, 0, 80, 30);
    const QKeySequence key(Qt::CTRL | Qt::ALT | Qt::Key_Return);
    button.setShortcut(key);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    for (const char* title : {"Start", "Cancel", "&Done", "Start"}) {
        button.setAttributedTitle({title, QFont(), Qt::white});
        EXPECT_EQ(button.shortcut(), key) << title;
        for (int press = 0; press < 2; ++press) {
            const int before = clicks;
            QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == before + 1; }, 60000)) << title << " press " << press;
        }
    }
}

TEST(ImageProgress, TheBarIsTheValuesShareOfTheWidth)
{
    DSImageProgress bar;
    bar.resize(300, 14);
    const auto part = [](int w, QColor c) { return QPixmap::fromImage(Solid(w, 14, c)); };
    const QColor ground(60, 60, 60);
    bar.setBackgroundLeftImage(part(7, ground));
    bar.setBackgroundCenterImage(part(1, ground));
    bar.setBackgroundRightImage(part(7, ground));
    bar.setLeftImage(part(7, Qt::red));
    bar.setCenterImage(part(1, Qt::green));
    bar.setRightImage(part(7, Qt::blue));
    // The bar's extent as drawn: the first pixel of the ground after it.
    const auto drawnWidth = [&] {
        const QImage image = Rendered(bar);
        int x = 0;
        while (x < image.width() && image.pixelColor(x, 7) != ground)
            ++x;
        return x;
    };
    const struct {
        double value;
        int width;
    } cases[] = {{50, 150}, {1, 0}, {100, 300}, {7, 21}, {33.3, 99}};
    for (const auto& c : cases) {
        bar.setDoubleValue(c.value);
        EXPECT_EQ(drawnWidth(), c.width) << c.value;
        EXPECT_EQ(bar.barWidth(), c.width) << c.value;
    }
    // Left cap, stretched middle, right cap ending at the bar's width.
    bar.setDoubleValue(50);
    const QImage image = Rendered(bar);
    EXPECT_EQ(image.pixelColor(3, 7), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(75, 7), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(146, 7), QColor(Qt::blue));

    bar.setMaxValue(40);
    EXPECT_EQ(bar.doubleValue(), 40);
    bar.setMinValue(45);
    EXPECT_EQ(bar.doubleValue(), 45);
}

// A link opens its address, or its own text without one; with an action it runs the
// action (after the click) and opens nothing. The mouse over it colours and underlines it.
TEST(HiperLink, OpensItsAddressOrItsTextOrRunsItsAction)
{
    std::vector<QString> opened;
    DSHiperLink link([&](const QString& url) {
        opened.push_back(url);
        return true;
    });
    link.resize(200, 20);
    link.setText("https://www.orvanta.example/");
    link.setNormalColor(Qt::white);
    link.setHilitedColor(Qt::yellow);
    link.show();

    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(10, 10));
    link.setLinkURL("mailto:someone@orvanta.example");
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(opened, (std::vector<QString>{"https://www.orvanta.example/", "mailto:someone@orvanta.example"}));

    int actions = 0;
    link.setAction([&] { ++actions; });
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(actions, 0) << "the action waits until the click is over";
    QCoreApplication::processEvents();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(opened.size(), 2u);

    // Hovering: the colour changes and a line appears under the text.
    link.setCentered(false);
    const auto underlined = [&] {
        const QImage image = Rendered(link);
        const int h = link.fontMetrics().height();
        const int y = (link.height() - h) / 2 + h - 1;
        int coloured = 0;
        for (int x = 0; x < link.fontMetrics().horizontalAdvance(link.text()); ++x)
            coloured += image.pixelColor(x, y).alpha() > 0;
        return coloured > link.fontMetrics().horizontalAdvance(link.text()) * 9 / 10;
    };
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&link, &leave); // the clicks brought the mouse in
    EXPECT_FALSE(underlined());
    EXPECT_EQ(link.textColor(), QColor(Qt::white));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.textColor(), QColor(Qt::yellow));
    EXPECT_TRUE(underlined());
    QCoreApplication::sendEvent(&link, &leave);
    EXPECT_EQ(link.textColor(), QColor(Qt::white));
}

// Every picture the panels name is drawn; the buttons' pictures have transparent edges
// for their masks; a picture of the same name in the resource folder is used instead.
TEST(Artwork, EveryNamedPictureIsDrawnAndAFileReplacesIt)
{
    const Artwork art;
    for (const std::string& name : Artwork::DrawnNames())
        EXPECT_FALSE(art.image(name).isNull()) << name;
    for (const std::string panel : {"convert", "extract", "about"}) {
        EXPECT_EQ(art.image(panel + "_top").size(), QSize(metrics::kPanelWidth, metrics::kTopHeight)) << panel;
        EXPECT_EQ(art.image(panel + "_inner").size(), QSize(metrics::kPanelWidth, metrics::kContentHeight)) << panel;
        EXPECT_EQ(art.image(panel + "_bottom").size(), QSize(metrics::kPanelWidth, metrics::kBottomHeight)) << panel;
    }
    // Each button's picture is its hit mask: its body takes clicks, its corners do not.
    for (const std::string button : {"left", "right", "convert", "extract", "convert_edit", "extract_edit",
                                     "corrupted", "convert_up", "convert_down", "extract_up", "about_down"}) {
        const QImage& image = art.image(button + "_normal");
        EXPECT_GE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 128) << button;
        EXPECT_GE(qAlpha(image.pixel(image.width() / 2, 3)), 128) << button;
        EXPECT_LT(qAlpha(image.pixel(0, 0)), 128) << button;
    }
    EXPECT_TRUE(art.image("no_such_picture").isNull());

    testing_support::TempDir resources;
    std::filesystem::copy(testing_support::SourceDir() / "app/Resources", resources.Path(),
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(Solid(5, 5, Qt::magenta).save(QString::fromStdString((resources / "left_normal.png").string())));
    const platform::Bundle bundle(resources.Path());
    const Artwork replaced(&bundle);
    EXPECT_EQ(replaced.image("left_normal").size(), QSize(5, 5));
    EXPECT_EQ(replaced.image("left_normal").pixelColor(2, 2), QColor(Qt::magenta));
    EXPECT_EQ(replaced.image("right_normal").size(), art.image("right_normal").size());
}

// The three cursors: their pictures, held at their middle.
TEST(Artwork, TheCursorsAreMadeFromTheirPictures)
{
    const Artwork art;
    const struct {
        QCursor cursor;
        const char* picture;
    } cases[] = {{CanDragCursor(art), "open_hand"}, {DragCursor(art), "closed_hand"}, {ResizeCursor(art), "resize"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.cursor.hotSpot(), QPoint(8, 8)) << c.picture;
        EXPECT_EQ(c.cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  art.image(c.picture).convertToFormat(QImage::Format_ARGB32))
            << c.picture;
    }
}
