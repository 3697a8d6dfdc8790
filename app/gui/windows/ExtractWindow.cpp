/*
 * Builds the Extract panel's settings page: one row per export group, each a check box and a
 * format pop-up, kept in arrays indexed by group. Any change to either control of a row stores
 * both values together as that group's choice in the ExtractController. Showing the settings page
 * reads every choice back from the controller, with the check box's signals blocked so nothing is
 * written back. attach must precede showing, since showChoices and storeChoice use m_Controller.
 */
#include "app/gui/windows/ExtractWindow.h"

#include <QCheckBox>
#include <QComboBox>

namespace gui {

namespace {

// The action button's title is drawn in black.
const JobPanelTexts kExtractTexts = {
    "txtExtractorCaption",         "txtExtractorIntro",       "txtExtractorInput",
    "txtExtractorOutput",          "txtExtractLog",           "edExtractorInputPlaceholder",
    "edExtractorOutputPlaceholder", "btnExtractInputTooltip", "btnExtractOutputTooltip",
    "btnExtractShrinkTooltip",     "btnExtract", "btnExtractTooltip", QColor(Qt::black),
};

} // namespace

ExtractWindow::ExtractWindow(GuiContext& context) : JobPanelWindow(context, "extract", kExtractTexts)
{
    setNavigation({app::kConvertPanel, "btnConvertLeft", "btnConvertLeftTooltip"},
                  {app::kAboutPanel, "btnAboutRight", "btnAboutRightTooltip"});
    QWidget* settings = m_Content[0];
    const auto& groups = app::ExportGroups();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Rows are 27 pixels apart from y = 14: group 2 sits at y = 68.
        const int y = 14 + static_cast<int>(i) * 27;
        auto* box = new QCheckBox(context.text(groups[i].title), settings);
        box->setGeometry(48, y, 150, 24);
        box->setFont(Font(12, true));
        QPalette colours = box->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        box->setPalette(colours);
        auto* formats = new QComboBox(settings);
        formats->setGeometry(200, y, 190, 24);
        for (const vexa::extractor::format_row& format : groups[i].formats())
            formats->addItem(context.text(format.label));
        // Both controls call storeChoice, which reads the box and the pop-up together.
        QObject::connect(box, &QCheckBox::toggled, this, [this, i] { storeChoice(i); });
        QObject::connect(formats, &QComboBox::activated, this, [this, i] { storeChoice(i); });
        m_Boxes[i] = box;
        m_Formats[i] = formats;
    }
}

void ExtractWindow::attach(app::ExtractController& controller)
{
    attachJob(controller);
    m_Controller = &controller;
}

void ExtractWindow::showChoices()
{
    for (std::size_t i = 0; i < m_Boxes.size(); ++i) {
        // Blocking keeps toggled from storing a half-updated choice; setCurrentIndex does not emit
        // activated.
        const QSignalBlocker quiet(m_Boxes[i]);
        m_Boxes[i]->setChecked(m_Controller->choice(i).on);
        m_Formats[i]->setCurrentIndex(m_Controller->choice(i).format);
    }
}

void ExtractWindow::storeChoice(std::size_t group)
{
    m_Controller->setChoice(group, {m_Boxes[group]->isChecked(), m_Formats[group]->currentIndex()});
}

void ExtractWindow::showContentView(int id)
{
    if (id == 0 && m_Controller != nullptr)
        showChoices();
    JobPanelWindow::showContentView(id);
}

void ExtractWindow::updateKeyLoop()
{
    std::vector<QWidget*> settings;
    // Each group's box is followed by its pop-up in the tab order.
    for (std::size_t i = 0; i < m_Boxes.size(); ++i) {
        settings.push_back(m_Boxes[i]);
        settings.push_back(m_Formats[i]);
    }
    orderKeyLoop(settings);
}

} // namespace gui
