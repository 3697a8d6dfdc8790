#include "gui/program/QtAlerts.h"

#include <QMessageBox>
#include <QPushButton>

namespace gui {

int QtAlerts::Run(const platform::AlertRequest& request)
{
    QMessageBox box(m_Window);
    switch (request.style) {
    case platform::AlertRequest::Style::Informational: box.setIcon(QMessageBox::Information); break;
    case platform::AlertRequest::Style::Warning: box.setIcon(QMessageBox::Warning); break;
    case platform::AlertRequest::Style::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    box.setText(QString::fromStdString(request.title));
    box.setInformativeText(QString::fromStdString(request.message));
    std::vector<QAbstractButton*> buttons;
    for (const std::string& title : request.buttons)
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    if (buttons.empty())
        buttons.push_back(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    // Escape answers with the button that says no, or the default.
    box.setEscapeButton(buttons[request.noButton >= 0 && request.noButton < static_cast<int>(buttons.size())
                                    ? static_cast<std::size_t>(request.noButton)
                                    : 0]);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    return 0;
}

} // namespace gui
