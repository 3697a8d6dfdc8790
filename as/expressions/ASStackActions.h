#pragma once

#include "as/engine/ASAction.h"
#include "as/expressions/ASConstant.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CPushArrayItems;

namespace AS {

// Push: one literal per value, in push order. A script is mostly pushes, so the node
// reads its values from the record it was made from, which outlives the decompilation,
// instead of holding copies.
class ActionPush : public Action {
    AS_NODE_CLASS(ActionPush, Action)
public:
    // Property values of an unknown class throw "Incorrect property class was found.".
    void InitWith(const CAction* record) override;
    // Makes a new constant for every value and parses it.
    void OnParse(Parser& parser) override;

    std::size_t ValueCount() const;
    // Value `index` (below ValueCount); strings hold the movie's bytes, decoded when
    // parsed.
    ConstantValue ValueAt(std::size_t index) const;
    // Leaves out the first `count` values from now on.
    void DropLeading(std::size_t count);

private:
    const CPushArrayItems* m_Record = nullptr;
    // The values shown start here.
    std::uint32_t m_First = 0;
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
