/*
 * Builds the converter's fixed-size main window on a background that accepts drops. The top box
 * holds the start button, the input and output fields, the progress bar and the log. The expert
 * box below holds the category pop-up, the options table and the description. The window has no
 * conversion logic: after attach, every action goes to MainWindowDelegate, which drives setters
 * such as setSwfName, reloadData, setNumberValue and showExpertView. validateMenus asks the
 * delegate for each menu item's state after every action and sheet change. Dragging anywhere on
 * the window moves it.
 */
#include "converter/gui/mainwindow/TavroWindow.h"

#include "converter/gui/controls/NSImageButton.h"
#include "converter/gui/controls/OptionsTableModel.h"
#include "converter/gui/controls/TavroArt.h"
#include "converter/gui/mainwindow/DropImageView.h"
#include "converter/gui/sheets/AboutWindow.h"
#include "converter/gui/sheets/ComponentsSheet.h"
#include "converter/gui/sheets/PreferencesController.h"
#include "gui/art/Artwork.h"
#include "gui/outline/DSOutlineView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringTable.h"
#include "swc/store/db.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace tavro {

using converter::MainWindowDelegate;
using platform::plist::Value;

// The new top-left is the mouse minus the grip, with y raised to screenTop: mouse (500, 10), grip
// (40, 30) and top 24 give (460, 24) rather than (460, -20). Only the top edge is clamped.
QPoint DraggedOrigin(QPoint mouse, QPoint grip, int screenTop)
{
    QPoint origin = mouse - grip;
    if (origin.y() < screenTop)
        origin.setY(screenTop);
    return origin;
}

// The drawn picture needs no scaling.
static_assert(kBackgroundWidth == TavroWindow::kWidth &&
              kBackgroundHeight == TavroWindow::kSimpleHeight + TavroWindow::kExpertHeight);

