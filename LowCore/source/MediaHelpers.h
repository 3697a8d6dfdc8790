#pragma once

#include "DumpItems.h"
#include "SWFStream.h"

#include <cstdint>
#include <memory>

// Small pieces shared by the bitmap, sound, button, display-list, filter and control
// tag classes.
namespace media_helpers {

// Reads every byte left in the body into a raw member.
inline bool ReadRest(CDumpItem* dump, CSWFStream* s)
{
    const long rest = s->GetDataRest();
    dump->SetReadingSize(rest > 0 ? static_cast<unsigned long>(rest) : 0);
    return dump->ReadSWF(s);
}

// The stream has not run short.
inline bool Clean(const CSWFStream* s) { return s->GetDeficit() >= 0; }

// A flag byte is written as set only when it holds exactly 1.
inline unsigned long Bit(std::uint8_t flag) { return flag == 1 ? 1u : 0u; }

inline std::uint8_t ReadFlag(CSWFStream* s) { return static_cast<std::uint8_t>(s->GetU(1)); }

// Writes an unsigned bit field (most significant bit first, so not for little-endian
// integers); a value that does not fit fails the write (0x8019 from `owner`) instead
// of being cut.
inline bool WriteField(const CSWFObject* owner, CSWFStream* s, std::uint64_t value, unsigned char bits)
{
    if (bits < 64 && (value >> bits) != 0) {
        owner->Report(kItemWriteFailed, static_cast<int>(bits), 4, "%s", "value too large for its field");
        return false;
    }
    return s->WriteBits(static_cast<unsigned long>(value), bits);
}

// The setters' rule: a deep copy made under the owner's document and style replaces
// the member; null and the member itself change nothing.
template <class T, class Arg>
void Replace(std::unique_ptr<T>& member, const Arg* arg, CSWFObject* parent, unsigned char style)
{
    if (arg == nullptr || arg == member.get())
        return;
    std::unique_ptr<T> copy = arg->template Copy<T>(parent, style);
    if (copy)
        member = std::move(copy);
}

// The same for optional members, where null removes the member.
template <class T, class Arg>
void ReplaceOrRemove(std::unique_ptr<T>& member, const Arg* arg, CSWFObject* parent, unsigned char style)
{
    if (arg == nullptr)
        member.reset();
    else
        Replace(member, arg, parent, style);
}

} // namespace media_helpers
