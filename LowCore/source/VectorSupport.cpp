/*
 * Bit-field writers that check the value's range, plus checks and conversions on record lists, for
 * the vector records. Each writer reports kItemWriteFailed from the owner and returns false, where
 * a plain write would cut off the value's high bits.
 */
#include "VectorSupport.h"

namespace Vector {

bool Fits(const CSWFObject* owner, std::uint64_t value, unsigned bits, const char* what)
{
    // Widths over 32 always fail. For example, 5 fits 3 bits (5 >> 3 is 0) but not 2.
    if (bits <= 32 && (value >> bits) == 0)
        return true;
    owner->Report(kItemWriteFailed, static_cast<int>(bits), 4, "%s too wide for its %u-bit field", what, bits);
    return false;
}

bool WriteUnsigned(const CSWFObject* owner, CSWFStream* s, std::uint64_t value, unsigned bits, const char* what)
{
    return Fits(owner, value, bits, what)
        && s->WriteBits(static_cast<unsigned long>(value), static_cast<unsigned char>(bits));
}

bool WriteSigned(const CSWFObject* owner, CSWFStream* s, std::int64_t value, unsigned bits, const char* what)
{
    // A width of 0 holds only 0. For example, -4 needs 3 bits (100 in two's complement), so it
    // fits 3 bits but not 2.
    const bool fits = bits <= 32 && (bits == 0 ? value == 0 : GetBitsCount(value, true) <= bits);
    if (!fits) {
        owner->Report(kItemWriteFailed, static_cast<int>(bits), 4, "%s too wide for its %u-bit field", what, bits);
        return false;
    }
    if (bits == 0)
        return true;
    // Only the low `bits` bits of the two's-complement pattern are kept: -4 in 3 bits is written
    // as 0b100.
    const std::uint64_t mask = (1ull << bits) - 1;
    return s->WriteBits(static_cast<unsigned long>(static_cast<std::uint64_t>(value) & mask),
                        static_cast<unsigned char>(bits));
}

void ConvertRecords(CSWFItems& list, int wanted, RecordConverter convert)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        const CSWFItem* record = list.GetItem(i);
        if (record == nullptr || record->GetClassID() == wanted)
            continue;
        // The conversion takes the place of the record at the same index. A null conversion leaves
        // the original record where it was.
        if (SWFItemPtr converted = convert(*record, list.GetParent(), list.GetItemStyle()))
            list.m_Items->SetItem(i, converted.release());
    }
}

bool AllRecordsOfClass(const CSWFItems& list, int wanted)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        const CSWFItem* record = list.GetItem(i);
        // Null entries are skipped. The check stops at the first record of the wrong class and
        // reports its index.
        if (record != nullptr && record->GetClassID() != wanted) {
            list.Report(kItemWriteFailed, i, 4, "%s record in a list of %s records", record->GetClassName(),
                        ObjectsNames[wanted]);
            return false;
        }
    }
    return true;
}

} // namespace Vector
