/*
 * Builds the Components dialog and connects it to a ComponentsController. attach stores the
 * controller and fills the table, and reloadTable copies the controller's rows, two columns each.
 * The Add and Update buttons call addAction and updateAction. Until attach is called, reloadTable
 * and both actions do nothing. addAction asks the choosers for packages and hands them to the
 * controller, with the buttons disabled meanwhile, then reports any refused package in one alert.
 */
#include "gui/windows/ComponentsWindow.h"

#include "platform/desktop/Alerts.h"
#include "platform/foundation/Bundle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gui {

ComponentsWindow::ComponentsWindow(const platform::Bundle& bundle, platform::AlertPresenter& alerts,
                                   Choosers& choosers, QWidget* parent)
    : QDialog(parent), m_Bundle(bundle), m_Alerts(alerts), m_Choosers(choosers)
{
    // Every visible string is a key looked up in the bundle's localized strings.
    const auto text = [&](const char* key) { return QString::fromStdString(bundle.LocalizedString(key)); };
    setWindowTitle(text("wndComponentsTitle"));
    // No rows until reloadTable; the two columns are name and status.
    m_Table = new QTableWidget(0, 2, this);
    m_Table->setHorizontalHeaderLabels({text("tblHeaderName"), text("tblHeaderStatus")});
    m_Table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_Table->verticalHeader()->hide();
    // The table is read-only and selects whole rows.
    m_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Add = new QPushButton(text("btnAdd"), this);
    m_Add->setToolTip(text("btnAddTooltip"));
    m_Update = new QPushButton(text("btnUpdate"), this);
    m_Update->setToolTip(text("btnUpdateTooltip"));
    // Escape and the title bar close it too, but a window manager may give it no title bar.
    m_Close = new QPushButton(text("btnClose"), this);
    // As the default button, Return closes the dialog.
    m_Close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_Add);
    buttons->addWidget(m_Update);
    buttons->addStretch();
    buttons->addWidget(m_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Table);
    layout->addLayout(buttons);
    resize(420, 320);
    QObject::connect(m_Add, &QPushButton::clicked, this, [this] { addAction(); });
    QObject::connect(m_Update, &QPushButton::clicked, this, [this] { updateAction(); });
    // reject ends a modal run the same way Escape does.
    QObject::connect(m_Close, &QPushButton::clicked, this, &QDialog::reject);
}

void ComponentsWindow::attach(app::ComponentsController& controller)
{
    m_Controller = &controller;
    reloadTable();
}

void ComponentsWindow::reloadTable()
{
    if (m_Controller == nullptr)
        return;
    // The table is sized to the controller's rows and every cell gets a new item; QTableWidget
    // deletes the item each one replaces.
    m_Table->setRowCount(static_cast<int>(m_Controller->numberOfRows()));
    for (std::size_t row = 0; row < m_Controller->numberOfRows(); ++row)
        for (int column = 0; column < 2; ++column)
            m_Table->setItem(static_cast<int>(row), column,
                             new QTableWidgetItem(QString::fromStdString(m_Controller->value(row, column))));
}

void ComponentsWindow::setButtonsEnabled(bool enabled)
{
    m_Add->setEnabled(enabled);
    m_Update->setEnabled(enabled);
}

void ComponentsWindow::addAction()
{
    if (m_Controller == nullptr)
        return;
    // The buttons stay off while the chooser is open and the controller adds, so Add cannot be
    // started again meanwhile.
    setButtonsEnabled(false);
    const std::vector<std::string> chosen = m_Choosers.componentFiles();
    std::vector<std::pair<std::string, std::string>> refused;
    // An empty choice, as on cancel, never reaches the controller.
    if (!chosen.empty())
        m_Controller->addPaths(chosen, &refused);
    setButtonsEnabled(true);
    // A package the store does not take is named with the reason; the others are in.
    if (!refused.empty()) {
        platform::AlertRequest request;
        request.title = m_Bundle.LocalizedString("allertComponentsRefusedTitle");
        // Each refusal becomes one line, "path: reason".
        for (const auto& [path, why] : refused)
            request.message += path + ": " + why + "\n";
        request.buttons = {m_Bundle.LocalizedString("OKButton")};
        m_Alerts.Run(request);
    }
}

void ComponentsWindow::updateAction()
{
    if (m_Controller != nullptr)
        m_Controller->updateAction();
}

} // namespace gui
