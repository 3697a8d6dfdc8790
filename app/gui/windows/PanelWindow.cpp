/*
 * Builds the frame shared by every panel: top, inner and bottom pictures stacked at fixed heights,
 * with two content views (settings and log) inside the inner area. The bottom bar holds the left,
 * right, action and shrink buttons, and key presses are routed to them through shortcuts owned by
 * the panel. slideWindow hides the content and animates the inner area from a snapshot, and
 * slideEnded restores the real content, reorders the key loop and runs the caller's finisher. Drag
 * events ask the controller and then the application which files they would open, and a drop is
 * handed on through the event loop.
 */
#include "app/gui/windows/PanelWindow.h"

#include "app/application/QuenbyController.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace gui {

using namespace metrics;

PanelWindow::PanelWindow(GuiContext& context, std::string panel)
    : m_Context(context), m_Panel(std::move(panel)), m_InnerHeight(kContentHeight)
{
    const Artwork& art = context.art;
    m_Top = new DSBgImageView(this);
    m_Top->setGeometry(0, 0, kPanelWidth, kTopHeight);
    m_Top->setImage(art.pixmap(m_Panel + "_top"));
    m_Inner = new DSBgImageView(this);
    m_Inner->setGeometry(0, kTopHeight, kPanelWidth, kContentHeight);
    // Both content views are children of the inner area and stay hidden until showContentView
    // picks one.
    for (DSBgImageView*& content : m_Content) {
        content = new DSBgImageView(m_Inner);
        content->setGeometry(0, 0, kPanelWidth, kContentHeight);
        content->setImage(art.pixmap(m_Panel + "_inner"));
        content->hide();
    }
    m_Bottom = new DSBgImageView(this);
    m_Bottom->setGeometry(0, kTopHeight + kContentHeight, kPanelWidth, kBottomHeight);
    m_Bottom->setImage(art.pixmap(m_Panel + "_bottom"));

    m_Left = new DSImageButton(m_Bottom);
    DressImageButton(*m_Left, art, "left");
    m_Left->move(12, 14);
    m_Right = new DSImageButton(m_Bottom);
    DressImageButton(*m_Right, art, "right");
    // The right button's width is known only after it is dressed, so it is placed after dressing,
    // 12 px in from the right edge.
    m_Right->move(kPanelWidth - 12 - m_Right->width(), 14);
    m_Action = new DSImageButton(m_Bottom);
    m_Action->setGeometry((kPanelWidth - 120) / 2, 8, 120, 40);
    m_Shrink = new DSImageButton(m_Bottom);
    m_Shrink->setCheckable(true);
    m_Shrink->setGeometry(kPanelWidth - 36, 58, 24, 24);

    // The host is told the panel changed even when no controller is attached.
    QObject::connect(m_Action, &QAbstractButton::clicked, this, [this] {
        if (m_Controller)
            m_Controller->mainAction();
        m_Context.host.panelChanged();
    });
    QObject::connect(m_Shrink, &QAbstractButton::clicked, this, [this] {
        if (m_Controller)
            m_Controller->shrinkAction();
    });

    setAcceptDrops(true);
    setFixedSize(kPanelWidth, kTopHeight + kContentHeight + kBottomHeight);
    // Steps from 0.99 on are skipped because slideEnded draws the final frame with
    // updateSlidingView(1.0).
    m_Slide.setStep([this](double p) {
        if (p < 0.99)
            updateSlidingView(p);
    });
    m_Slide.setFinished([this] { slideEnded(); });
    makeKeys();
}

PanelWindow::~PanelWindow() = default;

QKeySequence PanelWindow::KeyOf(PanelKey key)
{
    switch (key) {
    case PanelKey::Left: return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left);
    case PanelKey::Right: return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right);
    case PanelKey::Up: return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up);
    case PanelKey::Down: return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down);
    case PanelKey::Return: return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Return);
    }
    // Reached only for a value outside the enum, giving an empty key.
    return {};
}

