#pragma once

#include "app/gui/outline/OptionsTreeModel.h"
#include "app/gui/windows/JobPanelWindow.h"
#include "app/jobs/ConvertController.h"
#include "gui/outline/DSOutlineView.h"

#include <memory>

class QComboBox;
class QMenu;
class QTextEdit;

namespace gui {

// The Convert panel: the movie and the FLA document at the top; the options outline
// with its category pop-up, its patches button and the description of the selected
// option as the settings.
class ConvertWindow : public JobPanelWindow {
public:
    explicit ConvertWindow(GuiContext& context);
    ~ConvertWindow() override;

    void attach(app::ConvertController& controller);

    void showContentView(int id) override;
    void refresh() override;
    void updateKeyLoop() override;

    // The category pop-up's choice: 0 all categories, k category k - 1 alone.
    void categoryAction(int category);
    void collapseAllAction();
    void expandAllAction();

    DSOutlineView& outline() { return *m_Outline; }
    OptionsTreeModel& outlineModel() { return *m_Tree; }
    QComboBox& categories() { return *m_Categories; }
    DSImageButton& patchesButton() { return *m_Patches; }
    QTextEdit& description() { return *m_Description; }
    QMenu& outlineMenu() { return *m_OutlineMenu; }

private:
    void fillCategories();
    void updateExpanded();
    void storeExpanded();
    void showDescription();
    void textRefused(const QModelIndex& index, const std::string& unstorable);
    void popUpPatches();
    void validateOutlineMenu();
    void outlineCommand(int tag);

    app::ConvertController* m_Controller = nullptr;
    std::unique_ptr<OptionsTreeModel> m_Tree;
    QComboBox* m_Categories;
    DSImageButton* m_Patches;
    DSOutlineView* m_Outline;
    QTextEdit* m_Description;
    QMenu* m_OutlineMenu;
    bool m_Loaded = false;
};

} // namespace gui
