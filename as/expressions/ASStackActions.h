#pragma once

#include "as/engine/ASAction.h"
#include "as/expressions/ASConstant.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AS {

// Push: one literal per value, in push order.
class ActionPush : public Action {
    AS_NODE_CLASS(ActionPush, Action)
public:
    // Property values of an unknown class throw "Incorrect property class was found.".
    void InitWith(const CAction* record, ActionFactory& factory) override;
    // Makes a new constant for every value and parses it.
    void OnParse(Parser& parser) override;

    std::size_t ValueCount() const { return m_Count; }
    // Value `index` (below ValueCount); strings hold the movie's bytes, decoded when
    // parsed.
    ConstantValue ValueAt(std::size_t index) const;
    // Leaves out the first `count` values from now on.
    void DropLeading(std::size_t count);

private:
    // In the factory's memory; a clone shares them.
    const PackedValue* m_Values = nullptr;
    std::uint32_t m_Count = 0;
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
    static bool ParseShortCircuit(Parser& parser);
};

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
