/*
 * Builds what the job panels share: caption, intro and two read-only path rows on top, a 0 to 100
 * progress bar with the action and shrink buttons below, and a log view on content page 1.
 * attachJob sets m_Job, which the log methods need and check for null. reloadLog takes any new
 * lines and, while the job runs, starts a timer that pulls further lines until the job ends.
 * Changing the shown content page stops the timer and empties the log, resetting the count of
 * lines shown.
 */
#include "app/gui/windows/JobPanelWindow.h"

#include "app/application/QuenbyController.h"

#include <QLabel>
#include <QLineEdit>

namespace gui {

using namespace metrics;

JobPanelWindow::JobPanelWindow(GuiContext& context, const std::string& panel, const JobPanelTexts& texts)
    : PanelWindow(context, panel), m_Texts(texts)
{
    const Artwork& art = context.art;
    makeLabel(m_Top, {20, 12, 300, 28}, context.text(texts.caption), 20, true);
    QLabel* intro = makeLabel(m_Top, {20, 44, 310, 38}, context.text(texts.intro), 12);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Each row gets a label, a read-only field that refuses drops, and a chooser button whose art
    // is named panel + "_edit".
    const auto pathRow = [&](int y, const char* label, const char* placeholder, const char* tooltip,
                             QLineEdit*& field, DSImageButton*& button) {
        makeLabel(m_Top, {20, y, 104, 24}, context.text(label), 12, true);
        field = new QLineEdit(m_Top);
        field->setGeometry(126, y, 252, 24);
        field->setReadOnly(true);
        field->setAcceptDrops(false);
        field->setPlaceholderText(context.text(placeholder));
        button = new DSImageButton(m_Top);
        DressImageButton(*button, art, panel + "_edit");
        button->move(386, y);
        button->setToolTip(context.text(tooltip));
        button->setFocusPolicy(Qt::TabFocus);
    };
    pathRow(90, texts.input, texts.inputPlaceholder, texts.inputTooltip, m_InputField, m_InputButton);
    pathRow(124, texts.output, texts.outputPlaceholder, texts.outputTooltip, m_OutputField, m_OutputButton);
    // The buttons only ask the application to choose a path; the fields are filled later through
    // showPaths.
    QObject::connect(m_InputButton, &QAbstractButton::clicked, this,
                     [this] { m_Context.host.application().selectInputAction(); });
    QObject::connect(m_OutputButton, &QAbstractButton::clicked, this,
                     [this] { m_Context.host.application().selectOutputAction(); });

    m_Progress = new DSImageProgress(m_Bottom);
    m_Progress->setGeometry(20, 60, 372, 14);
    m_Progress->setMinValue(0);
    m_Progress->setMaxValue(100);
    m_Progress->setDoubleValue(0);
    m_Progress->setBackgroundLeftImage(art.pixmap(panel + "_progress_left"));
    m_Progress->setBackgroundCenterImage(art.pixmap(panel + "_progress_inner"));
    m_Progress->setBackgroundRightImage(art.pixmap(panel + "_progress_right"));
    m_Progress->setLeftImage(art.pixmap("progress_left"));
    m_Progress->setCenterImage(art.pixmap("progress_inner"));
    m_Progress->setRightImage(art.pixmap("progress_right"));
    // The 50% label starts at 20 + 186 - 30 = 176, so its 60 pixels centre on the bar's middle at
    // 206; the 100% label ends at 392, the bar's right end.
    const struct {
        const char* text;
        int x;
        Qt::Alignment align;
    } percents[] = {{"0%", 20, Qt::AlignLeft}, {"50%", 20 + 372 / 2 - 30, Qt::AlignHCenter}, {"100%", 392 - 60, Qt::AlignRight}};
    for (const auto& p : percents)
        makeLabel(m_Bottom, {p.x, 76, 60, 14}, p.text, 10)->setAlignment(p.align | Qt::AlignVCenter);

    DressImageButton(*m_Action, art, panel);
    // Centred horizontally, 8 pixels from the top of the bottom area.
    m_Action->move((kPanelWidth - m_Action->width()) / 2, 8);
    setActionTitle(context.localized(texts.action), context.localized(texts.actionTooltip));
    dressShrinkButton(texts.shrinkTooltip);

    makeLabel(m_Content[1], {20, 10, 400, 18}, context.text(texts.log), 12, true);
    // Long lines (warnings name what they are about) wrap rather than run off the side.
    m_LogView = new LogView(m_Content[1]);
    m_LogView->setGeometry(20, 32, 400, kContentHeight - 44);
    m_LogView->setFocusPolicy(Qt::TabFocus);
    m_LogPace.setInterval(kLogPaceMs);
    // Each tick takes the new lines, then stops the timer once there is no job or it has ended, so
    // the last lines are taken before stopping.
    QObject::connect(&m_LogPace, &QTimer::timeout, this, [this] {
        if (m_Job != nullptr)
            showNewLogLines();
        if (m_Job == nullptr || !m_Job->inProgress())
            m_LogPace.stop();
    });
}

void JobPanelWindow::attachJob(app::JobController& job)
{
    attachController(job);
    m_Job = &job;
}

void JobPanelWindow::showContentView(int id)
{
    // The fields, their buttons and the navigation arrows work only on the settings page (0).
    const bool settings = id == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_Left, m_Right, m_InputButton, m_OutputButton, m_InputField,
                                                      m_OutputField})
        w->setEnabled(settings);
    // A new log starts with the job; going back to the settings lets the old one go.
    if (id != shownContent()) {
        m_LogPace.stop();
        m_LogView->clearLines();
        m_LogShown = 0;
    }
    PanelWindow::showContentView(id);
}

