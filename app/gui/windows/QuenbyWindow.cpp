#include "app/gui/windows/QuenbyWindow.h"

#include "app/jobs/JobController.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

namespace gui {

namespace {

QKeySequence KeyOf(app::MenuKey key)
{
    using Key = PanelWindow::PanelKey;
    switch (key) {
    case app::MenuKey::LeftArrow: return PanelWindow::KeyOf(Key::Left);
    case app::MenuKey::RightArrow: return PanelWindow::KeyOf(Key::Right);
    case app::MenuKey::UpArrow: return PanelWindow::KeyOf(Key::Up);
    case app::MenuKey::DownArrow: return PanelWindow::KeyOf(Key::Down);
    case app::MenuKey::None: break;
    }
    return {};
}

// The keys of the commands that only the menus have.
QKeySequence FixedKeyOf(int tag)
{
    switch (tag) {
    case app::kMenuOpen: return QKeySequence::Open;
    case app::kMenuChooseOutput: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    case app::kMenuSaveLog: return QKeySequence::Save;
    case app::kMenuQuit: return QKeySequence::Quit;
    case app::kMenuMinimize: return QKeySequence(Qt::CTRL | Qt::Key_M);
    default: return {};
    }
}

// The commands whose keys belong to the shown panel: the menus show them, the panel
// takes them. A menu item that also held the key would be a second owner, and two
// owners of one key leave it to neither where the menu bar has the focus.
bool KeyIsThePanels(int tag)
{
    return tag == app::kMenuStart || tag == app::kMenuShowConvert || tag == app::kMenuShowExtract ||
           tag == app::kMenuShrink;
}

// A menu item's text with the key it shows, drawn where menus draw their keys.
QString WithKey(const QString& title, const QKeySequence& key)
{
    return key.isEmpty() ? title : title + '\t' + key.toString(QKeySequence::NativeText);
}

} // namespace

QuenbyWindow::QuenbyWindow(const app::AppServices& services, const Artwork& art, Choosers& choosers, bool animate,
                           std::function<bool(const QString&)> openUrl)
    : m_Context{services, art, choosers, *this, animate, std::move(openUrl)}
{
    setWindowTitle(QString::fromStdString(services.bundle.InfoString("CFBundleName")));
    m_Host = new QWidget(this);
    m_HostLayout = new QVBoxLayout(m_Host);
    m_HostLayout->setContentsMargins(0, 0, 0, 0);
    m_HostLayout->setSpacing(0);
    setCentralWidget(m_Host);
    // The window is as large as the panel it shows, whatever the panel's state.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_Flip = new DSFlipView(m_Host);
    m_Flip->hide();
    buildMenus();
    m_Keys = std::make_unique<WindowKeys>(*this, [this](const QKeySequence& key) { return ownsKey(key); });
}

QuenbyWindow::~QuenbyWindow()
{
    // No key is looked at once the menus start to go.
    m_Keys.reset();
}

void QuenbyWindow::buildMenus()
{
    std::map<std::string, QMenu*> menus;
    for (const app::MenuEntry& entry : app::MainMenu()) {
        QMenu*& menu = menus[entry.menu];
        if (menu == nullptr) {
            menu = menuBar()->addMenu(m_Context.text(entry.menu));
            QObject::connect(menu, &QMenu::aboutToShow, this, [this] { validateMenus(); });
        }
        QAction* item = nullptr;
        if (entry.tag == app::kMenuPatches) {
            m_PatchesMenu = menu->addMenu(m_Context.text(entry.titleKey));
            QObject::connect(m_PatchesMenu, &QMenu::aboutToShow, this, [this] { validateMenus(); });
            item = m_PatchesMenu->menuAction();
        } else {
            item = menu->addAction(m_Context.text(entry.titleKey));
            const int tag = entry.tag;
            QObject::connect(item, &QAction::triggered, this,
                             [this, tag] { QTimer::singleShot(0, this, [this, tag] { performMenuCommand(tag); }); });
        }
        item->setData(entry.tag);
        item->setShortcut(FixedKeyOf(entry.tag));
        m_Titles[entry.tag] = item->text();
        m_Items[entry.tag] = item;
    }
}

bool QuenbyWindow::ownsKey(const QKeySequence& key)
{
    for (const PanelWindow::PanelKey panelKey : PanelWindow::kPanelKeys)
        if (key == PanelWindow::KeyOf(panelKey))
            return true;
    for (const auto& [tag, item] : m_Items)
        if (!item->shortcut().isEmpty() && item->shortcut() == key) {
            validateMenus();
            return item->isEnabled();
        }
    return false;
}

QAction* QuenbyWindow::menuItem(int tag) const
{
    const auto found = m_Items.find(tag);
    return found != m_Items.end() ? found->second : nullptr;
}

void QuenbyWindow::validateMenus()
{
    for (const auto& [tag, item] : m_Items) {
        const app::MenuItemState state = m_Application ? m_Application->validateMenuItem(tag) : app::MenuItemState{};
        item->setEnabled(state.enabled);
        QString& title = m_Titles[tag];
        if (state.title)
            title = QString::fromStdString(*state.title);
        // An item without a title (the start command of a panel with no job) is not shown.
        item->setVisible(!title.isEmpty());
        if (KeyIsThePanels(tag)) {
            const QKeySequence key = state.key ? KeyOf(*state.key)
                                     : tag == app::kMenuStart ? PanelWindow::KeyOf(PanelWindow::PanelKey::Return)
                                                              : QKeySequence();
            item->setText(WithKey(title, key));
        } else {
            item->setText(title);
        }
        if (state.checked) {
            item->setCheckable(true);
            item->setChecked(*state.checked);
        }
    }
}

void QuenbyWindow::setPatchesMenu(const std::vector<std::pair<std::string, int>>& items)
{
    for (QAction* old : m_PatchesMenu->actions()) {
        m_Items.erase(old->data().toInt());
        m_Titles.erase(old->data().toInt());
        m_PatchesMenu->removeAction(old);
        old->deleteLater();
    }
    for (const auto& [title, tag] : items) {
        QAction* item = m_PatchesMenu->addAction(QString::fromStdString(title));
        item->setData(tag);
        item->setCheckable(true);
        m_Titles[tag] = item->text();
        const int command = tag;
        QObject::connect(item, &QAction::triggered, this,
                         [this, command] { QTimer::singleShot(0, this, [this, command] { performMenuCommand(command); }); });
        m_Items[tag] = item;
    }
}

void QuenbyWindow::performMenuCommand(int tag)
{
    if (m_Application == nullptr || !m_Application->validateMenuItem(tag).enabled)
        return;
    switch (tag) {
    case app::kMenuQuit: close(); return;
    // Panel switches from the menus take the flip lock as the panels' buttons do.
    case app::kMenuShowAbout: requestPanel(app::kAboutPanel); return;
    case app::kMenuShowConvert: requestPanel(app::kConvertPanel); return;
    case app::kMenuShowExtract: requestPanel(app::kExtractPanel); return;
    default: m_Application->performMenuCommand(tag); break;
    }
    if (m_Shown)
        m_Shown->refresh();
    validateMenus();
}

void QuenbyWindow::requestPanel(int panelID)
{
    if (m_Application == nullptr || !m_Application->flipLock().tryLock())
        return;
    // The switch frees the panel whose button was pressed: it waits until the press is over.
    QTimer::singleShot(0, this, [this, panelID] {
        m_Application->showPanelWithLock(panelID);
        validateMenus();
    });
}

// ---- the window and its panels --------------------------------------------------------

PanelWindow& QuenbyWindow::WindowOf(app::CustomController& panel)
{
    return dynamic_cast<PanelAccess&>(panel).panelWindow();
}

void QuenbyWindow::install(PanelWindow& panel)
{
    if (m_Shown == &panel)
        return;
    if (m_Shown) {
        m_HostLayout->removeWidget(m_Shown);
        m_Shown->hide();
    }
    panel.setParent(m_Host);
    m_HostLayout->addWidget(&panel);
    panel.show();
    m_Shown = &panel;
    layout()->activate();
    validateMenus();
}

void QuenbyWindow::showWindow(app::CustomController& panel)
{
    install(WindowOf(panel));
    if (std::exchange(m_CentreWhenShown, false))
        centerWindow();
    show();
    raise();
    activateWindow();
}

void QuenbyWindow::flip(app::CustomController& from, app::CustomController& to, bool forward)
{
    PanelWindow& initial = WindowOf(from);
    PanelWindow& final = WindowOf(to);
    if (m_Context.animate && isVisible()) {
        const QPixmap first = initial.grab();
        const QPixmap second = final.grab();
        m_Flip->setGeometry(initial.geometry());
        m_Flip->raise();
        m_Flip->show();
        m_Turning = true;
        m_Flip->turn(first, second, forward);
        m_Turning = false;
        m_Flip->hide();
    }
    install(final);
    if (std::exchange(m_CloseAfterTurn, false))
        QTimer::singleShot(0, this, &QWidget::close);
}

std::optional<std::string> QuenbyWindow::windowFrame() const
{
    std::ostringstream frame;
    frame << x() << ' ' << y() << ' ' << width() << ' ' << height();
    return frame.str();
}

void QuenbyWindow::setWindowFrame(const std::string& frame)
{
    std::istringstream in(frame);
    int x = 0, y = 0, w = 0, h = 0;
    // The size is the panel's; only the place is taken, and only where a screen shows it.
    if (in >> x >> y >> w >> h)
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().contains(QPoint(x + 40, y + 20))) {
                move(x, y);
                return;
            }
    centerWindow();
}

