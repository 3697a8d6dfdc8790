#pragma once

#include "converter/controllers/GlobalSettings.h"
#include "converter/controllers/MainWindowDelegate.h"
#include "converter/datasources/OptionsTableDataSource.h"
#include "gui/windows/Choosers.h"
#include "gui/windows/WindowKeys.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace gui {
class Artwork;
class DSOutlineView;
} // namespace gui

namespace tavro {

class AboutWindow;
class ComponentsSheet;
class DropImageView;
class NSImageButton;
class OptionsTableModel;
class PreferencesController;

// What the window is made with.
struct WindowContext {
    const app::AppServices& services;
    platform::AlertPresenter& alerts;
    const gui::Artwork& art;
    gui::Choosers& choosers;
    std::function<bool(const QString&)> openUrl;
    std::string version;
};

// Where the window goes when dragged by its background: the mouse less where it was
// taken, but never with its top edge above the top of the screen.
QPoint DraggedOrigin(QPoint mouse, QPoint grip, int screenTop);

// The converter's one window: the start button, the input and output fields with their
// choosers, the progress bar and the log, and below them the expert part (the options
// table under its category pop-up, with the description of the chosen option), which
// folds away. Dropped movies are opened; it moves when dragged by its background.
class TavroWindow : public QMainWindow, public converter::MainWindowView {
public:
    explicit TavroWindow(WindowContext context);
    ~TavroWindow() override;

    // The window over its controller, filled from the settings and options (what the
    // window does when it is loaded).
    void attach(converter::MainWindowDelegate& delegate, converter::OptionsTableDataSource& options,
                converter::GlobalSettings& settings);

    // converter::MainWindowView
    std::string swfName() const override;
    std::string flaName() const override;
    void setSwfName(const std::string& path) override;
    void setFlaName(const std::string& path) override;
    void setControlsEnabled(bool enabled) override;
    void reloadOptions() override;
    void startButtonAnimation() override;
    void stopButtonAnimation() override;
    void setButtonImage(const std::string& name) override;
    void restIcon() override;
    void terminate() override;
    void setCategory(int category, int selectRow) override;
    void showExpertView(bool shown, bool keepTop) override;
    converter::LogTableDataSource& dataSource() override { return m_Log; }
    void reloadData() override;
    void scrollRowToVisible(std::size_t row) override;
    void setNumberValue(double value) override;

    // The menus' and buttons' commands.
    void openSWFAction();
    void openFLAAction();
    void showPrefsAction();
    void showAboutAction();
    void componentsAction(bool firstRun);
    void saveSettingsAction();
    void loadSettingsAction();
    // Brings every menu item's state up to date.
    void validateMenus();
    QAction* menuItem(int tag) const;

    // What tests and pictures look at.
    NSImageButton& startButton() { return *m_StartButton; }
    QLineEdit& swfField() { return *m_SWFName; }
    QLineEdit& flaField() { return *m_FLAName; }
    QComboBox& categoryList() { return *m_CategoryList; }
    gui::DSOutlineView& optionsTable() { return *m_OptionsTable; }
    OptionsTableModel& optionsModel() { return *m_OptionsModel; }
    QListWidget& logTable() { return *m_LogTable; }
    QProgressBar& progress() { return *m_Progress; }
    QTextEdit& descriptionView() { return *m_DescriptionView; }
    QWidget& expertBox() { return *m_ExpertBox; }
    // The sheet shown now, if any.
    PreferencesController* preferences() { return m_Prefs; }
    AboutWindow* about() { return m_About; }
    ComponentsSheet* components() { return m_Components; }
    bool hasSheet() const { return m_Prefs || m_About || m_Components; }

    static constexpr int kWidth = 600;
    static constexpr int kSimpleHeight = 262;
    static constexpr int kExpertHeight = 318;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildSimpleBox();
    void buildExpertBox();
    void buildMenus();
    void initTooltips();
    void showDescription();
    QString text(const char* key) const;

    WindowContext m_Context;
    converter::MainWindowDelegate* m_Delegate = nullptr;
    converter::OptionsTableDataSource* m_Options = nullptr;
    converter::GlobalSettings* m_Settings = nullptr;
    converter::LogTableDataSource m_Log;
    std::size_t m_LogShown = 0;
    std::set<std::string> m_ListedComponents;

    DropImageView* m_BgImage;
    QWidget* m_SimpleBox;
    QWidget* m_ExpertBox;
    NSImageButton* m_StartButton;
    QPushButton* m_SelectSWFButton;
    QPushButton* m_SelectFLAButton;
    QPushButton* m_SetDefaultButton;
    QLineEdit* m_SWFName;
    QLineEdit* m_FLAName;
    QProgressBar* m_Progress;
    QToolButton* m_ExpertButton;
    QLabel* m_CategoryLabel;
    QComboBox* m_CategoryList;
    gui::DSOutlineView* m_OptionsTable;
    std::unique_ptr<OptionsTableModel> m_OptionsModel;
    QGroupBox* m_DescBox;
    QTextEdit* m_DescriptionView;
    QGroupBox* m_LogBox;
    QListWidget* m_LogTable;
    std::map<int, QAction*> m_Items;
    QTimer m_ShowButtonTimer;

    // The sheets while they are shown.
    PreferencesController* m_Prefs = nullptr;
    AboutWindow* m_About = nullptr;
    ComponentsSheet* m_Components = nullptr;

    // Dragging the window by its background.
    bool m_InDrag = false;
    QPoint m_Grip;
    bool m_Terminating = false;
    bool m_Stored = false;
    // Last, so that it goes first: no key is looked at once the menus start to go.
    std::unique_ptr<gui::WindowKeys> m_Keys;
};

} // namespace tavro
