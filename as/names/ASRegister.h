#pragma once

#include "as/engine/ASAction.h"

#include <cstdint>
#include <string>

namespace AS {

class ActionFactory;
class Context;
class RegisterPool;

// A SWF register as the parser sees it: reading pushes the expression it stands for,
// storing consumes the stack top. Register nodes live in the parser's pool, never in
// a source list.
class Register : public Action {
    AS_NODE_CLASS(Register, Action)
public:
    // Pushes the expression that reading the register stands for.
    virtual void OnPush(Parser& parser) = 0;
    // Takes the stack top as the value stored and pushes what the store leaves.
    virtual void OnAssign(Parser& parser) = 0;
    void OnParse(Parser&) override {}
    bool operator==(const Action& other) const override;

    std::uint16_t m_Number = 0;
};

// Register 0, the compilers' temporary: a store read back at once folds away.
// Puts back the assignment of every store into register 0 that folded into its first
// read but was read again, in place of the value it folded to, in the tree of the
// code that owns `pool`.
void RestoreUnfoldedStores(Action* root, RegisterPool& pool);

class Register0 : public Register {
    AS_NODE_CLASS(Register0, Register)
public:
    void OnPush(Parser& parser) override;
    void OnAssign(Parser& parser) override;
    void OnWrite(StringStream& out) const override;
    bool operator==(const Action& other) const override;
};

// Any other register: written "__reg" and its number, declared on its first store,
// or bound to the built-in name it holds (child 0) when binding is on.
class RegisterX : public Register {
    AS_NODE_CLASS(RegisterX, Register)
public:
    RegisterX() { AddSlots(1); }
    void OnPush(Parser& parser) override;
    void OnAssign(Parser& parser) override;
    void OnWrite(StringStream& out) const override;

    // Binding is on and `value` is the evaluation of one of the built-in names.
    static bool CanBind(const Context& context, const Action* value);
    // Recognises the store of an increment of this register itself.
    bool HandleCrement(Parser& parser, Action* value);
    // Recognises the old value kept below the increment: a postfix increment.
    bool HandlePostcrement(Parser& parser, bool increment);
    // A register of the code around a function, read before the function stores
    // into it: it exists already and is never declared.
    static RegisterX* MakeOuter(Parser& parser, std::uint8_t number);
};

// A register that a function definition names (child 0: the name constant); it
// reads and writes as that name.
class NamedRegister : public Register {
    AS_NODE_CLASS(NamedRegister, Register)
public:
    NamedRegister() { AddSlots(1); }
    static NamedRegister* FromArgName(ActionFactory& factory, const std::string& name);
    void OnPush(Parser& parser) override;
    void OnAssign(Parser& parser) override;
    void OnWrite(StringStream& out) const override;
};

// StoreRegister: copies the stack top into a register.
class ActionStoreRegister : public Action {
    AS_NODE_CLASS(ActionStoreRegister, Action)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    void OnParse(Parser& parser) override;
    bool operator==(const Action& other) const override;
    // Makes the register node of a first store; a register that is not bound is
    // declared with "var".
    Register* CreateRegister(Parser& parser);

    std::uint8_t m_Register = 0;
};

// Binds register `reg` of `pool` to an argument name.
Action* BindRegister(ActionFactory& factory, RegisterPool& pool, std::uint8_t reg, const std::string& name);

} // namespace AS
