#pragma once

#include "platform/desktop/Alerts.h"

class QWidget;

namespace gui {

// Alerts as message boxes over the window, the first button the default. A question
// that stops holding while it is up (AlertRequest::withdrawnWhen) goes within a moment.
class QtAlerts : public platform::AlertPresenter {
public:
    void setParentWindow(QWidget* window) { m_Window = window; }
    int Run(const platform::AlertRequest& request) override;

private:
    QWidget* m_Window = nullptr;
};

} // namespace gui
