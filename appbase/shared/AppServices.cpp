/*
 * Fills engine formats from the bundle's string table and asks Yes/No questions through the alert
 * presenter, running the alert on the main thread while the calling thread waits for the answer.
 */
#include "appbase/shared/AppServices.h"

#include "LowCoreBase/base/Str.h"

namespace app {

std::string TranslatedFormat(const platform::Bundle& bundle, const char* format, va_list args)
{
    // The table only holds translations that take the arguments of their key.
    const std::string translated = bundle.LocalizedString(format);
    // Formatting works on a copy, so the caller's va_list is not consumed and may still be used
    // after this returns.
    va_list copy;
    va_copy(copy, args);
    std::string text = Str::FormatV(translated.c_str(), copy);
    va_end(copy);
    return text;
}

bool AskYesNo(const AppServices& services, platform::AlertRequest::Style style, const std::string& title,
              const std::string& message)
{
    platform::AlertRequest request;
    request.style = style;
    request.title = title;
    request.message = message;
    request.buttons = {services.bundle.LocalizedString("YesButton"), services.bundle.LocalizedString("NoButton")};
    request.yesButton = 0;
    request.noButton = 1;
    int choice = 0;
    platform::AlertPresenter& alerts = services.alerts;
    // Perform is asked to wait (true), so `choice` and `request`, captured by reference, are still
    // alive when the alert runs; any answer other than button 0 counts as No.
    services.main.Perform([&] { choice = alerts.Run(request); }, true);
    return choice == 0;
}

} // namespace app
