#pragma once

#include "appbase/components/ComponentsController.h"
#include "gui/windows/ComponentsWindow.h"

#include <memory>
#include <set>
#include <string>

namespace tavro {

// The Components sheet: the Components window of the main program over its controller,
// with this program's status texts ("OK", "New", "Updated"). On the first run it fills
// the store from the authoring tool's folders at once.
class ComponentsSheet {
public:
    ComponentsSheet(const app::AppServices& services, platform::AlertPresenter& alerts, gui::Choosers& choosers,
                    std::set<std::string>& listed, app::ComponentsController::FlashFolders flashFolders,
                    QWidget* parent);

    // The first listing; on a first run, the authoring tool's packages added.
    void windowDidLoad(bool firstRun);

    gui::ComponentsWindow& window() { return m_Window; }
    app::ComponentsController& controller() { return m_Controller; }

private:
    gui::ComponentsWindow m_Window;
    app::ComponentsController m_Controller;
};

} // namespace tavro