void QuenbyWindow::centerWindow()
{
    if (m_Shown == nullptr) {
        m_CentreWhenShown = true;
        return;
    }
    layout()->activate();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = sizeHint();
    move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void QuenbyWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    const QScreen* screen = this->screen();
    if (screen == nullptr || !isVisible())
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.bottom() > area.bottom())
        move(x(), std::max(area.top(), y() - (frame.bottom() - area.bottom())));
}

// ---- choosers and the Components window ---------------------------------------------------

std::optional<std::string> QuenbyWindow::chooseInputFile(const std::string& start)
{
    return m_Context.choosers.inputFile(start);
}

std::optional<std::string> QuenbyWindow::chooseOutputFile(const std::string& start)
{
    return m_Context.choosers.outputFile(start);
}

std::optional<std::string> QuenbyWindow::chooseOutputFolder(const std::string& start)
{
    return m_Context.choosers.outputFolder(start);
}

std::optional<std::string> QuenbyWindow::chooseLogFile()
{
    return m_Context.choosers.logFile();
}

std::optional<std::string> QuenbyWindow::chooseOptionsFile(bool forSaving)
{
    return m_Context.choosers.optionsFile(forSaving);
}

app::ComponentsView& QuenbyWindow::componentsView()
{
    m_Components = std::make_unique<ComponentsWindow>(m_Context.services.bundle, m_Context.services.alerts,
                                                      m_Context.choosers, this);
    return *m_Components;
}

