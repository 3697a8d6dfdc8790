#pragma once

#include "desktop/Alerts.h"
#include "foundation/Bundle.h"
#include "foundation/UserDefaults.h"
#include "threads/MainThread.h"

#include <functional>
#include <string>

namespace app {

// The platform services a panel and its job use, owned by the program that runs them
// (the console now, the windows later).
struct AppServices {
    platform::Bundle& bundle;
    platform::UserDefaults& defaults;
    platform::MainThread& main;
    platform::AlertPresenter& alerts;
    // Opens a finished document for the user; answers false when it could not.
    std::function<bool(const std::string& path)> openDocument;
};

} // namespace app
