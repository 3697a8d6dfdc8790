/*
 * Formats printf-style arguments into one string and hands it to the receiver's OnText or OnCode
 * hook; SendCode also records the code in m_LastCode before OnCode runs.
 */
#include "LowCore/core/Diagnostics.h"

#include "LowCoreBase/base/Str.h"

#include <cstdarg>

void CSWFMessageSink::SendText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Str::FormatV(format, args);
    va_end(args);
    OnText(text);
}

void CSWFMessageSink::SendCode(const CLowCoreObject* sender, int code, int value, int level, const char* format, ...)
{
    std::string text;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        text = Str::FormatV(format, args);
        va_end(args);
    }
    m_LastCode = code;
    OnCode(sender, code, value, level, text);
}
