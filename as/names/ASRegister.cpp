/*
 * Gives registers their source form during parsing. The classes are Register0 for register 0,
 * RegisterX for numbered registers, and NamedRegister for a register bound to an argument or
 * built-in name. ActionStoreRegister creates them on first use in the parser's RegisterPool. A
 * store into register 0 becomes an assignment statement, and the first read takes that statement
 * back and uses its value inline, noting it in m_FoldedStore. A second read moves the statement to
 * m_Unfolded, and RestoreUnfoldedStores later puts it back at the first place of its value.
 * RegisterX can bind a built-in argument value, and it turns stores of increment results into pre-
 * or post-increments.
 */
#include "as/names/ASRegister.h"

#include "as/expressions/ASConstant.h"
#include "as/engine/ASContext.h"
#include "as/expressions/ASCrement.h"
#include "as/names/ASEval.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASRecord.h"
#include "as/engine/ASSourceList.h"
#include "as/expressions/ASStackActions.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"
#include "as/names/ASVariables.h"
#include "LowCore/actions/OperandActions.h"

#include <unordered_map>
#include <unordered_set>

namespace AS {

bool Register::operator==(const Action& other) const
{
    // Two register nodes are equal only when they have the same number and the base comparison
    // also holds.
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const Register&>(other).m_Number == m_Number;
}

void Register0::OnPush(Parser& parser)
{
    RegisterPool& pool = parser.GetRegisters();
    Action* last = parser.LastStatement();
    // Folding requires that the statement just added is an assignment whose inner target is this
    // very register node.
    if (last != nullptr && last->Is(Assigment::instanceOfRegistrator) &&
        static_cast<Assigment*>(last)->GetTargetInner() == this) {
        parser.RemoveLastStatement();
        pool.m_FoldedStore = last;
        // Child 1 of the assignment is the stored value, which now takes the place of the read.
        parser.GetStack().push(last->GetChild(1));
        return;
    }
    // A second read of a store that folded into the first one: without its
    // assignment the register would be read where the text never set it.
    if (pool.m_FoldedStore != nullptr) {
        pool.m_Unfolded.push_back(pool.m_FoldedStore);
        pool.m_FoldedStore = nullptr;
    }
    parser.GetStack().push(Eval::Evaluate(parser.Factory(), this));
}

void Register0::OnAssign(Parser& parser)
{
    // A new store ends any earlier fold, so a later read cannot unfold an older store.
    parser.GetRegisters().m_FoldedStore = nullptr;
    Assigment::Make(this, parser.GetStack().pop(), parser, false);
}

void RestoreUnfoldedStores(Action* root, RegisterPool& pool)
{
    if (root == nullptr || pool.m_Unfolded.empty())
        return;
    // The map is keyed by stored value. When two stores share a value, emplace keeps the first.
    std::unordered_map<const Action*, Action*> stores;
    for (Action* store : pool.m_Unfolded)
        stores.emplace(store->GetChild(1), store);
    // The pool state is cleared first, so a second call does nothing until new stores are
    // unfolded.
    pool.m_Unfolded.clear();
    pool.m_FoldedStore = nullptr;
    // Trees may share nodes: each is searched once. The first place of a value in
    // the order of the text takes its assignment back.
    std::unordered_set<const Action*> seen;
    const auto restore = [&](auto& self, Action* node) -> void {
        // The walk stops as soon as every store has been placed. The root itself is never matched,
        // only its descendants.
        for (std::size_t i = 0; i < node->ChildCount() && !stores.empty(); ++i) {
            Action* child = node->GetChild(i);
            if (child == nullptr)
                continue;
            if (const auto found = stores.find(child); found != stores.end()) {
                child = found->second;
                // Erasing the entry means later places of the same value stay plain values.
                stores.erase(found);
                node->SetChild(i, child);
            }
            // The search descends into the replacement, so the store's own children are searched
            // too. A node reached through more than one parent is entered only once.
            if (seen.insert(child).second)
                self(self, child);
        }
    };
    restore(restore, root);
}

void Register0::OnWrite(StringStream& out) const
{
    out << "__reg0";
}

bool Register0::operator==(const Action& other) const
{
    // Any two Register0 nodes compare equal, because there is only one register 0.
    return other.Is(instanceOfRegistrator);
}

bool RegisterX::CanBind(const Context& context, const Action* value)
{
    // Binding needs a nonzero argToRegBinding and a value that is an Eval of a string constant
    // naming a built-in argument.
    if (context.m_Tuning.decoding.argToRegBinding == 0 || value == nullptr ||
        !value->Is(Eval::instanceOfRegistrator))
        return false;
    const Action* name = value->GetChild(0);
    return name != nullptr && name->Is(Constant::instanceOfRegistrator) &&
           static_cast<const Constant*>(name)->IsString() &&
           IsFunctionBuiltInArg(static_cast<const Constant*>(name)->Text());
}

void RegisterX::OnAssign(Parser& parser)
{
    Action* value = parser.GetStack().pop();
    if (CanBind(parser.m_Context, value)) {
        // A bound value adds no statement. It is pushed back, and every later OnPush hands out the
        // same node.
        SetChild(0, value);
        parser.GetStack().push(value);
        return;
    }
    // Clearing a previous binding makes later reads print as __regN.
    SetChild(0, nullptr);
    if (!HandleCrement(parser, value))
        Assigment::Make(this, value, parser, false);
}

void RegisterX::OnPush(Parser& parser)
{
    if (Action* bound = GetChild(0))
        parser.GetStack().push(bound);
    else
        parser.GetStack().push(Eval::Evaluate(parser.Factory(), this));
}

void RegisterX::OnWrite(StringStream& out) const
{
    out << "__reg" << m_Number;
}

bool RegisterX::HandleCrement(Parser& parser, Action* value)
{
    if (!value->Is(CrementAction::instanceOfRegistrator))
        return false;
    Action* eval = value->GetChild(0);
    // This matches a store of an increment or decrement applied to a read of this same register,
    // such as push r:1; increment; storeRegister 1.
    if (eval == nullptr || !eval->Is(Eval::instanceOfRegistrator) || eval->GetChild(0) != this)
        return false;
    const bool increment = static_cast<CrementAction*>(value)->m_Increment;
    if (HandlePostcrement(parser, increment))
        return true;
    // Without a following pop, the result is a pre-increment or pre-decrement whose value goes on
    // the stack.
    parser.GetStack().push(PreCrement::Make(parser.Factory(), eval, increment));
    return true;
}

bool RegisterX::HandlePostcrement(Parser& parser, bool increment)
{
    Stack& stack = parser.GetStack();
    if (parser.m_Next >= parser.m_Source->Size() || stack.empty())
        return false;
    Action* old = stack.m_Items.back();
    // The top of the stack must be an earlier read of this register, which is the old value left
    // for the pop.
    if (!old->Is(Eval::instanceOfRegistrator) || old->GetChild(0) != this)
        return false;
    if (!parser.m_Source->At(parser.m_Next)->Is(ActionPop::instanceOfRegistrator))
        return false;
    stack.pop_back();
    stack.push(PostCrement::Make(parser.Factory(), old, increment));
    // Advancing m_Next skips the Pop, so it never drops the PostCrement that replaced the old
    // read.
    ++parser.m_Next;
    return true;
}

NamedRegister* NamedRegister::FromArgName(ActionFactory& factory, const std::string& name)
{
    NamedRegister* reg = factory.Make<NamedRegister>();
    reg->SetChild(0, Constant::FromString(factory, name));
    return reg;
}

void NamedRegister::OnPush(Parser& parser)
{
    parser.GetStack().push(Eval::Evaluate(parser.Factory(), GetChild(0)));
}

void NamedRegister::OnAssign(Parser& parser)
{
    const Action* name = GetChild(0);
    if (name != nullptr && name->Is(Constant::instanceOfRegistrator) &&
        !IsAssignableName(static_cast<const Constant*>(name)->Text())) {
        // A store into the register of a preloaded this (or super, _global): from here
        // on it is an ordinary register.
        auto* reg = parser.Factory().Make<RegisterX>();
        reg->m_Number = m_Number;
        parser.GetRegisters().m_Registers[m_Number & 0xFF] = reg;
        parser.GetStack().push(reg);
        parser.Factory().Make<ActionDefineLocal2>()->Parse(parser);
        reg->OnAssign(parser);
        return;
    }
    // An assignable name receives the value directly, with the name constant as the target.
    Assigment::Make(GetChild(0), parser.GetStack().pop(), parser, false);
}

void NamedRegister::OnWrite(StringStream& out) const
{
    if (const Action* name = GetChild(0); name != nullptr && name->Is(Constant::instanceOfRegistrator))
        out << static_cast<const Constant*>(name)->Text();
}

void ActionStoreRegister::InitWith(const CAction* record, ActionFactory&)
{
    m_Register = RecordAs<CStoreRegister2Action>(record, ID_CStoreRegister2Action)->m_Register;
}

void ActionStoreRegister::OnParse(Parser& parser)
{
    // A register that has not been seen yet is created on its first store.
    Register* reg = parser.GetRegisters().m_Registers[m_Register];
    if (reg == nullptr)
        reg = CreateRegister(parser);
    reg->OnAssign(parser);
}

bool ActionStoreRegister::operator==(const Action& other) const
{
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const ActionStoreRegister&>(other).m_Register == m_Register;
}

// The new RegisterX replaces any register already in that slot of the pool.
RegisterX* RegisterX::MakeOuter(Parser& parser, std::uint8_t number)
{
    auto* x = parser.Factory().Make<RegisterX>();
    x->m_Number = number;
    parser.GetRegisters().m_Registers[number] = x;
    return x;
}

Register* ActionStoreRegister::CreateRegister(Parser& parser)
{
    Register* reg = nullptr;
    // Register 0 always becomes a Register0. Any other number becomes a RegisterX.
    if (m_Register != 0) {
        auto* x = parser.Factory().Make<RegisterX>();
        x->m_Number = m_Register;
        if (m_Register < parser.GetRegisters().m_LocalCount &&
            !RegisterX::CanBind(parser.m_Context, parser.GetStack().top())) {
            Context& context = parser.m_Context;
            // The warning is given at most once per context, and only outside functions and
            // outside class reading.
            if (context.m_FunctionDepth == 0 && !context.m_ReadingClasses && !context.m_WarnedTimelineRegister) {
                context.m_WarnedTimelineRegister = true;
                context.Warn("A register of a frame or clip script is written as a variable, which on the timeline "
                             "is one the movie never had.");
            }
            parser.GetStack().push(x);
            parser.Factory().Make<ActionDefineLocal2>()->Parse(parser);
        }
        reg = x;
    } else {
        reg = parser.Factory().Make<Register0>();
    }
    parser.GetRegisters().m_Registers[m_Register] = reg;
    return reg;
}

Action* BindRegister(ActionFactory& factory, RegisterPool& pool, std::uint8_t reg, const std::string& name)
{
    // The named register replaces whatever the pool held for that number, and later stores and
    // reads go through it.
    NamedRegister* named = NamedRegister::FromArgName(factory, name);
    named->m_Number = reg;
    pool.m_Registers[reg] = named;
    return named;
}

} // namespace AS
