/*
 * Keeps a table of the component names in the store, with a status per row, in two parallel
 * vectors that the view reads through value(). rescanDatabase refills both from the store and
 * marks every row OK. addPaths and updateAction copy packages into the store and pass the names
 * taken to displayComponents, which rescans and marks each name New or Updated against the listing
 * before. Buttons stay disabled while each command runs.
 */
#include "appbase/components/ComponentsController.h"

#include "swc/store/db.h"

#include <filesystem>

namespace app {

ComponentsController::ComponentsController(const AppServices& services, ComponentsView& view,
                                           std::set<std::string>& listed, FlashFolders flashFolders,
                                           ComponentStatusKeys keys)
    : m_Services(services), m_View(view), m_Listed(listed), m_FlashFolders(std::move(flashFolders)), m_Keys(keys)
{
}

void ComponentsController::setButtonsEnabled(bool enabled)
{
    m_ButtonsEnabled = enabled;
    m_View.setButtonsEnabled(enabled);
}

void ComponentsController::windowDidLoad()
{
    setButtonsEnabled(false);
    rescanDatabase();
    setButtonsEnabled(true);
}

void ComponentsController::rescanDatabase()
{
    // m_Listed is the application's set, so this listing outlives the controller; the names come
    // out in the set's sorted order.
    m_Listed = swc::db::get_db();
    m_Names.assign(m_Listed.begin(), m_Listed.end());
    m_Status.assign(m_Names.size(), m_Services.bundle.LocalizedString(m_Keys.ok));
    m_View.reloadTable();
}

void ComponentsController::addAction()
{
    setButtonsEnabled(false);
    const std::vector<std::string> chosen = m_View.chooseComponentFiles();
    if (!chosen.empty())
        addPaths(chosen);
    setButtonsEnabled(true);
}

std::set<std::string> ComponentsController::addPaths(const std::vector<std::string>& paths,
                                                     std::vector<std::pair<std::string, std::string>>* refused)
{
    std::set<std::string> added;
    for (const std::string& path : paths) {
        std::error_code ec;
        // With the error code, a missing path is not a directory and goes to copy_to_db, which can
        // then give the reason.
        if (std::filesystem::is_directory(path, ec)) {
            added.merge(swc::db::copy_to_db_recursive(path, refused));
            continue;
        }
        std::string why;
        const std::string name = swc::db::copy_to_db(path, why);
        // An empty name means the file was refused, with the reason in `why`.
        if (!name.empty())
            added.insert(name);
        else if (refused != nullptr)
            refused->emplace_back(path, why);
    }
    displayComponents(added);
    return added;
}

std::set<std::string> ComponentsController::updateAction()
{
    setButtonsEnabled(false);
    std::set<std::string> added;
    for (const int code : {7, 8}) {
        // Without a FlashFolders callback nothing is collected, and displayComponents returns at
        // once.
        if (const auto folder = m_FlashFolders ? m_FlashFolders(code) : std::nullopt)
            added.merge(swc::db::copy_to_db_recursive(*folder));
    }
    displayComponents(added);
    setButtonsEnabled(true);
    return added;
}

void ComponentsController::displayComponents(const std::set<std::string>& added)
{
    if (added.empty())
        return;
    // The clear gives the moved-from set a known empty state; rescanDatabase fills it again.
    const std::set<std::string> before = std::move(m_Listed);
    m_Listed.clear();
    std::set<std::string> fresh, updated;
    swc::split_added(before, added, fresh, updated);
    rescanDatabase();
    // Rows in neither set keep the OK that rescanDatabase gave them.
    for (std::size_t row = 0; row < m_Names.size() && row < m_Status.size(); ++row) {
        if (fresh.count(m_Names[row]) != 0)
            m_Status[row] = m_Services.bundle.LocalizedString(m_Keys.added);
        else if (updated.count(m_Names[row]) != 0)
            m_Status[row] = m_Services.bundle.LocalizedString(m_Keys.updated);
    }
    m_View.reloadTable();
}

std::string ComponentsController::value(std::size_t row, int column) const
{
    if (row >= m_Names.size())
        return {};
    if (column == 0)
        return m_Names[row];
    if (column == 1 && row < m_Status.size())
        return m_Status[row];
    return {};
}

} // namespace app
