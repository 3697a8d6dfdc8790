#pragma once

#include "app/application/QuenbyController.h"
#include "app/gui/windows/DSFlipView.h"
#include "app/gui/windows/PanelWindow.h"
#include "app/gui/windows/WindowHost.h"
#include "gui/windows/ComponentsWindow.h"
#include "gui/windows/WindowKeys.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>

class QVBoxLayout;

namespace gui {

// The application's one window: the menus over the shown panel. It turns from one
// panel to the next, runs the choosers and the Components window, and asks before it
// closes during a job.
class QuenbyWindow : public QMainWindow, public app::ApplicationView, public WindowHost {
public:
    QuenbyWindow(const app::AppServices& services, const Artwork& art, Choosers& choosers, bool animate,
                 std::function<bool(const QString&)> openUrl);
    ~QuenbyWindow() override;

    void attach(app::QuenbyController& application) { m_Application = &application; }
    GuiContext& context() { return m_Context; }

    // app::ApplicationView
    std::optional<std::string> windowFrame() const override;
    void setWindowFrame(const std::string& frame) override;
    void centerWindow() override;
    void showWindow(app::CustomController& panel) override;
    bool isMiniaturized() const override { return isMinimized(); }
    void miniaturize() override { showMinimized(); }
    void flip(app::CustomController& from, app::CustomController& to, bool forward) override;
    void setPatchesMenu(const std::vector<std::pair<std::string, int>>& items) override;
    std::optional<std::string> chooseInputFile(const std::string& start) override;
    std::optional<std::string> chooseOutputFile(const std::string& start) override;
    std::optional<std::string> chooseOutputFolder(const std::string& start) override;
    std::optional<std::string> chooseLogFile() override;
    std::optional<std::string> chooseOptionsFile(bool forSaving) override;
    app::ComponentsView& componentsView() override;
    void runComponentsWindow(app::ComponentsController& components) override;

    // WindowHost
    app::QuenbyController& application() override { return *m_Application; }
    void requestPanel(int panelID) override;
    void performMenuCommand(int tag) override;
    QMenu* patchesMenu() override { return m_PatchesMenu; }
    void terminate() override;
    void panelChanged() override { validateMenus(); }
    void panelKeyEnded() override { ++m_PanelKeysEnded; }

    // The panel shown now.
    PanelWindow* shownPanel() const { return m_Shown; }
    DSFlipView& flipView() { return *m_Flip; }
    bool isTurning() const { return m_Turning; }
    // How many panel keys have ended. A key acts a moment after it is pressed, once its
    // button has been seen down; the count lets whoever pressed it wait for that moment
    // itself, and learn of a key that was refused.
    int panelKeysEnded() const { return m_PanelKeysEnded; }
    // The menu item of a tag (the patches' items included).
    QAction* menuItem(int tag) const;
    // Brings every menu item's state, title and key up to date.
    void validateMenus();

protected:
    void closeEvent(QCloseEvent* event) override;
    // A panel that opens its settings grows the window downwards; where that would take
    // it past the bottom of the screen, the window moves up.
    void resizeEvent(QResizeEvent* event) override;

private:
    static PanelWindow& WindowOf(app::CustomController& panel);
    void buildMenus();
    void install(PanelWindow& panel);
    // Whether a key is the shown panel's or an enabled menu item's, whatever has the focus.
    bool ownsKey(const QKeySequence& key);

    GuiContext m_Context;
    app::QuenbyController* m_Application = nullptr;
    QWidget* m_Host;
    QVBoxLayout* m_HostLayout;
    DSFlipView* m_Flip;
    QPointer<PanelWindow> m_Shown;
    QMenu* m_PatchesMenu = nullptr;
    std::map<int, QAction*> m_Items;
    // Each item's title without the key it shows.
    std::map<int, QString> m_Titles;
    std::unique_ptr<WindowKeys> m_Keys;
    std::unique_ptr<ComponentsWindow> m_Components;
    bool m_Turning = false;
    bool m_CloseAfterTurn = false;
    // Centring waits for the first panel: before it the window has no size of its own.
    bool m_CentreWhenShown = false;
    bool m_Terminating = false;
    int m_PanelKeysEnded = 0;
};

} // namespace gui
