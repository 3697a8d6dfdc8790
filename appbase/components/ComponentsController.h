#pragma once

#include "appbase/shared/AppServices.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app {

// What the Components window (or the console) shows. Main thread.
class ComponentsView {
public:
    virtual ~ComponentsView() = default;
    virtual void reloadTable() {}
    virtual void setButtonsEnabled(bool /*enabled*/) {}
    // The open panel for component packages (".swc"); empty when cancelled.
    virtual std::vector<std::string> chooseComponentFiles() { return {}; }
};

// The string-table keys of the three statuses of a listed component.
struct ComponentStatusKeys {
    const char* ok = "statusOK";
    const char* added = "statusNew";
    const char* updated = "statusUpdated";
};

// The Components window without its window: the stored components with their status
// (OK, New, Updated) and the commands that add packages to the store.
class ComponentsController {
public:
    // The authoring tool's component folder of a code (7 or 8), when there is one.
    using FlashFolders = std::function<std::optional<std::string>(int code)>;

    // `listed` is the application's set of the names listed last, kept between openings.
    ComponentsController(const AppServices& services, ComponentsView& view, std::set<std::string>& listed,
                         FlashFolders flashFolders, ComponentStatusKeys keys = {});

    // The first listing, with the buttons disabled meanwhile.
    void windowDidLoad();
    // Lists the store afresh, every row OK.
    void rescanDatabase();
    // The add button: the chosen packages go into the store.
    void addAction();
    // Adds packages (and, for a folder, every package below it) and shows them; a file
    // given, or a package found in a folder, that is not taken is answered with the
    // reason in `refused` (path, reason).
    std::set<std::string> addPaths(const std::vector<std::string>& paths,
                                   std::vector<std::pair<std::string, std::string>>* refused = nullptr);
    // The collect button: every package of the authoring tool's component folders.
    std::set<std::string> updateAction();
    // Marks the added names New or Updated against what was listed before.
    void displayComponents(const std::set<std::string>& added);

    std::size_t numberOfRows() const { return m_Names.size(); }
    // Column 0 the name, column 1 the status; empty for another column or row.
    std::string value(std::size_t row, int column) const;
    bool buttonsEnabled() const { return m_ButtonsEnabled; }

private:
    void setButtonsEnabled(bool enabled);

    const AppServices& m_Services;
    ComponentsView& m_View;
    std::set<std::string>& m_Listed;
    FlashFolders m_FlashFolders;
    ComponentStatusKeys m_Keys;
    std::vector<std::string> m_Names;
    std::vector<std::string> m_Status;
    bool m_ButtonsEnabled = true;
};

} // namespace app
