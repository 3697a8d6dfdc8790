#pragma once

#include "appbase/components/ComponentsController.h"
#include "gui/windows/Choosers.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace platform {
class AlertPresenter;
class Bundle;
} // namespace platform

namespace gui {

// The Components window: the stored components with their status, and the buttons
// that add packages to the store. Run modally from the menu.
class ComponentsWindow : public QDialog, public app::ComponentsView {
public:
    ComponentsWindow(const platform::Bundle& bundle, platform::AlertPresenter& alerts, Choosers& choosers,
                     QWidget* parent = nullptr);

    void attach(app::ComponentsController& controller);

    // app::ComponentsView
    void reloadTable() override;
    void setButtonsEnabled(bool enabled) override;
    std::vector<std::string> chooseComponentFiles() override { return m_Choosers.componentFiles(); }

    void addAction();
    void updateAction();

    QTableWidget& table() { return *m_Table; }
    QPushButton& closeButton() { return *m_Close; }

private:
    const platform::Bundle& m_Bundle;
    platform::AlertPresenter& m_Alerts;
    Choosers& m_Choosers;
    app::ComponentsController* m_Controller = nullptr;
    QTableWidget* m_Table;
    QPushButton* m_Add;
    QPushButton* m_Update;
    QPushButton* m_Close;
};

} // namespace gui
