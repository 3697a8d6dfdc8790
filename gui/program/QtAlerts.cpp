/*
 * Shows an AlertRequest as a modal QMessageBox and returns the index of the button clicked, or
 * kWithdrawn. A 50 ms timer runs inside the box's own loop and checks withdrawnWhen; once it
 * answers true, the box closes and the withdrawal is reported.
 */
#include "gui/program/QtAlerts.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace gui {

namespace {

// How often a question that may be withdrawn looks whether it still holds: soon enough
// that nobody reads it once it does not.
constexpr int kWithdrawnLookMs = 50;

} // namespace

int QtAlerts::Run(const platform::AlertRequest& request)
{
    // A question that has already stopped holding never shows a box.
    if (request.withdrawnWhen && request.withdrawnWhen())
        return kWithdrawn;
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
    // With no titles given, a single OK button stands as index 0.
    if (buttons.empty())
        buttons.push_back(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    // Escape answers with the button that says no, or the default.
    box.setEscapeButton(buttons[request.noButton >= 0 && request.noButton < static_cast<int>(buttons.size())
                                    ? static_cast<std::size_t>(request.noButton)
                                    : 0]);
    // Both the timer and Escape reject the box, so this flag tells a withdrawal apart from a No.
    bool withdrawn = false;
    QTimer look;
    if (request.withdrawnWhen) {
        QObject::connect(&look, &QTimer::timeout, &box, [&] {
            if (!request.withdrawnWhen())
                return;
            withdrawn = true;
            box.done(QDialog::Rejected);
        });
        look.start(kWithdrawnLookMs);
    }
    box.exec();
    if (withdrawn)
        return kWithdrawn;
    // Indices follow the order of request.buttons, so with {"Yes","No"} a click on No returns 1.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    // A box closed without a matching button counts as the first button.
    return 0;
}

} // namespace gui