void JobPanelWindow::setActionTitle(const std::string& title, const std::string& tooltip)
{
    // The disabled title uses the same colour at alpha 140 of 255.
    const QString text = QString::fromStdString(title);
    m_Action->setAttributedTitle({text, Font(13, true), m_Texts.actionTitle});
    QColor faded = m_Texts.actionTitle;
    faded.setAlpha(140);
    m_Action->setAttributedDisabledTitle({text, Font(13, true), faded});
    m_Action->setToolTip(QString::fromStdString(tooltip));
    m_Action->update();
    m_Context.host.panelChanged();
}

void JobPanelWindow::setActionEnabled(bool enabled)
{
    m_Action->setEnabled(enabled);
    // The host is told after every change to the action button.
    m_Context.host.panelChanged();
}

void JobPanelWindow::setProgressValue(double value)
{
    m_Progress->setDoubleValue(value);
}

void JobPanelWindow::reloadLog()
{
    // Before attachJob there is no log to read.
    if (m_Job == nullptr)
        return;
    showNewLogLines();
    // The job's start and end come here; between them the window looks for new lines
    // at its own pace.
    if (!m_Job->inProgress())
        m_LogPace.stop();
    else if (!m_LogPace.isActive())
        m_LogPace.start();
}

void JobPanelWindow::showNewLogLines()
{
    // Lines are asked for from the count already shown; for example, 120 shown and 30 new makes
    // the count 150. The host hears of it only when lines were added.
    const std::vector<app::StyledLine> lines = m_Job->log().LocalFrom(m_LogShown);
    if (lines.empty())
        return;
    m_LogView->appendLines(lines);
    m_LogShown += lines.size();
    m_Context.host.panelChanged();
}

void JobPanelWindow::showPath(QLineEdit& field, const app::PathField& path)
{
    // A long name keeps its beginning and its end; the middle gives way.
    const int room = field.width() - 10;
    field.setText(field.fontMetrics().elidedText(QString::fromStdString(path.text), Qt::ElideMiddle, room));
    field.setToolTip(QString::fromStdString(path.tooltip));
    // Resetting the cursor keeps the start of the text in view.
    field.setCursorPosition(0);
}

void JobPanelWindow::showPaths(const app::PathField& input, const app::PathField& output)
{
    showPath(*m_InputField, input);
    showPath(*m_OutputField, output);
}

void JobPanelWindow::orderKeyLoop(const std::vector<QWidget*>& settings)
{
    // Each neighbouring pair is linked with setTabOrder, and the input field takes the focus at
    // the end.
    std::vector<QWidget*> loop = {m_InputField, m_InputButton, m_OutputField, m_OutputButton};
    loop.insert(loop.end(), settings.begin(), settings.end());
    // The window's focus chain is a ring: from the log it comes back to the input field.
    loop.push_back(m_LogView);
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        QWidget::setTabOrder(loop[i], loop[i + 1]);
    m_InputField->setFocus(Qt::OtherFocusReason);
}

} // namespace gui
