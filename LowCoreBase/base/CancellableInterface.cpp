/*
 * Formats each log call's text once and hands it to Log with its format, then throws
 * stop_exception if the job is cancelled. AskUser formats and asks but never checks for
 * cancellation.
 */
#include "LowCoreBase/base/CancellableInterface.h"

#include "LowCoreBase/base/StopException.h"
#include "LowCoreBase/base/Str.h"

#include <cstdarg>

void CCancellableInterface::StopIfCancelled()
{
    if (IsCancelled())
        throw stop_exception();
}

void CCancellableInterface::SendMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Str::FormatV(format, args);
    va_end(args);
    // Log gets the untranslated format, which is the translation key, together with the finished
    // line.
    Log(Kind::Message, format, text);
    StopIfCancelled();
}

void CCancellableInterface::SendWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Str::FormatV(format, args);
    va_end(args);
    Log(Kind::Warning, format, text);
    StopIfCancelled();
}

int CCancellableInterface::SendError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Str::FormatV(format, args);
    va_end(args);
    Log(Kind::Error, format, text);
    // The cancellation check runs before ContinueAfterError, so that callback is reached only
    // while the job is not cancelled. Its true answer becomes 1, which means go on.
    StopIfCancelled();
    return ContinueAfterError(text) ? 1 : 0;
}

void CCancellableInterface::AskUser(AskUserMessage& answer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Str::FormatV(format, args);
    va_end(args);
    Ask(answer, text);
}

void CCancellableInterface::SendCriticalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Str::FormatV(format, args);
    va_end(args);
    Log(Kind::CriticalError, format, text);
    StopIfCancelled();
}
