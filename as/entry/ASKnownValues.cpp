/*
 * Tracks which operand-stack values of an action list are known constants. EffectOf maps an action
 * code to how many values it pops and pushes and to the operation it applies. KnownStack::Apply
 * plays that effect on a bounded stack, folding comparisons, logic, bitwise and arithmetic on
 * known values by the SWF version's rules, and forgetting anything it does not model. Meet merges
 * the stacks of two paths, operator== and Hash compare and key them, and Branches reads whether a
 * condition is known.
 */
#include "as/entry/ASKnownValues.h"

#include "LowCore/actions/ActionTable.h"

#include <bit>
#include <cmath>
#include <optional>

namespace AS {

namespace {

using Operation = StackEffect::Operation;

std::uint64_t Bits(double n)
{
    // Every NaN maps to one fixed pattern, so NaNs from different operations count as the same
    // value.
    return std::isnan(n) ? 0x7FF8000000000000ull : std::bit_cast<std::uint64_t>(n);
}

std::optional<double> NumberOf(const KnownValue& v)
{
    if (!v.Known())
        return std::nullopt;
    return v.number;
}

// NaN is false to ECMAScript; whether every player of every version agrees is not
// known here, so it decides nothing.
std::optional<bool> ToBoolean(const KnownValue& v)
{
    if (!v.Known() || std::isnan(v.number))
        return std::nullopt;
    return v.number != 0;
}

// The 32-bit integer a bitwise operator works on, for whole numbers that are one
// already: what the player makes of others (fractions, NaN, numbers past 32 bits) is
// not modelled.
std::optional<std::int32_t> ToInt32(const KnownValue& v)
{
    const std::optional<double> n = NumberOf(v);
    // The negated range test also rejects NaN, since every comparison with it is false. Examples:
    // 3.0 gives 3, -2147483648 gives itself, and 2.5, 2147483648 and NaN give nothing.
    if (!n || !(*n >= -2147483648.0 && *n < 2147483648.0) || std::trunc(*n) != *n)
        return std::nullopt;
    return static_cast<std::int32_t>(*n);
}

// A truth value as the version's actions leave it: a boolean from version 5 on, 1 or 0
// before.
KnownValue Truth(std::optional<bool> b, int version)
{
    if (!b)
        return {};
    // Example: true is Boolean(true) at version 6 and Number(1) at version 4; unknown stays
    // unknown.
    return version >= 5 ? KnownValue::Boolean(*b) : KnownValue::Number(*b ? 1 : 0);
}

// Compares numbers; NaN on either side decides nothing.
template <class Compare>
std::optional<bool> Compared(const KnownValue& b, const KnownValue& a, Compare compare)
{
    const std::optional<double> x = NumberOf(b);
    const std::optional<double> y = NumberOf(a);
    if (!x || !y || std::isnan(*x) || std::isnan(*y))
        return std::nullopt;
    // Example: push 1 then 2 and apply Less: x is 1, y is 2, and 1 < 2 is true.
    return compare(*x, *y);
}

template <class Combine>
KnownValue Arithmetic(const KnownValue& b, const KnownValue& a, Combine combine)
{
    const std::optional<double> x = NumberOf(b);
    const std::optional<double> y = NumberOf(a);
    // NaN is not rejected here: it flows through the sum, difference or product as a known NaN.
    if (!x || !y)
        return {};
    return KnownValue::Number(combine(*x, *y));
}

template <class Combine>
KnownValue Bitwise(const KnownValue& b, const KnownValue& a, Combine combine)
{
    const std::optional<std::int32_t> x = ToInt32(b);
    const std::optional<std::int32_t> y = ToInt32(a);
    if (!x || !y)
        return {};
    return KnownValue::Number(combine(*x, *y));
}

// `b` the value pushed first, `a` the one on top.
KnownValue Binary(Operation operation, const KnownValue& b, const KnownValue& a, int version)
{
    // Actions of version 5 on: a movie of an older version runs them as it does not
    // tell here.
    const bool newer = operation != Operation::Equals && operation != Operation::Less &&
                       operation != Operation::LogicalAnd && operation != Operation::LogicalOr &&
                       operation != Operation::Add && operation != Operation::Subtract &&
                       operation != Operation::Multiply;
    // Example: Add2 at version 4 gives unknown, while Add at version 4 is folded.
    if (newer && version < 5)
        return {};
    switch (operation) {
    case Operation::Equals:
    case Operation::Equals2:
        // Only the numbers are compared; the kinds of the two values are not looked at.
        return Truth(Compared(b, a, [](double x, double y) { return x == y; }), version);
    case Operation::StrictEquals:
        if (!a.Known() || !b.Known())
            return {};
        // A kind mismatch answers false as a boolean at every version, bypassing Truth.
        if (a.kind != b.kind)
            return KnownValue::Boolean(false);
        return Truth(Compared(b, a, [](double x, double y) { return x == y; }), version);
    case Operation::Less:
    case Operation::Less2:
        return Truth(Compared(b, a, [](double x, double y) { return x < y; }), version);
    case Operation::Greater:
        return Truth(Compared(b, a, [](double x, double y) { return x > y; }), version);
    case Operation::LogicalAnd:
    case Operation::LogicalOr: {
        // Both sides must be known truth values: NaN or unknown on either side leaves the result
        // unknown, even where one side alone would settle it.
        const std::optional<bool> x = ToBoolean(b);
        const std::optional<bool> y = ToBoolean(a);
        if (!x || !y)
            return {};
        return Truth(operation == Operation::LogicalAnd ? *x && *y : *x || *y, version);
    }
    case Operation::BitAnd:
        return Bitwise(b, a, [](std::int32_t x, std::int32_t y) { return x & y; });
    case Operation::BitOr:
        return Bitwise(b, a, [](std::int32_t x, std::int32_t y) { return x | y; });
    case Operation::BitXor:
        return Bitwise(b, a, [](std::int32_t x, std::int32_t y) { return x ^ y; });
    case Operation::ShiftLeft:
        // The shift runs on the unsigned bits and reads back as signed, so 1 << 31 gives
        // -2147483648. The count keeps its low five bits, so a count of 33 shifts by 1.
        return Bitwise(b, a, [](std::int32_t x, std::int32_t y) {
            return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << (y & 31)));
        });
    case Operation::ShiftRight:
        // The arithmetic shift keeps the sign: -8 >> 1 gives -4.
        return Bitwise(b, a, [](std::int32_t x, std::int32_t y) { return static_cast<double>(x >> (y & 31)); });
    case Operation::ShiftRightUnsigned:
        // Reinterpreting as unsigned first makes -1 >>> 0 give 4294967295.
        return Bitwise(b, a, [](std::int32_t x, std::int32_t y) {
            return static_cast<double>(static_cast<std::uint32_t>(x) >> (y & 31));
        });
    case Operation::Add:
    case Operation::Add2:
        return Arithmetic(b, a, [](double x, double y) { return x + y; });
    case Operation::Subtract:
        return Arithmetic(b, a, [](double x, double y) { return x - y; });
    case Operation::Multiply:
        return Arithmetic(b, a, [](double x, double y) { return x * y; });
    default:
        return {};
    }
}

} // namespace

