/*
 * Behaviour shared by the model's objects. It covers class names from the ID table, allocation
 * through the small-object pool, and formatting messages for the sink reached through the parent.
 * It also holds the default copy and stream checks, and carries tag and action headers over on
 * copy. Helpers for readers check reserved bits and short data, and give the smallest bit width of
 * a value.
 */
#include "core/LowCoreObject.h"

#include "core/Describe.h"
#include "core/ObjectFactory.h"
#include "core/SWFStream.h"
#include "core/SmallObjectPool.h"
#include "base/Str.h"

#include <cstdarg>

const char* CLowCoreObject::GetClassName() const
{
    const int id = GetClassID();
    // An ID outside the table falls back to the name in entry 0.
    return (id >= 0 && id < ID_Count) ? ObjectsNames[id] : ObjectsNames[0];
}

void* CLowCoreObject::operator new(std::size_t size)
{
    // The sized delete below returns the same size to the pool that this call asked for.
    return SmallObject::Allocate(size);
}

void CLowCoreObject::operator delete(void* p, std::size_t size) noexcept
{
    SmallObject::Deallocate(p, size);
}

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
    // The code is recorded before OnCode runs, even when no text was given.
    m_LastCode = code;
    OnCode(sender, code, value, level, text);
}

CSWFMessageSink* CSWFObject::GetSink() const
{
    // The sink belongs to the parent, so an object without a parent reports nothing.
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
    // The finished text goes through "%s", so any percent signs in it are not read again as format
    // directives.
    sink->SendCode(this, code, value, level, "%s", text.c_str());
}

void CSWFObject::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // A copy into the object itself does nothing.
    if (out.get() == this)
        return;
    // The base copy is only a fresh instance of the same class ID. The classes built on it then
    // copy their own fields into it.
    out = NewInstance(GetClassID(), parent, style);
    if (!out) {
        if (CSWFMessageSink* sink = GetSink())
            sink->SendText("Error: Can't create instance of class %s", GetClassName());
    }
}

bool CSWFItem::ReadSWF(CSWFStream* s)
{
    // The base read and write succeed only when the stream exists and has not run short.
    return s != nullptr && s->GetDeficit() >= 0;
}

bool CSWFItem::WriteSWF(CSWFStream* s)
{
    return s != nullptr && s->GetDeficit() >= 0;
}

void CTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (out.get() == this)
        return;
    CSWFItem::MakeCopy(parent, style, out);
    // The cast relies on NewInstance having made an instance of this same class, by this object's
    // class ID.
    if (auto* t = static_cast<CTag*>(out.get())) {
        t->m_IsLong = m_IsLong;
        t->m_TagCode = m_TagCode;
        CopyKeeperTo(*t);
    }
}

void CAction::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (out.get() == this)
        return;
    CSWFItem::MakeCopy(parent, style, out);
    if (auto* a = static_cast<CAction*>(out.get())) {
        a->m_ActionCode = m_ActionCode;
        CopyKeeperTo(*a);
    }
}

void CTag::Describe(CObjectDescriber& d) const
{
    d.Field("code", static_cast<std::int64_t>(m_TagCode));
    if (m_IsLong)
        d.Field("long header", true);
    if (const std::string* body = GetOriginalBody())
        d.Bytes("kept original body", reinterpret_cast<const std::uint8_t*>(body->data()), body->size());
}

void CAction::Describe(CObjectDescriber& d) const
{
    d.Field("code", static_cast<std::int64_t>(m_ActionCode));
    if (const std::string* body = GetOriginalBody())
        d.Bytes("kept original body", reinterpret_cast<const std::uint8_t*>(body->data()), body->size());
}

bool CheckReserved(const CSWFObject* object, CSWFStream* s, unsigned long bits, unsigned long* out,
                   unsigned long expected)
{
    unsigned long v = 0;
    // A width over 32, or a failed read, is reported as kBadValue at level 5 and fails.
    if (bits > 32 || !s->ReadBits(&v, static_cast<unsigned char>(bits))) {
        if (object)
            object->Report(kBadValue, 0, 5);
        return false;
    }
    if (out)
        *out = v;
    // A reserved value other than `expected` is reported at level 3, but it is still accepted and
    // stored.
    if (v != expected && object)
        object->Report(kReserved, static_cast<int>(v), 3);
    return true;
}

bool CheckDataLow(const CSWFObject* object, CSWFStream* s)
{
    // A negative rest means a read went past the end of the data.
    if (s->GetDataRest() >= 0)
        return true;
    if (object)
        object->Report(kNoData, 0, 4);
    return false;
}

unsigned char GetBitsCount(std::int64_t value, bool isSigned)
{
    // Zero needs no bits, signed or unsigned.
    if (value == 0)
        return 0;
    const auto u = static_cast<std::uint64_t>(value);
    if (!isSigned) {
        // A negative value is taken as its 32-bit pattern when it fits one.
        const std::uint64_t bits = (value < 0 && value >= INT32_MIN) ? (u & 0xFFFFFFFFu) : u;
        return static_cast<unsigned char>(64 - __builtin_clzll(bits));
    }
    // Smallest two's-complement width: the bits below the sign plus the sign.
    const std::uint64_t magnitude = value < 0 ? ~u : u;
    return static_cast<unsigned char>((magnitude == 0 ? 0 : 64 - __builtin_clzll(magnitude)) + 1);
}
