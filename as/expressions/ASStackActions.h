#pragma once

#include "as/engine/ASAction.h"
#include "as/expressions/ASConstant.h"

#include <memory_resource>
#include <string>
#include <vector>

namespace AS {

// Push: one literal per value, in push order.
class ActionPush : public Action {
    AS_NODE_CLASS(ActionPush, Action)
public:
    // The values live in `memory`, the decompilation's own.
    explicit ActionPush(std::pmr::memory_resource* memory) : m_Values(memory) {}
    ActionPush(const ActionPush& other, std::pmr::memory_resource* memory)
        : Action(other), m_Values(other.m_Values, memory)
    {
    }

    // Property values of an unknown class throw "Incorrect property class was found.".
    void InitWith(const CAction* record) override;
    // Makes a new constant for every value and parses it.
    void OnParse(Parser& parser) override;

    // Strings hold the movie's bytes; they are decoded when parsed.
    std::pmr::vector<ConstantValue> m_Values;
};

// ConstantPool: replaces the pool that pool indexes refer to.
class ActionConstantPool : public Action {
    AS_NODE_CLASS(ActionConstantPool, Action)
public:
    void InitWith(const CAction* record) override;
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
