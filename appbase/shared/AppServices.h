#pragma once

#include "platform/desktop/Alerts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/threads/MainThread.h"

#include <cstdarg>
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
    // Whether a job's memory goes back to the system once its thread has freed what the
    // job left: in a window, which waits for the user between its jobs (the figure of a
    // long session, INTERNALS.md); never between the movies of a console's run, where the
    // next movie would fault it all in again at once.
    bool givesMemoryBackAfterEachJob = false;
    // Whether each job keeps its log for `quenby log save` as it ends: in a window, which
    // stays open over many jobs while `quenby log save` may run beside it. A console's
    // run keeps only its last job's, once, when the run ends.
    bool keepsEachJobsLog = false;
};

// An engine's format looked up in the string table (the format itself when the table
// lacks it) and filled with the engine's arguments.
std::string TranslatedFormat(const platform::Bundle& bundle, const char* format, va_list args);

// Shows a Yes/No alert on the main thread and waits: true for Yes.
bool AskYesNo(const AppServices& services, platform::AlertRequest::Style style, const std::string& title,
              const std::string& message);

} // namespace app
