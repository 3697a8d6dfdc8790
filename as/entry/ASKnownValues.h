#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace AS {

// A value the player computes from literals alone: a number or a boolean pushed, or
// what actions whose result depends only on their operands make of such values.
// Anything else (a string, null, undefined, what a variable, a member, a call or a
// register holds) is one the flow does not know.
struct KnownValue {
    enum class Kind : std::uint8_t { Unknown, Number, Boolean };
    Kind kind = Kind::Unknown;
    // A boolean's is 0 or 1.
    double number = 0;

    static KnownValue Number(double n) { return {Kind::Number, n}; }
    static KnownValue Boolean(bool b) { return {Kind::Boolean, b ? 1.0 : 0.0}; }
    bool Known() const { return kind != Kind::Unknown; }
    // The same value to the player: NaN is NaN, and 0 and -0 differ.
    bool Same(const KnownValue& other) const;
};

// What an action does to the values on the stack.
struct StackEffect {
    enum class Operation : std::uint8_t {
        // Takes `pops` values and leaves `pushes` that the flow does not know.
        Other,
        // How many values it takes or leaves depends on the values themselves (a call,
        // an array made of a counted list): nothing on the stack stays known.
        Clear,
        // Leaves `pushes` values given beside the steps.
        Push,
        Duplicate,
        Swap,
        Not,
        Equals,
        Less,
        LogicalAnd,
        LogicalOr,
        Equals2,
        StrictEquals,
        Less2,
        Greater,
        BitAnd,
        BitOr,
        BitXor,
        ShiftLeft,
        ShiftRight,
        ShiftRightUnsigned,
        Add,
        Add2,
        Subtract,
        Multiply,
    };
    Operation operation = Operation::Other;
    std::uint8_t pops = 0;
    std::uint8_t pushes = 0;
};

// The effect of the action of that code, as the player runs it, for any action but a
// push (whose values its caller gives) and those that end a way (End, Return, Throw);
// a branch, a with block or a wait takes the operands its code says. An action the
// player does not know leaves nothing known.
StackEffect EffectOf(std::uint8_t actionCode);

// The values on top of the stack that the flow knows at one step, the top last; below
// them nothing is known. Deeper than kDepth nothing is kept, and the deepest kept is a
// known one.
class KnownStack {
public:
    static constexpr std::size_t kDepth = 8;

    std::size_t Size() const { return m_Size; }
    const KnownValue& operator[](std::size_t index) const { return m_Values[index]; }
    // The value `depth` below the top, 0 for the top: unknown below the kept ones.
    KnownValue FromTop(std::size_t depth) const;

    void Push(const KnownValue& value);
    KnownValue Pop();
    void Clear() { m_Size = 0; }
    // Runs one action on the stack, a movie of `version`; `pushed` holds a push's values.
    void Apply(const StackEffect& effect, const KnownValue* pushed, int version);
    // What two ways into one step agree on: the values at the same depth that are the
    // same.
    void Meet(const KnownStack& other);
    bool operator==(const KnownStack& other) const;
    std::uint64_t Hash() const;

private:
    void Trim();

    std::array<KnownValue, kDepth> m_Values{};
    std::size_t m_Size = 0;
};

// Whether the player takes an If whose condition is `value`: 1 it branches, 0 it runs
// on, -1 the flow cannot tell.
int Branches(const KnownValue& value);

} // namespace AS