bool KnownValue::Same(const KnownValue& other) const
{
    // The comparison is on bits, so 0 and -0 differ and NaN matches NaN, unlike ==.
    return kind == other.kind && Bits(number) == Bits(other.number);
}

StackEffect EffectOf(std::uint8_t actionCode)
{
    using namespace SwfAction;
    // With Operation::Other only the counts matter, and the values pushed are unknown.
    const auto other = [](std::uint8_t pops, std::uint8_t pushes) {
        return StackEffect{Operation::Other, pops, pushes};
    };
    const auto binary = [](Operation operation) { return StackEffect{operation, 2, 1}; };
    switch (actionCode) {
    case NextFrame:
    case PrevFrame:
    case Play:
    case Stop:
    case ToggleQuality:
    case StopSounds:
    case EndDrag:
    case GotoFrame:
    case GetURL:
    case StoreRegister:
    case ConstantPool:
    case WaitForFrame:
    case SetTarget:
    case GoToLabel:
    case DefineFunction:
    case DefineFunction2:
    case Try:
    case Jump:
    case End:
    case Return:
    case Throw:
        return other(0, 0);
    case Pop:
    case SetTarget2:
    case RemoveSprite:
    case Trace:
    case DefineLocal2:
    case WaitForFrame2:
    case With:
    case If:
    case Call:
    case GotoFrame2:
        return other(1, 0);
    case SetVariable:
    case DefineLocal:
    case Extends:
    case GetURL2:
        return other(2, 0);
    case SetProperty:
    case CloneSprite:
    case SetMember:
        return other(3, 0);
    case GetTime:
        return other(0, 1);
    case StringLength:
    case ToInteger:
    case GetVariable:
    case RandomNumber:
    case MBStringLength:
    case CharToAscii:
    case AsciiToChar:
    case MBCharToAscii:
    case MBAsciiToChar:
    case Delete2:
    case TypeOf:
    case TargetPath:
    case ToNumber:
    case ToString:
    case Increment:
    case Decrement:
        return other(1, 1);
    case Divide:
    case StringEquals:
    case StringAdd:
    case GetProperty:
    case StringLess:
    case CastOp:
    case Delete:
    case Modulo:
    case GetMember:
    case InstanceOf:
    case StringGreater:
        return other(2, 1);
    case StringExtract:
    case MBStringExtract:
        return other(3, 1);
    case Not:
        // Not, Duplicate and Swap carry their own operation because Apply keeps known values
        // through them.
        return {Operation::Not, 1, 1};
    case PushDuplicate:
        return {Operation::Duplicate, 1, 2};
    case StackSwap:
        return {Operation::Swap, 2, 2};
    case Add:
        return binary(Operation::Add);
    case Subtract:
        return binary(Operation::Subtract);
    case Multiply:
        return binary(Operation::Multiply);
    case Equals:
        return binary(Operation::Equals);
    case Less:
        return binary(Operation::Less);
    case And:
        return binary(Operation::LogicalAnd);
    case Or:
        return binary(Operation::LogicalOr);
    case Add2:
        return binary(Operation::Add2);
    case Less2:
        return binary(Operation::Less2);
    case Equals2:
        return binary(Operation::Equals2);
    case BitAnd:
        return binary(Operation::BitAnd);
    case BitOr:
        return binary(Operation::BitOr);
    case BitXor:
        return binary(Operation::BitXor);
    case BitLShift:
        return binary(Operation::ShiftLeft);
    case BitRShift:
        return binary(Operation::ShiftRight);
    case BitURShift:
        return binary(Operation::ShiftRightUnsigned);
    case StrictEquals:
        return binary(Operation::StrictEquals);
    case Greater:
        return binary(Operation::Greater);
    default:
        // Calls, made objects and arrays, enumerations, drags with or without bounds,
        // and actions the player may know that are not listed here.
        return {Operation::Clear, 0, 0};
    }
}