TavroWindow::TavroWindow(WindowContext context) : m_Context(std::move(context))
{
    setWindowTitle(text("AppName"));
    setWindowIcon(QIcon(m_Context.art.pixmap("TAVRO")));
    // The picture covers the whole unfolded window, down to its bottom edge, whatever
    // size a picture in the resource folder has.
    const QImage background = m_Context.art.image("background").scaled(
        kWidth, kSimpleHeight + kExpertHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Until attach has set the delegate, every drop answers false.
    m_BgImage = new DropImageView(
        background, [this](const std::string& path) { return m_Delegate && m_Delegate->openFile(path); }, this);
    m_BgImage->setFixedSize(kWidth, kSimpleHeight + kExpertHeight);
    setCentralWidget(m_BgImage);
    // The window is as large as what it shows: folding the expert part shrinks it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    buildSimpleBox();
    buildExpertBox();
    buildMenus();
    initTooltips();
    // The menus' keys act wherever the focus is: the Movie field, which has it at the
    // start, would take Ctrl+E as the end of its line.
    m_Keys = std::make_unique<gui::WindowKeys>(*this, [this](const QKeySequence& key) {
        for (const auto& [tag, action] : m_Items)
            if (!action->shortcut().isEmpty() && action->shortcut() == key) {
                validateMenus();
                return action->isEnabled();
            }
        return false;
    });
    // The run's button frames advance at the hover animation's pace of 50 ms; each tick asks the
    // delegate for the next image.
    m_ShowButtonTimer.setInterval(NSImageButton::kFrameMs);
    QObject::connect(&m_ShowButtonTimer, &QTimer::timeout, this, [this] {
        if (m_Delegate)
            m_Delegate->showButtonImage();
    });
}

TavroWindow::~TavroWindow() = default;

QString TavroWindow::text(const char* key) const
{
    return QString::fromStdString(m_Context.services.bundle.LocalizedString(key));
}

void TavroWindow::buildSimpleBox()
{
    // The top box's children are placed at fixed pixel positions within the top kSimpleHeight of
    // the background.
    m_SimpleBox = new QWidget(m_BgImage);
    m_SimpleBox->setGeometry(0, 0, kWidth, kSimpleHeight);
    const gui::Artwork& art = m_Context.art;
    m_StartButton = new NSImageButton(m_SimpleBox);
    // "Logo00" is both the pressed and the disabled picture; setButtonImage later replaces the
    // disabled one frame by frame, and restIcon puts it back.
    m_StartButton->setImage(art.pixmap("Logo0"));
    m_StartButton->setPressedImage(art.pixmap("Logo00"));
    m_StartButton->setDisabledImage(art.pixmap("Logo00"));
    m_StartButton->setHitMask(art.image("mask"));
    std::vector<QPixmap> over;
    for (int i = 1; i <= 7; ++i)
        over.push_back(art.pixmap("Logo" + std::to_string(i)));
    m_StartButton->setOverImages(std::move(over));
    m_StartButton->setGeometry(16, 14, m_StartButton->sizeHint().width(), m_StartButton->sizeHint().height());
    // The menus are revalidated after a start, so their states follow whatever the start changed.
    QObject::connect(m_StartButton, &QAbstractButton::clicked, this, [this] {
        if (m_Delegate)
            m_Delegate->startAction();
        validateMenus();
    });

    // Makes one labelled row: a white title at x 124, a field from x 226 to 540 and a "..." button
    // at x 546. Both new widgets are written back through the reference parameters.
    const auto field = [this](int y, const char* label, QLineEdit*& edit, QPushButton*& choose) {
        auto* title = new QLabel(text(label), m_SimpleBox);
        title->setGeometry(124, y, 100, 24);
        title->setStyleSheet("color: white;");
        edit = new QLineEdit(m_SimpleBox);
        edit->setGeometry(226, y, 314, 24);
        // Dropped files go to the window, not into the text.
        edit->setAcceptDrops(false);
        choose = new QPushButton(QStringLiteral("..."), m_SimpleBox);
        choose->setGeometry(546, y - 1, 40, 26);
    };
    field(18, "SWFNameLabel", m_SWFName, m_SelectSWFButton);
    field(50, "FLANameLabel", m_FLAName, m_SelectFLAButton);
    QObject::connect(m_SelectSWFButton, &QPushButton::clicked, this, [this] { openSWFAction(); });
    QObject::connect(m_SelectFLAButton, &QPushButton::clicked, this, [this] { openFLAAction(); });

    m_Progress = new QProgressBar(m_SimpleBox);
    m_Progress->setGeometry(226, 88, 314, 14);
    m_Progress->setRange(0, 100);
    m_Progress->setTextVisible(false);
    m_ExpertButton = new QToolButton(m_SimpleBox);
    m_ExpertButton->setGeometry(554, 84, 30, 22);
    // The arrow starts pointing up, as for the unfolded view; from then on showExpertView sets it.
    m_ExpertButton->setArrowType(Qt::UpArrow);
    QObject::connect(m_ExpertButton, &QToolButton::clicked, this, [this] {
        if (m_Delegate)
            m_Delegate->expertViewAction();
    });

    m_LogBox = new QGroupBox(text("LogBoxTitle"), m_SimpleBox);
    // The log box fills the top box from y 128 down, leaving 6 px at the bottom: 128 +
    // (kSimpleHeight - 134) = kSimpleHeight - 6.
    m_LogBox->setGeometry(12, 128, kWidth - 24, kSimpleHeight - 134);
    m_LogTable = new QListWidget(m_LogBox);
    m_LogTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_LogTable->setUniformItemSizes(true);
    auto* logLayout = new QVBoxLayout(m_LogBox);
    logLayout->setContentsMargins(6, 4, 6, 6);
    logLayout->addWidget(m_LogTable);
}

void TavroWindow::buildExpertBox()
{
    m_ExpertBox = new QWidget(m_BgImage);
    // The expert box begins right under the top box, so folding it only cuts off the window's
    // bottom.
    m_ExpertBox->setGeometry(0, kSimpleHeight, kWidth, kExpertHeight);
    m_CategoryLabel = new QLabel(text("CategoryLabel"), m_ExpertBox);
    m_CategoryLabel->setGeometry(16, 6, 74, 26);
    QFont titles = m_CategoryLabel->font();
    titles.setBold(true);
    m_CategoryLabel->setFont(titles);
    m_CategoryList = new QComboBox(m_ExpertBox);
    m_CategoryList->setGeometry(92, 6, 260, 26);
    // activated comes only from the user's choice, not from setCurrentIndex in code. Index 0 means
    // every category, and index k means category k - 1.
    QObject::connect(m_CategoryList, &QComboBox::activated, this, [this](int index) {
        if (m_Delegate)
            m_Delegate->categoryAction(index);
    });
    m_SetDefaultButton = new QPushButton(text("SetDefaultButton"), m_ExpertBox);
    m_SetDefaultButton->setGeometry(kWidth - 152, 5, 140, 28);
    QObject::connect(m_SetDefaultButton, &QPushButton::clicked, this, [this] {
        if (m_Delegate)
            m_Delegate->defaultAction();
    });

    m_OptionsTable = new gui::DSOutlineView(m_ExpertBox);
    m_OptionsTable->setGeometry(12, 40, kWidth - 24, 190);
    m_OptionsTable->setRootIsDecorated(false);
    m_OptionsTable->setIndentation(0);
    // A path cell opens the PNG chooser at its current text; cancelling keeps the value.
    m_OptionsTable->setPathChooser([this](const QString& current) -> std::optional<QString> {
        const auto chosen = m_Context.choosers.pngFile(current.toStdString());
        return chosen ? std::optional<QString>(QString::fromStdString(*chosen)) : std::nullopt;
    });
    m_OptionsTable->setColorChooser([this](const QColor& current) -> std::optional<QColor> {
        // Colour cells allow an alpha value; the invalid colour of a cancelled dialog means no
        // change.
        const QColor chosen = QColorDialog::getColor(current, this, QString(), QColorDialog::ShowAlphaChannel);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    });

    m_DescBox = new QGroupBox(text("DescBoxTitle"), m_ExpertBox);
    m_DescBox->setGeometry(12, 234, kWidth - 24, kExpertHeight - 240);
    m_DescriptionView = new QTextEdit(m_DescBox);
    m_DescriptionView->setReadOnly(true);
    auto* descLayout = new QVBoxLayout(m_DescBox);
    descLayout->setContentsMargins(6, 4, 6, 6);
    descLayout->addWidget(m_DescriptionView);
    // The boxes' titles as the category's label, in black; their contents in the
    // ordinary font.
    for (QGroupBox* box : {m_DescBox, m_LogBox}) {
        box->setFont(titles);
        box->setStyleSheet("QGroupBox { color: black; }");
    }
    // Children inherit the boxes' bold font, so the contents are set back explicitly.
    m_DescriptionView->setFont(QApplication::font());
    m_LogTable->setFont(QApplication::font());
}

void TavroWindow::buildMenus()
{
    // One entry per menu line, in order. A null title makes a separator; the tag keys m_Items for
    // validation and for menuItem.
    struct Item {
        const char* menu;
        int tag;
        const char* title;
        QKeySequence key;
        std::function<void()> action;
    };
    // Quit and About use the plain tags 1 and 2 beside the converter's constants. A separator's
    // tag 0 never reaches m_Items, because separators continue before that step.
    const std::vector<Item> items = {
        {"menuFile", converter::kMenuOpenSWF, "menuOpenSWF", QKeySequence::Open, [this] { openSWFAction(); }},
        {"menuFile", converter::kMenuChooseFLA, "menuChooseFLA", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         [this] { openFLAAction(); }},
        {"menuFile", converter::kMenuStart, "menuStart", QKeySequence(Qt::CTRL | Qt::Key_R),
         [this] { m_Delegate->startAction(); }},
        {"menuFile", 0, nullptr, {}, nullptr},
        {"menuFile", converter::kMenuLoadOptions, "menuLoadOptions", {}, [this] { loadSettingsAction(); }},
        {"menuFile", converter::kMenuSaveOptions, "menuSaveOptions", {}, [this] { saveSettingsAction(); }},
        {"menuFile", converter::kMenuDefaultOptions, "menuDefaultOptions", {}, [this] { m_Delegate->defaultAction(); }},
        {"menuFile", 0, nullptr, {}, nullptr},
        {"menuFile", 1, "menuQuit", QKeySequence::Quit, [this] { close(); }},
        {"menuTools", converter::kMenuComponents, "menuComponents", {}, [this] { componentsAction(false); }},
        {"menuTools", converter::kMenuPreferences, "menuPreferences", QKeySequence(Qt::CTRL | Qt::Key_Comma),
         [this] { showPrefsAction(); }},
        {"menuView", converter::kMenuExpertView, "menuExpertView", QKeySequence(Qt::CTRL | Qt::Key_E),
         [this] { m_Delegate->expertViewAction(); }},
        {"menuHelp", 2, "menuAbout", {}, [this] { showAboutAction(); }},
    };
    std::map<std::string, QMenu*> menus;
    for (const Item& item : items) {
        // A menu is made at the first item naming it, so the bar shows File, Tools, View and Help
        // in order of first mention.
        QMenu*& menu = menus[item.menu];
        if (menu == nullptr) {
            menu = menuBar()->addMenu(text(item.menu));
            // Each menu refreshes every item's state just before it opens.
            QObject::connect(menu, &QMenu::aboutToShow, this, [this] { validateMenus(); });
        }
        if (item.title == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(text(item.title));
        action->setShortcut(item.key);
        const auto run = item.action;
        // Before attach an action does nothing; after any action the menu states are refreshed.
        QObject::connect(action, &QAction::triggered, this, [this, run] {
            if (m_Delegate)
                run();
            validateMenus();
        });
        m_Items[item.tag] = action;
    }
    // Only Expert View shows a check mark, which validateMenus sets from the delegate's checked
    // state.
    m_Items[converter::kMenuExpertView]->setCheckable(true);
}

void TavroWindow::initTooltips()
{
    const std::pair<QWidget*, const char*> tips[] = {
        {m_StartButton, "StartButtonTooltip"},     {m_SelectSWFButton, "SelectSWFButtonTooltip"},
        {m_SelectFLAButton, "SelectFLAButtonTooltip"}, {m_SetDefaultButton, "SetDefaultTooltipKey"},
        {m_SWFName, "SWFNameTooltipKey"},          {m_FLAName, "SWFNameTooltipKey"},
        {m_Progress, "ProgressTooltipKey"},        {m_CategoryList, "CategoryBoxTooltipKey"},
        {m_OptionsTable, "OptionsTableTooltipKey"}, {m_LogTable, "LogTableTooltipKey"},
        {m_DescriptionView, "DescriptionTooltipKey"}, {m_ExpertButton, "ExpertModeTooltip"},
    };
    for (const auto& [widget, key] : tips)
        widget->setToolTip(text(key));
}

void TavroWindow::attach(converter::MainWindowDelegate& delegate, converter::OptionsTableDataSource& options,
                         converter::GlobalSettings& settings)
{
    // Until this runs the delegate pointers are null, and the guarded actions and validateMenus do
    // nothing.
    m_Delegate = &delegate;
    m_Options = &options;
    m_Settings = &settings;
    // The model reads the options data source, so it can only be made here; the name column is
    // then set to 300 px wide.
    m_OptionsModel = std::make_unique<OptionsTableModel>(options, m_Context.services.bundle);
    m_OptionsTable->setOptionsModel(m_OptionsModel.get());
    m_OptionsTable->header()->resizeSection(0, 300);
    // Runs when a typed text cannot be stored. With no offending text, the generic invalid-text
    // warning is shown. Otherwise the offending text, made a sentence, heads the unstorable-text
    // message.
    m_OptionsModel->setTextRefused([this](const QModelIndex& index, const std::string& unstorable) {
        const platform::Bundle& bundle = m_Context.services.bundle;
        platform::AlertRequest request;
        request.style = platform::AlertRequest::Style::Warning;
        request.title = bundle.LocalizedString(unstorable.empty() ? "InvalidStringTitle" : "UnstorableStringTitle");
        request.message = unstorable.empty() ? bundle.LocalizedString("InvalidStringMessage")
                                             : platform::Sentence(unstorable) + " " +
                                                   bundle.LocalizedString("UnstorableStringMessage");
        request.buttons = {m_Context.services.bundle.LocalizedString("OKButton")};
        m_Context.alerts.Run(request);
        // Back into the cell, to be typed again.
        QTimer::singleShot(0, m_OptionsTable, [this, at = QPersistentModelIndex(index)] {
            if (at.isValid())
                m_OptionsTable->edit(at);
        });
    });
    // The description follows the current cell, whether it was moved with the keys or the mouse.
    QObject::connect(m_OptionsTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this] { showDescription(); });

    // The category pop-up: every category, then each one alone.
    m_CategoryList->clear();
    // Pop-up entry 0 shows every category; entry k, indented by four spaces, is category k - 1,
    // matching the data source's category numbers.
    m_CategoryList->addItem(text("all_settings"));
    for (const Value& category : options.categories()) {
        const auto* d = category.AsDictionary();
        const Value* name = d ? d->Find("name") : nullptr;
        m_CategoryList->addItem(QStringLiteral("    ") +
                                text(name && name->AsString() ? name->AsString()->c_str() : ""));
    }
    // The fields and table are filled from the stored values before any folding.
    delegate.dataToFields();
    if (!delegate.expertView()) {
        // Stored folded: the window opens folded.
        settings.set("expertView", Value(true));
        delegate.expertViewAction(true);
    }
    validateMenus();
}

std::string TavroWindow::swfName() const
{
    return m_SWFName->text().toStdString();
}

std::string TavroWindow::flaName() const
{
    return m_FLAName->text().toStdString();
}

void TavroWindow::setSwfName(const std::string& path)
{
    m_SWFName->setText(QString::fromStdString(path));
    // The cursor goes back to the start, so the beginning of a long path stays visible.
    m_SWFName->setCursorPosition(0);
}

void TavroWindow::setFlaName(const std::string& path)
{
    m_FLAName->setText(QString::fromStdString(path));
    m_FLAName->setCursorPosition(0);
}

void TavroWindow::setControlsEnabled(bool enabled)
{
    // The expert button, progress bar and log are not in the list, so they keep their state during
    // a run.
    for (QWidget* w : std::initializer_list<QWidget*>{m_OptionsTable, m_SWFName, m_SelectSWFButton, m_FLAName,
                                                      m_SelectFLAButton, m_StartButton, m_SetDefaultButton,
                                                      m_CategoryList})
        w->setEnabled(enabled);
    // The option cells are repainted so that their enabled look follows the change.
    m_OptionsModel->refresh();
    validateMenus();
}

void TavroWindow::reloadOptions()
{
    m_OptionsModel->reload();
    // A model reset loses the header rows' spans, so they are set to run across both columns
    // again.
    m_OptionsTable->spanCategoryRows();
    showDescription();
}

void TavroWindow::setCategory(int category, int selectRow)
{
    {
        // Signals are blocked while the pop-up is set from code.
        const QSignalBlocker blocker(m_CategoryList);
        m_CategoryList->setCurrentIndex(category);
    }
    // An out-of-range selectRow gives an invalid index, which leaves no current cell and so an
    // empty description.
    m_OptionsTable->setCurrentIndex(m_OptionsModel->index(selectRow, 0));
    m_OptionsTable->scrollToTop();
    showDescription();
}

void TavroWindow::showDescription()
{
    const QModelIndex current = m_OptionsTable->currentIndex();
    // The description is always read from column 0, whichever column is current.
    m_DescriptionView->setPlainText(current.isValid()
                                        ? current.siblingAtColumn(0).data(gui::OptionsItemModel::DescriptionRole).toString()
                                        : QString());
}

void TavroWindow::showExpertView(bool shown, bool)
{
    // The window grows or shrinks downwards, its top edge where it is, a step at a time.
    if (shown)
        m_ExpertBox->setVisible(true);
    // The box is shown before growing and hidden only once shrinking has ended, so it is visible
    // through the whole animation.
    int height = m_BgImage->height();
    // The steps from ExpertViewSteps are added when showing and subtracted when hiding, one fixed
    // height per step.
    for (const int step : MainWindowDelegate::ExpertViewSteps(kExpertHeight)) {
        height += shown ? step : -step;
        m_BgImage->setFixedHeight(height);
        // Each step is painted only while the window is visible; user input is held back, so
        // clicks cannot act halfway through. A hidden window simply jumps to the final height.
        if (isVisible())
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (!shown)
        m_ExpertBox->setVisible(false);
    m_ExpertButton->setArrowType(shown ? Qt::UpArrow : Qt::DownArrow);
    validateMenus();
}

void TavroWindow::startButtonAnimation()
{
    m_ShowButtonTimer.start();
}

void TavroWindow::stopButtonAnimation()
{
    m_ShowButtonTimer.stop();
}

void TavroWindow::setButtonImage(const std::string& name)
{
    // Only the stem picks the picture, so a folder and an extension are ignored:
    // "frames/Logo07.png" uses "Logo07".
    const std::string stem = std::filesystem::path(name).stem().string();
    const QPixmap frame = m_Context.art.pixmap(stem);
    // The frame becomes the disabled picture and the window icon.
    m_StartButton->setDisabledImage(frame);
    setWindowIcon(QIcon(frame));
    m_StartButton->update();
}

void TavroWindow::restIcon()
{
    m_StartButton->setDisabledImage(m_Context.art.pixmap("Logo00"));
    setWindowIcon(QIcon(m_Context.art.pixmap("TAVRO")));
    // alert draws the user's attention to the window, for example when it is not active.
    QApplication::alert(this);
}

void TavroWindow::terminate()
{
    // m_Terminating makes closeEvent skip the delegate's windowShouldClose check.
    m_Terminating = true;
    close();
    QCoreApplication::quit();
}

void TavroWindow::reloadData()
{
    const std::size_t rows = m_Log.numberOfRows();
    // Only lines past m_LogShown are appended. When the log has shrunk or been emptied, the list
    // is cleared and rebuilt: with 10 lines shown and 4 now in the log, the 4 are added anew.
    if (rows < m_LogShown || rows == 0) {
        m_LogTable->clear();
        m_LogShown = 0;
    }
    for (const app::StyledLine& line : m_Log.logArray().LocalFrom(m_LogShown)) {
        auto* item = new QListWidgetItem(QString::fromStdString(line.text), m_LogTable);
        QFont font = m_LogTable->font();
        font.setBold(line.style.bold);
        item->setFont(font);
        // The style's colour components are fractions from 0 to 1.
        item->setForeground(QColor::fromRgbF(static_cast<float>(line.style.red), static_cast<float>(line.style.green),
                                             static_cast<float>(line.style.blue),
                                             static_cast<float>(line.style.alpha)));
        ++m_LogShown;
    }
}

void TavroWindow::scrollRowToVisible(std::size_t row)
{
    if (QListWidgetItem* item = m_LogTable->item(static_cast<int>(row)))
        m_LogTable->scrollToItem(item);
}

void TavroWindow::setNumberValue(double value)
{
    // The value is clamped to 0 to 100 and rounded: 42.6 shows as 43, and 130 as 100.
    m_Progress->setValue(static_cast<int>(std::lround(std::clamp(value, 0.0, 100.0))));
}

QAction* TavroWindow::menuItem(int tag) const
{
    const auto found = m_Items.find(tag);
    return found != m_Items.end() ? found->second : nullptr;
}

void TavroWindow::validateMenus()
{
    if (m_Delegate == nullptr)
        return;
    for (const auto& [tag, action] : m_Items) {
        // hasSheet tells the delegate whether a sheet is open, so item states can depend on it.
        const auto state = m_Delegate->validateMenuItem(tag, hasSheet());
        action->setEnabled(state.enabled);
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

void TavroWindow::openSWFAction()
{
    // The chooser starts at the stored swfName; only a chosen file goes to openFile.
    std::string start = m_Settings->text("swfName");
    if (const auto chosen = m_Context.choosers.inputFile(start))
        m_Delegate->openFile(*chosen);
}

void TavroWindow::openFLAAction()
{
    // The chooser starts at the stored flaName; cancelling changes nothing.
    if (const auto chosen = m_Context.choosers.outputFile(m_Settings->text("flaName")))
        m_Delegate->chooseOutput(*chosen);
}

void TavroWindow::saveSettingsAction()
{
    if (const auto chosen = m_Context.choosers.optionsFile(true))
        m_Delegate->saveSettings(*chosen);
}

void TavroWindow::loadSettingsAction()
{
    std::vector<std::string> warnings;
    if (const auto chosen = m_Context.choosers.optionsFile(false)) {
        m_Delegate->loadSettings(*chosen, warnings);
        // Values the file held that could not be used are said, not dropped silently.
        if (!warnings.empty()) {
            platform::AlertRequest request;
            request.title = m_Context.services.bundle.LocalizedString("OptionsAdjustedTitle");
            // The warnings go into one message, one per line.
            for (const std::string& w : warnings)
                request.message += w + "\n";
            request.buttons = {m_Context.services.bundle.LocalizedString("OKButton")};
            m_Context.alerts.Run(request);
        }
    }
}

void TavroWindow::showPrefsAction()
{
    // The log file chooser ignores the path it is given.
    PreferencesController prefs(
        m_Context.services.bundle, m_Context.alerts,
        [this](const std::string&) { return m_Context.choosers.logFile(); }, this);
    prefs.setWindowModality(Qt::WindowModal);
    prefs.setOpenFLA(m_Settings->flag("openFLA"));
    prefs.setCreateLog(m_Settings->flag("createLog"));
    prefs.setLogFile(m_Settings->text("logFileName"));
    prefs.updateStateAction();
    // m_Prefs points at the stack-held dialog only while exec runs, and is cleared before the
    // dialog goes away.
    m_Prefs = &prefs;
    validateMenus();
    const int code = prefs.exec();
    m_Prefs = nullptr;
    // Only a non-zero result from exec stores the three settings; a cancelled dialog leaves them
    // as they were.
    if (code != 0) {
        m_Settings->set("openFLA", Value(prefs.openFLA()));
        m_Settings->set("createLog", Value(prefs.createLog()));
        m_Settings->set("logFileName", Value(prefs.logFile()));
    }
    validateMenus();
}

void TavroWindow::showAboutAction()
{
    AboutWindow about(m_Context.services.bundle, m_Context.art, m_Context.version, swc::db::path_to_db::get(),
                      m_Context.openUrl, this);
    // m_About points at the dialog only while it runs.
    m_About = &about;
    about.exec();
    m_About = nullptr;
}

void TavroWindow::componentsAction(bool firstRun)
{
    ComponentsSheet sheet(m_Context.services, m_Context.alerts, m_Context.choosers, m_ListedComponents,
                          [this](int code) { return m_Delegate->getFlashFolder(code); }, this);
    m_Components = &sheet;
    validateMenus();
    // The sheet is shown before windowDidLoad receives firstRun; exec then blocks until the sheet
    // closes, and only then is m_Components cleared.
    sheet.window().show();
    sheet.windowDidLoad(firstRun);
    sheet.window().exec();
    m_Components = nullptr;
    validateMenus();
}

void TavroWindow::closeEvent(QCloseEvent* event)
{
    // Unless terminate started the close, the delegate may veto it, and the window stays open.
    if (!m_Terminating && m_Delegate && !m_Delegate->windowShouldClose()) {
        event->ignore();
        return;
    }
    m_ShowButtonTimer.stop();
    // Stored once: a second close has nothing more to store.
    if (m_Delegate && !m_Stored) {
        std::error_code ec;
        // The program's own path comes from /proc/self/exe; if that fails, ec is set and an empty
        // path is passed.
        m_Delegate->windowWillClose(std::filesystem::read_symlink("/proc/self/exe", ec).string());
        m_Stored = true;
    }
    event->accept();
}

void TavroWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QMainWindow::mousePressEvent(event);
    m_InDrag = true;
    // The grip is the mouse's offset from the frame's top-left, kept for the whole drag.
    m_Grip = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TavroWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_InDrag)
        return QMainWindow::mouseMoveEvent(event);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the top limit is 0.
    const int top = screen ? screen->availableGeometry().top() : 0;
    move(DraggedOrigin(event->globalPosition().toPoint(), m_Grip, top));
}

void TavroWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release ends the drag, whichever button it was.
    m_InDrag = false;
    QMainWindow::mouseReleaseEvent(event);
}

} // namespace tavro
