/*
 * Checks a value against its field width before writing; a value that does not fit is reported as
 * kItemWriteFailed on its owner and fails the write. It also bounds element counts by the stream's
 * remaining data and finds a document's version from its direct child. It can move the stream with
 * clamping and read a stream's remainder into a dump.
 */
#include "movie/ModelSupport.h"

#include "movie/DumpItems.h"
#include "movie/SWF.h"

namespace Model {

bool Fits(const CSWFObject* owner, std::uint64_t value, unsigned bits, const char* what)
{
    // A field wider than 32 bits always fails. In 3 bits, 5 fits (5 >> 3 is 0) but 8 does not, and
    // a 0-bit field takes only 0.
    if (bits <= 32 && (value >> bits) == 0)
        return true;
    owner->Report(kItemWriteFailed, static_cast<int>(bits), 4, "%s too wide for its %u-bit field", what, bits);
    return false;
}

bool WriteUnsigned(const CSWFObject* owner, CSWFStream* s, std::uint64_t value, unsigned bits, const char* what)
{
    // Nothing is written when the value does not fit.
    return Fits(owner, value, bits, what)
        && s->WriteBits(static_cast<unsigned long>(value), static_cast<unsigned char>(bits));
}

bool WriteSigned(const CSWFObject* owner, CSWFStream* s, std::int64_t value, unsigned bits, const char* what)
{
    const bool fits = bits <= 32 && (bits == 0 ? value == 0 : GetBitsCount(value, true) <= bits);
    if (!fits) {
        owner->Report(kItemWriteFailed, static_cast<int>(bits), 4, "%s too wide for its %u-bit field", what, bits);
        return false;
    }
    if (bits == 0)
        return true;
    // The mask keeps the two's-complement low bits, so -3 in 4 bits is written as 0xD.
    const std::uint64_t mask = (1ull << bits) - 1;
    return s->WriteBits(static_cast<unsigned long>(static_cast<std::uint64_t>(value) & mask),
                        static_cast<unsigned char>(bits));
}

bool CountFits(const CSWFStream* s, std::uint64_t count, std::uint64_t bytesEach)
{
    const long rest = s->GetDataRest();
    // Division avoids overflowing count times bytesEach. With 10 bytes left and 3 bytes each, 3
    // items fit and 4 do not. A negative rest always fails.
    return rest >= 0 && (bytesEach == 0 || count <= static_cast<std::uint64_t>(rest) / bytesEach);
}

int SWFVersionOf(const CSWFObject* object)
{
    const CSWFObject* document = object ? object->GetParent() : nullptr;
    if (document == nullptr || document->GetClassID() != ID_CSWF)
        return -1;
    return static_cast<const CSWF*>(document)->m_Header->m_Version;
}

void SeekTo(CSWFStream* s, std::uint64_t position)
{
    s->SetBit(8);
    // Positions beyond kMaxSize are clamped before being narrowed to unsigned long.
    s->SetPosition(position > CSWFStream::kMaxSize ? CSWFStream::kMaxSize : static_cast<unsigned long>(position));
}

bool ReadRest(CDumpItem* dump, CSWFStream* s)
{
    const long rest = s->GetDataRest();
    dump->SetReadingSize(rest > 0 ? static_cast<unsigned long>(rest) : 0);
    return dump->ReadSWF(s);
}

} // namespace Model
