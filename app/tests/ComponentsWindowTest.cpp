// The Components window without its window: the listing with its statuses, adding
// packages and folders, collecting from the authoring tool's folders.
#include "appbase/components/ComponentsController.h"

#include "app/tests/ApplicationTestSupport.h"

#include "swc/store/db.h"

#include <gtest/gtest.h>

using namespace app;
namespace fs = std::filesystem;

namespace {

// A components view that counts table reloads, records every enable or disable call in order, and
// hands back `chosen` at each file choice, so an empty `chosen` acts as a cancelled chooser.
class CountingWindow : public ComponentsView {
public:
    void reloadTable() override { ++reloads; }
    void setButtonsEnabled(bool enabled) override { buttons.push_back(enabled); }
    std::vector<std::string> chooseComponentFiles() override { return chosen; }
    int reloads = 0;
    std::vector<bool> buttons;
    std::vector<std::string> chosen;
};

struct Window {
    // The body runs after every member, `controller` included, has been built. The database path
    // is therefore set after construction but before any test calls `windowDidLoad`.
    Window()
    {
        fs::create_directories(store);
        swc::db::path_to_db::set(store.string());
        // A Python script writes the test packages into `packages`. A failure is reported with its
        // error output, but the test goes on.
        const auto made = testing_support::RunCommand(
            {testing_support::SystemPython(), (testing_support::SourceDir() / "testing/swc_packages.py").string(),
             packages.string()});
        EXPECT_EQ(made.status, 0) << made.err;
    }

    // Pairs column 0 with column 1 for every row; in these tests those are the component name and
    // its status.
    std::vector<std::pair<std::string, std::string>> Rows() const
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (std::size_t row = 0; row < controller.numberOfRows(); ++row)
            rows.emplace_back(controller.value(row, 0), controller.value(row, 1));
        return rows;
    }

    std::string Package(const char* name) const { return (packages / name).string(); }

    TestServices services;
    AppServices appServices = services.Services();
    fs::path store = services.dir / "store";
    fs::path packages = services.dir / "packages";
    CountingWindow view;
    // Given to the controller, which writes the stored names into it. A second controller over the
    // same set sees them.
    std::set<std::string> listed;
    std::map<int, std::string> flashFolders;
    // Finds the folder for an authoring-tool code and answers `nullopt` for any code not in
    // `flashFolders`.
    ComponentsController controller{appServices, view, listed, [this](int code) -> std::optional<std::string> {
                                        const auto f = flashFolders.find(code);
                                        if (f == flashFolders.end())
                                            return std::nullopt;
                                        return f->second;
                                    }};
};

using Rows = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(ComponentsWindow, NewPackagesAreNewAndReplacedOnesUpdated)
{
    Window w;
    w.controller.windowDidLoad();
    EXPECT_EQ(w.controller.numberOfRows(), 0u);
    // Loading the window first disables the buttons, then enables them again.
    EXPECT_EQ(w.view.buttons, (std::vector<bool>{false, true}));

    w.view.chosen = {w.Package("button.swc")};
    w.controller.addAction();
    EXPECT_EQ(w.Rows(), (Rows{{"mx.controls.Button", "New"}}));

    // Again with another: the stored one is updated, the other new, and in the next
    // opening (another controller over the same listed names) all are stored.
    std::vector<std::pair<std::string, std::string>> refused;
    // A mixed list: an upper-case `.SWC` extension is accepted, and the text file lands in
    // `refused` with its path and a reason.
    w.controller.addPaths({w.Package("button_v2.swc"), w.Package("Label.SWC"), w.Package("text.swc")}, &refused);
    EXPECT_EQ(w.Rows(), (Rows{{"mx.controls.Button", "Updated"}, {"mx.controls.Label", "New"}}));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].first, w.Package("text.swc"));
    EXPECT_NE(refused[0].second.find("not a ZIP archive"), std::string::npos) << refused[0].second;
    EXPECT_EQ(w.listed, (std::set<std::string>{"mx.controls.Button", "mx.controls.Label"}));

    CountingWindow again;
    // No folder lookup is needed for a plain reopening.
    ComponentsController reopened(w.appServices, again, w.listed, nullptr);
    reopened.windowDidLoad();
    EXPECT_EQ(reopened.value(0, 1), "Stored");
    EXPECT_EQ(reopened.value(1, 1), "Stored");
    // Asking past the last row, or for column 2, answers an empty string.
    EXPECT_EQ(reopened.value(2, 0), "");
    EXPECT_EQ(reopened.value(0, 2), "");
}

TEST(ComponentsWindow, RefusedOrCancelledChoicesChangeNothing)
{
    Window w;
    w.controller.windowDidLoad();
    w.controller.addPaths({w.Package("Label.SWC")});
    const int reloads = w.view.reloads;
    const auto rows = w.Rows();

    // An empty choice is a cancelled chooser; the next three files are all refused.
    w.view.chosen = {};
    w.controller.addAction();
    w.view.chosen = {w.Package("text.swc"), w.Package("encrypted.swc"), w.Package("traversal.swc")};
    w.controller.addAction();
    EXPECT_EQ(w.Rows(), rows);
    EXPECT_EQ(w.view.reloads, reloads); // nothing added: no rescan
    EXPECT_TRUE(w.controller.buttonsEnabled());
    EXPECT_EQ(w.view.buttons.back(), true);
}

TEST(ComponentsWindow, AFolderAndTheAuthoringToolFoldersAddEveryPackageBelowThem)
{
    Window w;
    w.controller.windowDidLoad();
    w.controller.addPaths({(w.packages / "deep").string()});
    EXPECT_EQ(w.Rows(), (Rows{{"mx.controls.Nested", "New"}}));

    // Code 8 names a folder that does not exist; the update still completes and keeps the buttons
    // enabled.
    w.flashFolders = {{7, w.packages.string()}, {8, (w.services.dir / "missing").string()}};
    const auto added = w.controller.updateAction();
    EXPECT_TRUE(added.count("mx.controls.Button"));
    EXPECT_TRUE(added.count("mx.core.Hidden"));
    for (const auto& [name, status] : w.Rows())
        EXPECT_EQ(status, name == "mx.controls.Nested" ? "Updated" : "New") << name;
    EXPECT_TRUE(w.controller.buttonsEnabled());
}
