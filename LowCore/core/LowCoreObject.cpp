/*
 * Takes every model object's memory from the shared small-object pool, giving the size back on
 * release, and sends an object's reports to its document's receiver.
 */
#include "LowCore/core/LowCoreObject.h"

#include "LowCore/core/SmallObjectPool.h"
#include "LowCoreBase/base/Str.h"

#include <cstdarg>

void* CLowCoreObject::operator new(std::size_t size)
{
    return SmallObject::Allocate(size);
}

void CLowCoreObject::operator delete(void* p, std::size_t size) noexcept
{
    SmallObject::Deallocate(p, size);
}

CSWFMessageSink* CSWFObject::GetSink() const
{
    return m_Parent != nullptr ? m_Parent->GetOwnSink() : nullptr;
}

void CSWFObject::Report(int code, int value, int level, const char* format, ...) const
{
    CSWFMessageSink* sink = GetSink();
    if (sink == nullptr)
        return;
    if (format == nullptr) {
        sink->SendCode(this, code, value, level, nullptr);
        return;
    }
    va_list args;
    va_start(args, format);
    const std::string text = Str::FormatV(format, args);
    va_end(args);
    // The text is formatted once here and passed as a %s argument, so a % inside it is not read as
    // a format a second time.
    sink->SendCode(this, code, value, level, "%s", text.c_str());
}
