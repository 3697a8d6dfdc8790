/*
 * Writes bit fields only after checking the value fits, guards counts and seeks against the data
 * left, checks reserved fields and data left, and computes field widths for the record classes.
 * Each write helper tests the value's width before calling the stream, so a value too wide is
 * reported and refused rather than cut. WriteSigned uses GetBitsCount for that test and masks the
 * value to its field only once it passes.
 */
#include "LowCore/core/ModelSupport.h"

namespace Model {

bool Fits(const CSWFObject* owner, std::uint64_t value, unsigned bits, const char* what)
{
    // Widths above 32 always fail, which also keeps the shift below 64. With value 5 and 3 bits, 5
    // >> 3 is 0 and it fits; 8 >> 3 is 1 and it does not.
    if (bits <= 32 && (value >> bits) == 0)
        return true;
    owner->Report(kItemWriteFailed, static_cast<int>(bits), 4, "%s too wide for its %u-bit field", what, bits);
    return false;
}

bool WriteUnsigned(const CSWFObject* owner, CSWFStream* s, std::uint64_t value, unsigned bits, const char* what)
{
    // Short-circuits, so nothing reaches the stream when the value does not fit.
    return Fits(owner, value, bits, what)
        && s->WriteBits(static_cast<unsigned long>(value), static_cast<unsigned char>(bits));
}

bool WriteSigned(const CSWFObject* owner, CSWFStream* s, std::int64_t value, unsigned bits, const char* what)
{
    // A zero-width field holds only 0; otherwise the two's-complement width must not exceed the
    // field. For example, -4 needs 3 bits (100), while +4 needs 4 and fails a 3-bit field.
    const bool fits = bits <= 32 && (bits == 0 ? value == 0 : GetBitsCount(value, true) <= bits);
    if (!fits) {
        owner->Report(kItemWriteFailed, static_cast<int>(bits), 4, "%s too wide for its %u-bit field", what, bits);
        return false;
    }
    // A zero-width field has nothing to write.
    if (bits == 0)
        return true;
    // The mask keeps the low `bits` bits, turning a negative value into its field pattern: -4 in 3
    // bits becomes 0b100. `bits` is at most 32 here, so the shift is defined.
    const std::uint64_t mask = (1ull << bits) - 1;
    return s->WriteBits(static_cast<unsigned long>(static_cast<std::uint64_t>(value) & mask),
                        static_cast<unsigned char>(bits));
}

bool CountFits(const CSWFStream* s, std::uint64_t count, std::uint64_t bytesEach)
{
    const long rest = s->GetDataRest();
    // Dividing the rest, rather than multiplying the count, cannot overflow. A stream already
    // short (negative rest) never fits, and zero-byte records always do. With 10 bytes left and 4
    // per record, at most 2 fit.
    return rest >= 0 && (bytesEach == 0 || count <= static_cast<std::uint64_t>(rest) / bytesEach);
}

void SeekTo(CSWFStream* s, std::uint64_t position)
{
    s->SetBit(8);
    // Clamping to kMaxSize keeps the cast from wrapping a huge position into a small one.
    s->SetPosition(position > CSWFStream::kMaxSize ? CSWFStream::kMaxSize : static_cast<unsigned long>(position));
}

} // namespace Model

bool CheckReserved(const CSWFObject* object, CSWFStream* s, unsigned long bits, unsigned long* out,
                   unsigned long expected)
{
    unsigned long v = 0;
    // Widths above 32 are refused before any read, since ReadBits takes its width as an unsigned
    // char; a failed read also fails the check.
    if (bits > 32 || !s->ReadBits(&v, static_cast<unsigned char>(bits))) {
        if (object)
            object->Report(kBadValue, 0, 5);
        return false;
    }
    if (out)
        *out = v;
    // A mismatch is only reported; the value is still stored in `out` and the call succeeds.
    if (v != expected && object)
        object->Report(kReserved, static_cast<int>(v), 3);
    return true;
}

bool CheckDataLow(const CSWFObject* object, CSWFStream* s)
{
    // A negative data rest is how the stream shows it has read past its end.
    if (s->GetDataRest() >= 0)
        return true;
    if (object)
        object->Report(kNoData, 0, 4);
    return false;
}

unsigned char GetBitsCount(std::int64_t value, bool isSigned)
{
    // Zero needs no bits in either mode.
    if (value == 0)
        return 0;
    const auto u = static_cast<std::uint64_t>(value);
    if (!isSigned) {
        // A negative value is taken as its 32-bit pattern when it fits one.
        const std::uint64_t bits = (value < 0 && value >= INT32_MIN) ? (u & 0xFFFFFFFFu) : u;
        // For 5 this is 64 - 61 = 3; for -1 it is the 32-bit pattern 0xFFFFFFFF, giving 32.
        return static_cast<unsigned char>(64 - __builtin_clzll(bits));
    }
    // Smallest two's-complement width: the bits below the sign plus the sign.
    const std::uint64_t magnitude = value < 0 ? ~u : u;
    // For -1, ~u is 0, giving 0 + 1 = 1 bit; for 3 it is 2 + 1 = 3 bits; for -4, ~u is 3, also 3
    // bits.
    return static_cast<unsigned char>((magnitude == 0 ? 0 : 64 - __builtin_clzll(magnitude)) + 1);
}
