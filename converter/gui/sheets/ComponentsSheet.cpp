#include "converter/gui/sheets/ComponentsSheet.h"

namespace tavro {

ComponentsSheet::ComponentsSheet(const app::AppServices& services, platform::AlertPresenter& alerts,
                                 gui::Choosers& choosers, std::set<std::string>& listed,
                                 app::ComponentsController::FlashFolders flashFolders, QWidget* parent)
    : m_Window(services.bundle, alerts, choosers, parent),
      m_Controller(services, m_Window, listed, std::move(flashFolders), app::ComponentStatusKeys{"OK", "New", "Updated"})
{
    m_Window.setWindowModality(Qt::WindowModal);
    m_Window.attach(m_Controller);
}

void ComponentsSheet::windowDidLoad(bool firstRun)
{
    // The store is listed first, so that a first run without the authoring tool still
    // shows what the store holds.
    m_Controller.windowDidLoad();
    if (firstRun)
        m_Controller.updateAction();
}

} // namespace tavro
