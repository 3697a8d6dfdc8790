#pragma once

#include "LowCore/core/LowCoreObject.h"
#include "LowCore/core/SWFStream.h"

#include <cstdint>
#include <memory>

// Small pieces that the record classes of every tag family share: flags, field
// writes that refuse values too wide for them, count checks, member copies, and the
// reserved-field, data-left and bit-width helpers of the object core.
namespace Model {

// Flag bytes read from bit fields hold 0 or 1 and count as set only when exactly 1.
inline bool IsSet(std::uint8_t flag) { return flag == 1; }
inline std::uint8_t ReadFlag(CSWFStream* s) { return static_cast<std::uint8_t>(s->GetU(1)); }
inline bool WriteFlag(CSWFStream* s, std::uint8_t flag) { return s->WriteBits(IsSet(flag) ? 1 : 0, 1); }

// The stream read or wrote without running short.
inline bool Clean(const CSWFStream* s) { return s->GetDeficit() >= 0; }

// The setters' rule: `member` becomes a deep copy of `arg` made under `parent` and
// `style`. A null argument, the member itself, or a copy that cannot be made changes
// nothing.
template <class T, class Arg>
void InstallCopy(std::unique_ptr<T>& member, const Arg* arg, CSWFObject* parent, unsigned char style)
{
    if (arg == nullptr || arg == member.get())
        return;
    if (std::unique_ptr<T> copy = arg->template Copy<T>(parent, style))
        member = std::move(copy);
}

// The same for optional members, where null removes the member.
template <class T, class Arg>
void InstallCopyOrRemove(std::unique_ptr<T>& member, const Arg* arg, CSWFObject* parent, unsigned char style)
{
    if (arg == nullptr)
        member.reset();
    else
        InstallCopy(member, arg, parent, style);
}

// A copy of an optional member, or null.
template <class T>
std::unique_ptr<T> CopyOrNull(const std::unique_ptr<T>& member, CSWFObject* parent, unsigned char style)
{
    return member ? member->template Copy<T>(parent, style) : nullptr;
}

// Whether `value` fits an unsigned field of `bits` bits; when not, reports 0x8019
// from `owner`, naming `what`.
bool Fits(const CSWFObject* owner, std::uint64_t value, unsigned bits, const char* what);
// Writes `value` into an unsigned field of `bits` bits; a value that does not fit
// fails the write with 0x8019 from `owner` instead of being cut.
bool WriteUnsigned(const CSWFObject* owner, CSWFStream* s, std::uint64_t value, unsigned bits, const char* what);
// Writes `value` into a signed field of `bits` bits, failing likewise.
bool WriteSigned(const CSWFObject* owner, CSWFStream* s, std::int64_t value, unsigned bits, const char* what);

// Whether `count` records of at least `bytesEach` bytes can still follow in `s`; a
// count from the file that fails this cannot be read and must not be allocated.
bool CountFits(const CSWFStream* s, std::uint64_t count, std::uint64_t bytesEach);

// Moves to byte `position` of the stream, at a byte boundary. A position beyond the
// end leaves the stream short, so the next read fails.
void SeekTo(CSWFStream* s, std::uint64_t position);

} // namespace Model

// Reads a reserved field of `bits` bits into `out`; a value other than `expected` is
// reported (0x8009) but accepted, a field that cannot be read fails.
bool CheckReserved(const CSWFObject* object, CSWFStream* s, unsigned long bits, unsigned long* out,
                   unsigned long expected);
// False (with 0x8002) once the stream has run short.
bool CheckDataLow(const CSWFObject* object, CSWFStream* s);
// The width a bit field needs for `value`: the smallest two's-complement width when
// signed, the position of the highest set bit plus one when unsigned, 0 for 0.
unsigned char GetBitsCount(std::int64_t value, bool isSigned);