void PanelWindow::makeKeys()
{
    // Shortcuts of the panel rather than of its buttons: a button's key goes with a
    // change of its title, and the key of a disabled or hidden button would fall
    // through to the focused control. Only the shown panel's keys are live, so each key
    // has one owner at any moment.
    for (const PanelKey key : kPanelKeys) {
        // WindowShortcut keeps the key live while the panel's window is active, and with
        // auto-repeat off a held key acts once.
        auto* shortcut = new QShortcut(KeyOf(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        QObject::connect(shortcut, &QShortcut::activated, this, [this, key] { keyPressed(key); });
    }
}

void PanelWindow::keyPressed(PanelKey key)
{
    DSImageButton* button = nullptr;
    switch (key) {
    case PanelKey::Left: button = m_Left; break;
    case PanelKey::Right: button = m_Right; break;
    case PanelKey::Return: button = m_Action; break;
    // Up folds the settings away, Down brings them back.
    case PanelKey::Up: button = m_Shrunk ? nullptr : m_Shrink; break;
    case PanelKey::Down: button = m_Shrunk ? m_Shrink : nullptr; break;
    }
    // Every key press ends with panelKeyEnded, whether or not a button acts.
    if (button == nullptr || !button->isVisibleTo(this) || !button->isEnabled()) {
        m_Context.host.panelKeyEnded();
        return;
    }
    // The button shows itself pressed for a moment before it acts, as a click would.
    // Connected after the button's own work, the key's end comes once that work has run.
    QObject::connect(
        button, &QAbstractButton::clicked, this, [this] { m_Context.host.panelKeyEnded(); }, Qt::SingleShotConnection);
    button->animateClick();
}

QFont PanelWindow::Font(int pixelSize, bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QLabel* PanelWindow::makeLabel(QWidget* parent, const QRect& frame, const QString& text, int pixelSize,
                               bool bold) const
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(frame);
    label->setFont(Font(pixelSize, bold));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(colours);
    return label;
}

void PanelWindow::setNavigation(const Navigation& left, const Navigation& right)
{
    for (const auto& [button, nav] : {std::pair{m_Left, left}, std::pair{m_Right, right}}) {
        const QString title = m_Context.text(nav.title);
        button->setAttributedTitle({title, Font(12, true), Qt::white});
        // The disabled title uses white at alpha 191 of 255, about three quarters opaque.
        button->setAttributedDisabledTitle({title, Font(12, true), QColor(255, 255, 255, 191)});
        button->setToolTip(m_Context.text(nav.tooltip));
        const int id = nav.panelID;
        QObject::connect(button, &QAbstractButton::clicked, this, [this, id] { m_Context.host.requestPanel(id); });
    }
}

void PanelWindow::dressShrinkButton(const char* tooltipKey)
{
    const Artwork& art = m_Context.art;
    DressImageButton(*m_Shrink, art, m_Panel + "_up");
    m_Shrink->setAlternateImage(art.pixmap(m_Panel + "_down_normal"));
    m_Shrink->setOverAlternateImage(art.pixmap(m_Panel + "_down_hover"));
    m_Shrink->setPressedAlternateImage(art.pixmap(m_Panel + "_down_press"));
    m_Shrink->setToolTip(m_Context.text(tooltipKey));
}

// ---- content and slide ----------------------------------------------------------------

void PanelWindow::showCurrentContent()
{
    // At most one content view is visible, and none while shrunk.
    for (int id = 0; id < 2; ++id)
        m_Content[id]->setVisible(!m_Shrunk && id == m_Shown);
}

void PanelWindow::showContentView(int id)
{
    m_Shown = id;
    // During a slide the content stays hidden, and slideEnded shows the new choice when the slide
    // is over.
    if (!isSliding())
        showCurrentContent();
    updateKeyLoop();
    m_Context.host.panelChanged();
}

void PanelWindow::slideWindow(bool shrunk, bool animate, std::function<void()> finished)
{
    m_Shrunk = shrunk;
    m_Shrink->setChecked(shrunk);
    // The slide shows a picture of the content; the content itself is taken away.
    const int content = m_Shown < 0 ? 0 : m_Shown;
    m_SlidePicture = m_Content[content]->grab();
    for (DSBgImageView* view : m_Content)
        view->hide();
    m_SlideFinished = std::move(finished);
    // The slide is animated only when both the caller and the context allow it. Otherwise it ends
    // at once, and the finisher runs before slideWindow returns.
    if (animate && m_Context.animate) {
        m_Slide.start();
        return;
    }
    slideEnded();
}

void PanelWindow::updateSlidingView(double progress)
{
    // t is the open fraction. For example, shrinking at progress 0.25 gives t = 0.75, so the inner
    // area is three quarters of kContentHeight tall and shows the lowest three quarters of the
    // snapshot.
    const double t = m_Shrunk ? 1.0 - progress : progress;
    m_InnerHeight = static_cast<int>(t * kContentHeight);
    m_Inner->setGeometry(0, kTopHeight, kPanelWidth, m_InnerHeight);
    // The content's lower part stays with the bottom bar, as if pushed under the top.
    m_Inner->setImage(m_InnerHeight > 0
                          ? m_SlidePicture.copy(0, kContentHeight - m_InnerHeight, kPanelWidth, m_InnerHeight)
                          : QPixmap());
    m_Bottom->move(0, kTopHeight + m_InnerHeight);
    // The widget's fixed size follows the slide, and the hosting window is sized to fit it.
    setFixedSize(kPanelWidth, kTopHeight + m_InnerHeight + kBottomHeight);
}

void PanelWindow::slideEnded()
{
    updateSlidingView(1.0);
    // The snapshot is dropped once the real content takes its place.
    m_Inner->setImage(QPixmap());
    m_SlidePicture = QPixmap();
    showCurrentContent();
    updateKeyLoop();
    // The finisher may release the flip lock that lets another slide or turn start.
    if (auto finished = std::exchange(m_SlideFinished, nullptr))
        finished();
    m_Context.host.panelChanged();
}

// ---- the application's side -------------------------------------------------------------

void PanelWindow::requestAttention(bool critical)
{
    // A timeout of 0 keeps the alert until the window is activated, and 1500 ms limits it
    // otherwise.
    QApplication::alert(window(), critical ? 0 : 1500);
}

void PanelWindow::terminate()
{
    m_Context.host.terminate();
}

bool PanelWindow::selectInput()
{
    m_Context.host.application().selectInputAction();
    // Success is judged afterwards by whether the InputFile default is set.
    return !m_Context.services.defaults.GetString("InputFile").empty();
}

// ---- dropped files ------------------------------------------------------------------------

std::vector<std::string> PanelWindow::droppableFiles(const QMimeData* data) const
{
    // No files are offered without a controller, or while the controller cannot open a file.
    if (data == nullptr || !data->hasUrls() || m_Controller == nullptr || !m_Controller->canOpenFile())
        return {};
    std::vector<std::string> names;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            names.push_back(url.toLocalFile().toStdString());
    const auto accepted = m_Context.host.application().fileNamesForDrag(names);
    // A refusal (no value) from the application becomes an empty list.
    return accepted ? *accepted : std::vector<std::string>();
}

void PanelWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppableFiles(event->mimeData()).empty())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PanelWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (droppableFiles(event->mimeData()).empty())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PanelWindow::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = droppableFiles(event->mimeData());
    if (files.empty())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Opening may turn the window to another panel and free this one: not inside its
    // own event.
    app::QuenbyController* application = &m_Context.host.application();
    // The lambda captures the application and a copy of the names, not this, and is bound to qApp
    // so it still runs if this panel is freed.
    QTimer::singleShot(0, qApp, [application, files] { application->performDragOperation(files); });
}

} // namespace gui