void QuenbyWindow::runComponentsWindow(app::ComponentsController& components)
{
    if (!m_Components)
        return;
    m_Components->attach(components);
    m_Components->exec();
    m_Components.reset();
}

// ---- the end ---------------------------------------------------------------------------

void QuenbyWindow::terminate()
{
    QTimer::singleShot(0, this, [this] {
        // The job's own end runs first: nothing of it is left to run on a freed panel.
        if (m_Application && m_Application->panel())
            if (const auto* job = dynamic_cast<const app::JobController*>(m_Application->panel()))
                m_Context.services.main.RunUntil([job] { return !job->jobActive(); });
        m_Terminating = true;
        close();
    });
}

void QuenbyWindow::closeEvent(QCloseEvent* event)
{
    // A turn in progress ends first; the window closes right after it.
    if (m_Turning) {
        m_CloseAfterTurn = true;
        event->ignore();
        return;
    }
    if (m_Application != nullptr && m_Application->panel() != nullptr) {
        // While a job runs the user is asked; a job that is to end with the window is
        // stopped, waited for, and what it wrote only in part is removed.
        if (!m_Terminating && !m_Application->applicationShouldTerminate(true)) {
            event->ignore();
            return;
        }
        // The window goes whatever the answer: the user is only told what is not kept.
        std::string why;
        if (!m_Application->applicationWillTerminate(&why))
            m_Application->alertSettingsNotSaved(why);
    }
    event->accept();
}

} // namespace gui
