/*
 * Builds the About dialog as a fixed 360 by 250, borderless, translucent, always-on-top window of
 * centred labels, plus a link to the store folder when one is given, and centres it on the primary
 * screen. It draws its own rounded panel and logo in paintEvent. Any mouse press that reaches the
 * dialog itself closes it with an accepted result.
 */
#include "converter/gui/sheets/AboutWindow.h"

#include "converter/gui/controls/NSHiperLink.h"
#include "converter/gui/controls/TavroArt.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringTable.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace tavro {

AboutWindow::AboutWindow(const platform::Bundle& bundle, const gui::Artwork& art, const std::string& version,
                         const std::string& storeFolder, std::function<bool(const QString&)> openUrl, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog), m_Art(art)
{
    const auto text = [&](const char* key) { return QString::fromStdString(bundle.LocalizedString(key)); };
    // Lets the corners outside the rounded panel drawn in paintEvent stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(360, 250);
    auto* layout = new QVBoxLayout(this);
    // The 112-pixel top margin keeps the labels below the logo that paintEvent draws from y 12.
    layout->setContentsMargins(24, 112, 24, 20);
    auto* name = new QLabel(text("AboutName"), this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() + 5);
    big.setBold(true);
    name->setFont(big);
    auto* versionLabel =
        new QLabel(QString::fromStdString(platform::FormatText(bundle.LocalizedString("AboutVersion"), {version})), this);
    auto* intro = new QLabel(text("AboutIntro"), this);
    intro->setWordWrap(true);
    for (QLabel* label : {name, versionLabel, intro}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setStyleSheet("color: #3a2a20;");
        layout->addWidget(label);
    }
    // With an empty folder no link is made, so storeLink() returns null.
    if (!storeFolder.empty()) {
        const QString url = QUrl::fromLocalFile(QString::fromStdString(storeFolder)).toString();
        m_Link = MakeHiperLink(art, std::move(openUrl), this);
        m_Link->setText(text("AboutStoreLink"));
        m_Link->setLinkURL(url);
        m_Link->setToolTip(QString::fromStdString(storeFolder));
        m_Link->setNormalColor(QColor(0x8a, 0x3b, 0x1c));
        m_Link->setHilitedColor(QColor(0xc0, 0x50, 0x20));
        layout->addWidget(m_Link.get(), 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    // Without a primary screen the dialog keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::mousePressEvent(QMouseEvent* event)
{
    // Presses on the link go to the link widget, so only the rest of the dialog closes it.
    event->accept();
    accept();
}

void AboutWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8a, 0x3b, 0x1c), 2));
    p.setBrush(QColor(0xf6, 0xf0, 0xe8));
    // Inset by one pixel so the 2-pixel pen is not clipped at the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    const QImage& logo = m_Art.image("Logo0");
    // Centred horizontally: at width 360, a 200-pixel logo is drawn at x 80.
    p.drawImage(QPointF((width() - logo.width()) / 2.0, 12), logo);
}

} // namespace tavro