// Depth 0 is the top; reaching below the stored values gives unknown.
KnownValue KnownStack::FromTop(std::size_t depth) const
{
    return depth < m_Size ? m_Values[m_Size - 1 - depth] : KnownValue{};
}

void KnownStack::Trim()
{
    // Unknown values at the bottom are dropped. Reading past the stored values gives unknown
    // anyway, so no read changes, and equal contents get one form for == and Hash. Example: [?, ?,
    // 3] becomes [3].
    std::size_t unknown = 0;
    while (unknown < m_Size && !m_Values[unknown].Known())
        ++unknown;
    if (unknown == 0)
        return;
    for (std::size_t k = unknown; k < m_Size; ++k)
        m_Values[k - unknown] = m_Values[k];
    m_Size -= unknown;
}

void KnownStack::Push(const KnownValue& value)
{
    // At kDepth the bottom value is dropped to make room, so it reads as unknown from then on.
    if (m_Size == kDepth) {
        for (std::size_t k = 1; k < kDepth; ++k)
            m_Values[k - 1] = m_Values[k];
        --m_Size;
    }
    m_Values[m_Size++] = value;
    Trim();
}

KnownValue KnownStack::Pop()
{
    // An empty stack pops unknown, matching reads below the bottom.
    if (m_Size == 0)
        return {};
    const KnownValue top = m_Values[--m_Size];
    Trim();
    return top;
}

