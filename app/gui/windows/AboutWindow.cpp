/*
 * Builds the About panel: a caption, version and build lines, an intro in the top area, then a
 * details text and three rows of a label and a link in the first content page. The version and
 * build labels are made empty here and get their text only when attach is called with the
 * controller. The panel's shrink and action buttons are dressed like those of other panels, then
 * hidden.
 */
#include "app/gui/windows/AboutWindow.h"

#include "gui/art/Cursors.h"

#include <QLabel>
#include <QUrl>

namespace gui {

AboutWindow::AboutWindow(GuiContext& context) : PanelWindow(context, "about")
{
    // The left button turns to the Extract panel and the right one to the Convert panel.
    setNavigation({app::kExtractPanel, "btnExtractLeft", "btnExtractLeftTooltip"},
                  {app::kConvertPanel, "btnConvertRight", "btnConvertRightTooltip"});
    makeLabel(m_Top, {20, 12, 300, 34}, context.text("txtAboutCaption"), 26, true);
    m_Version = makeLabel(m_Top, {20, 52, 300, 18}, QString(), 12, true);
    m_Build = makeLabel(m_Top, {20, 72, 300, 18}, QString(), 12);
    QLabel* intro = makeLabel(m_Top, {20, 100, 320, 44}, context.text("txtIntro"), 13);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QWidget* content = m_Content[0];
    QLabel* details = makeLabel(content, {20, 18, 400, 150}, context.text("txtAboutDetails"), 12);
    details->setWordWrap(true);
    details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Each row puts a bold label at x 20 and a white, left-aligned link at x 130 on the same y;
    // rows sit 32 apart, at 176, 208 and 240.
    const auto linkRow = [&](int y, const char* label, const char* linkText) {
        makeLabel(content, {20, y, 110, 22}, context.text(label), 12, true);
        auto* link = new DSHiperLink(context.openUrl, content);
        link->setGeometry(130, y, 290, 22);
        link->setFont(Font(12, false));
        link->setText(context.text(linkText));
        link->setNormalColor(Qt::white);
        link->setHilitedColor(Qt::white);
        link->setCentered(false);
        link->setPressCursor(DragCursor(context.art));
        return link;
    };
    m_Page = linkRow(176, "txtPage", "lnkPage");
    m_Mail = linkRow(208, "txtMail", "lnkMail");
    // The mail link's target is built from its shown text, so that text is used as the address
    // itself.
    m_Mail->setLinkURL(QStringLiteral("mailto:") + m_Mail->text());
    m_Credits = linkRow(240, "txtCcc", "lnkCcc");
    // The credits are a text of the resource folder.
    if (const auto credits = context.services.bundle.PathForResource("Credits", "txt"))
        m_Credits->setLinkURL(QUrl::fromLocalFile(QString::fromStdString(credits->string())).toString());

    dressShrinkButton("btnAboutShrinkTooltip");
    // The About panel does not fold away, and has no job to start.
    m_Shrink->hide();
    m_Action->hide();
}

void AboutWindow::attach(app::AboutController& controller)
{
    // The controller is attached before its version and build texts are read.
    attachController(controller);
    m_Version->setText(QString::fromStdString(controller.versionText()));
    m_Build->setText(QString::fromStdString(controller.buildText()));
}

} // namespace gui
