#pragma once

#include "as/engine/ASAction.h"
#include "as/expressions/ASConstant.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AS {

struct ShortCircuitStart;

// Push: one literal per value, in push order.
class ActionPush : public Action {
    AS_NODE_CLASS(ActionPush, Action)
public:
    ActionPush();
    ActionPush(const ActionPush& other) = default;

    // Property values of an unknown class throw "Incorrect property class was found.".
    void InitWith(const CAction* record, ActionFactory& factory) override;
    // Makes a new constant for every value and parses it.
    void OnParse(Parser& parser) override;

    std::size_t ValueCount() const;
    // Value `index` (below ValueCount); strings hold the movie's bytes, decoded when
    // parsed.
    ConstantValue ValueAt(std::size_t index) const { return Packed(index).Unpacked(); }
    // Leaves out the first `count` values from now on.
    void DropLeading(std::size_t count);
    // Whether a value is a pool index.
    bool HasPoolIndexes() const;
    // Value `index` as kept, without a copy of its text.
    const PackedValue& PackedAt(std::size_t index) const { return Packed(index); }
    // Gives every pool index the text of its entry in `pool` (texts decoded), the pool
    // the way to the push brings, in place of the pool in force when it is parsed.
    void ReadPoolIndexesIn(const std::vector<std::string>& pool, ActionFactory& factory);

private:
    // Nearly every push has one or two values, and scripts push by the million: up to
    // two are kept in the node, the first in the room of the children it never has.
    struct Head {
        [[no_unique_address]] PackedValue first;
        // The number of values kept in the node, or kSpilled.
        std::uint8_t count = 0;
    };
    static constexpr std::uint8_t kSpilled = 0xFF;
    struct Spilled {
        // In the factory's memory; a clone shares them.
        PackedValue* values;
        std::uint32_t count;
    };

    Head& GetHead() { return LeafPayload<Head>(); }
    const Head& GetHead() const { return LeafPayload<Head>(); }
    const PackedValue& Packed(std::size_t index) const;
    PackedValue& Packed(std::size_t index);

    union {
        PackedValue m_Second;
        Spilled m_Spilled;
    };
};
static_assert(sizeof(void*) != 8 || sizeof(ActionPush) == 56, "a push node stays 56 bytes");

// ConstantPool: replaces the pool that pool indexes refer to.
class ActionConstantPool : public Action {
    AS_NODE_CLASS(ActionConstantPool, Action)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    void OnParse(Parser& parser) override;
    bool operator==(const Action& other) const override;

    std::vector<std::string> m_Strings;
};

// PushDuplicate: the compiled form of && and ||, or a plain duplicate.
class ActionPushDuplicate : public Action {
    AS_NODE_CLASS(ActionPushDuplicate, Action)
public:
    void OnParse(Parser& parser) override;

private:
    // Pushes the copy; a value with an effect goes through a new local first, whose
    // declaration it returns (null otherwise).
    static Action* Duplicate(Parser& parser);
};

// Parses b of a short-circuit shape on its own (see ShortCircuitStart): its value when
// it leaves exactly one value above `start.below` and no statement, null otherwise.
// The local counter runs from `start.locals` while it is tried.
Action* TryShortCircuitOperand(Parser& parser, const ShortCircuitStart& start);
// Pushes left || right, or left && right when `negate`.
void PushShortCircuit(Parser& parser, Action* left, Action* right, bool negate);

// StackSwap: exchanges the two top values.
class ActionStackSwap : public Action {
    AS_NODE_CLASS(ActionStackSwap, Action)
public:
    void OnParse(Parser& parser) override;
};

// Pop: a dropped value becomes a statement.
class ActionPop : public Action {
    AS_NODE_CLASS(ActionPop, Action)
public:
    void OnParse(Parser& parser) override;
};

// Whether `node` is a Push of exactly one value with a string (resolved through
// `pool` for pool indexes); the string in `out`.
bool GetStringFromPush1(const Action* node, const std::vector<std::string>& pool, std::string& out);

} // namespace AS