void KnownStack::Apply(const StackEffect& effect, const KnownValue* pushed, int version)
{
    switch (effect.operation) {
    case Operation::Clear:
        Clear();
        return;
    case Operation::Push:
        for (std::size_t k = 0; k < effect.pushes; ++k)
            Push(pushed[k]);
        return;
    case Operation::Duplicate: {
        // Duplicating on an empty stack pushes unknown, which Trim then removes.
        const KnownValue top = FromTop(0);
        Push(top);
        return;
    }
    case Operation::Swap: {
        // a is the top; pushing it first leaves b on top.
        const KnownValue a = Pop();
        const KnownValue b = Pop();
        Push(a);
        Push(b);
        return;
    }
    case Operation::Not: {
        const KnownValue a = Pop();
        const std::optional<bool> b = ToBoolean(a);
        Push(Truth(b ? std::optional<bool>(!*b) : std::nullopt, version));
        return;
    }
    case Operation::Other:
        // On an empty stack the pops and unknown pushes would change nothing, so the action is
        // skipped.
        if (m_Size == 0)
            return;
        for (std::size_t k = 0; k < effect.pops; ++k)
            Pop();
        // Unknown pushes keep the values below at their depths. Example: [5, 7] under a one-pop,
        // one-push action becomes [5, ?], so 5 is still known one below the top. The size check
        // stops pushing unknowns that Trim would only drop.
        for (std::size_t k = 0; k < effect.pushes && m_Size > 0; ++k)
            Push({});
        return;
    default: {
        // Every binary operation: a is the top and b the value under it, passed in pushed order.
        const KnownValue a = Pop();
        const KnownValue b = Pop();
        Push(Binary(effect.operation, b, a, version));
        return;
    }
    }
}

void KnownStack::Meet(const KnownStack& other)
{
    // Stacks are aligned at their tops; only the n top slots of each can agree.
    const std::size_t n = std::min(m_Size, other.m_Size);
    for (std::size_t k = 0; k < n; ++k) {
        // Example: [1, 2, 3] met with [9, 3] gives n = 2. The 2 against 9 becomes unknown and the
        // 3 matches, giving [?, 3], which Trim turns into [3].
        KnownValue& mine = m_Values[m_Size - n + k];
        if (!mine.Same(other.m_Values[other.m_Size - n + k]))
            mine = {};
    }
    // Moves the kept slots down to index 0, so that the stack holds exactly n values.
    for (std::size_t k = 0; k < n; ++k)
        m_Values[k] = m_Values[m_Size - n + k];
    m_Size = n;
    Trim();
}

bool KnownStack::operator==(const KnownStack& other) const
{
    if (m_Size != other.m_Size)
        return false;
    // Compared by Same, so NaNs match and 0 and -0 do not.
    for (std::size_t k = 0; k < m_Size; ++k) {
        if (!m_Values[k].Same(other.m_Values[k]))
            return false;
    }
    return true;
}

std::uint64_t KnownStack::Hash() const
{
    // Mixes the size and then the bits and kind of each value in order. It reads Bits and kind
    // just as Same does, so stacks equal under == hash alike.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ m_Size;
    for (std::size_t k = 0; k < m_Size; ++k) {
        h ^= Bits(m_Values[k].number) + static_cast<std::uint64_t>(m_Values[k].kind) + (h << 6) + (h >> 2);
        h *= 0x100000001B3ull;
    }
    return h;
}

int Branches(const KnownValue& value)
{
    const std::optional<bool> b = ToBoolean(value);
    // 1 for known true, 0 for known false, -1 when the value is unknown or NaN.
    return b ? (*b ? 1 : 0) : -1;
}

} // namespace AS
