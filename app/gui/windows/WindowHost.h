#pragma once

#include "appbase/shared/AppServices.h"
#include "gui/art/Artwork.h"
#include "gui/windows/Choosers.h"

#include <QString>

#include <functional>

class QMenu;

namespace app {
class QuenbyController;
}

namespace gui {

// What the panels need of the window that holds them.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual app::QuenbyController& application() = 0;
    // A panel's navigation button: switches once the press has ended, dropped while a
    // turn or a slide holds the flip lock.
    virtual void requestPanel(int panelID) = 0;
    // Runs a command of the menus (when it is enabled) and shows what it changed.
    virtual void performMenuCommand(int tag) = 0;
    // The patches submenu, also popped up by the Convert panel's patches button.
    virtual QMenu* patchesMenu() = 0;
    // The application is to end (after an internal error).
    virtual void terminate() = 0;
    // The shown panel changed what the menus show (its content, its job, its shrink).
    virtual void panelChanged() = 0;
    // A panel's key has done all it does: its button's click has run, or the key was
    // refused because the button rests.
    virtual void panelKeyEnded() = 0;
};

// Everything a panel's window is made with.
struct GuiContext {
    const app::AppServices& services;
    const Artwork& art;
    Choosers& choosers;
    WindowHost& host;
    // Slides and turns are animated (off for tests that do not look at them).
    bool animate = true;
    // Opens an address (the links of the About panel).
    std::function<bool(const QString& url)> openUrl;

    std::string localized(const std::string& key) const { return services.bundle.LocalizedString(key); }
    QString text(const std::string& key) const { return QString::fromStdString(localized(key)); }
};

} // namespace gui
