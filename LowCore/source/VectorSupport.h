#pragma once

#include "ObjectList.h"
#include "SWFStream.h"

#include <cstdint>
#include <memory>

// Small helpers shared by the shape, style, font and text records.
namespace Vector {

// Flag bytes read from bit fields hold 0 or 1 and count as set only when exactly 1.
inline bool IsSet(std::uint8_t flag) { return flag == 1; }
inline std::uint8_t ReadFlag(CSWFStream* s) { return static_cast<std::uint8_t>(s->GetU(1)); }
inline bool WriteFlag(CSWFStream* s, std::uint8_t flag) { return s->WriteBits(IsSet(flag) ? 1 : 0, 1); }

// The stream read or wrote without running short.
inline bool Clean(const CSWFStream* s) { return s->GetDeficit() >= 0; }

// Replaces `member` with a deep copy of `arg` made under `parent` and `style`. A null
// argument, the member itself, or a copy that cannot be made changes nothing.
template <class T>
void InstallCopy(std::unique_ptr<T>& member, const T* arg, CSWFObject* parent, unsigned char style)
{
    if (arg == nullptr || arg == member.get())
        return;
    if (auto copy = arg->template Copy<T>(parent, style))
        member = std::move(copy);
}

// A copy of an optional member, or null.
template <class T>
std::unique_ptr<T> CopyOrNull(const std::unique_ptr<T>& member, CSWFObject* parent, unsigned char style)
{
    return member ? member->template Copy<T>(parent, style) : nullptr;
}

// Moves to byte `position` of the stream, at a byte boundary. A position beyond the
// end leaves the stream short, so the next read fails.
inline void SeekTo(CSWFStream* s, std::uint64_t position)
{
    s->SetBit(8);
    s->SetPosition(position > CSWFStream::kMaxSize ? CSWFStream::kMaxSize : static_cast<unsigned long>(position));
}

// Whether `value` fits an unsigned field of `bits` bits; when not, reports 0x8019
// from `owner`, naming `what`.
bool Fits(const CSWFObject* owner, std::uint64_t value, unsigned bits, const char* what);

// Writes `value` into an unsigned field of `bits` bits; a value that does not fit
// fails the write with 0x8019 from `owner` instead of being cut.
bool WriteUnsigned(const CSWFObject* owner, CSWFStream* s, std::uint64_t value, unsigned bits, const char* what);

// Writes `value` into a signed field of `bits` bits, failing likewise.
bool WriteSigned(const CSWFObject* owner, CSWFStream* s, std::int64_t value, unsigned bits, const char* what);

// The larger absolute value, in 64 bits (so the most negative 32-bit value is safe).
inline std::int64_t MaxAbs(std::int64_t a, std::int64_t b)
{
    const std::int64_t x = a < 0 ? -a : a;
    const std::int64_t y = b < 0 ? -b : b;
    return x > y ? x : y;
}

// A list read that loses nothing: the list read succeeded, none of its items failed
// and the stream did not run short.
inline bool ListReadClean(const CSWFItems& list, bool result, const CSWFStream* s)
{
    return result && !list.ItemReadFailed() && Clean(s);
}

// Makes a record of the other line style form from `record`, or null when that form
// cannot hold it.
using RecordConverter = SWFItemPtr (*)(const CSWFItem& record, CSWFObject* parent, unsigned char style);

// Replaces every record of `list` whose class is not `wanted` by its conversion,
// where there is one.
void ConvertRecords(CSWFItems& list, int wanted, RecordConverter convert);

// True when every record of `list` is of class `wanted`; otherwise reports 0x8019
// from the list, because such a record would be written in a form its reader does
// not expect.
bool AllRecordsOfClass(const CSWFItems& list, int wanted);

} // namespace Vector
