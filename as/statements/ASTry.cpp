#include "as/statements/ASTry.h"

#include "as/statements/ASBlock.h"
#include "as/statements/ASConditional.h"
#include "as/expressions/ASConstant.h"
#include "as/engine/ASContext.h"
#include "as/statements/ASFunction.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASRecord.h"
#include "as/names/ASRegister.h"
#include "as/engine/ASSourceList.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"
#include "as/engine/ASWriting.h"
#include "LowCore/actions/OperandActions.h"

#include <algorithm>
#include <vector>

namespace AS {
namespace {

// `leftoverBase`: the depth of the stack below which its items belong to the code
// around; values with an effect made above it that nothing took stay statements
// where they were made. No base, no such statements.
Block* ParseRange(Parser& parser, std::size_t first, std::size_t last, const std::size_t* leftoverBase = nullptr)
{
    SourceList nodes(parser.m_Context);
    nodes.Add(*parser.m_Source, first, last);
    Parser inner(parser.m_Context, &parser.GetStack(), &parser.GetRegisters());
    if (leftoverBase != nullptr) {
        inner.m_KeepsLeftovers = true;
        inner.m_LeftoverBase = *leftoverBase;
    }
    Block* block = inner.Parse(&nodes);
    block->m_Braces = Block::BRACES_ALWAYS;
    return block;
}

// Whether the code of a node may run on past its end: not when every way through it
// ends in a throw or a return. The walk keeps its own list, however the ifs nest.
bool MayRunPastEnd(const Action* node)
{
    std::vector<const Action*> pending = {node};
    while (!pending.empty()) {
        const Action* next = pending.back();
        pending.pop_back();
        if (next == nullptr)
            return true;
        if (next->Is(Block::instanceOfRegistrator)) {
            if (next->ChildCount() == 0)
                return true;
            pending.push_back(next->GetChild(next->ChildCount() - 1));
        } else if (next->Is(IfThenElse::instanceOfRegistrator)) {
            const auto* branches = static_cast<const IfThenElse*>(next);
            if (branches->GetCondition() != nullptr) {
                if (branches->GetElse() == nullptr)
                    return true;
                for (std::size_t link = 0; link < branches->LinkCount(); ++link)
                    pending.push_back(branches->GetLinkBlock(link));
            } else if (branches->GetThen() != nullptr) {
                pending.push_back(branches->GetThen());
            }
            pending.push_back(branches->GetElse());
        } else if (!next->Is(ActionThrow::instanceOfRegistrator) && !next->Is(Return::instanceOfRegistrator)) {
            return true;
        }
    }
    return false;
}

// The name a catch clause gives the register it catches into: the register's own
// name when it has one.
std::string CatchRegisterName(const Register* reg, std::uint8_t number)
{
    if (reg != nullptr && reg->Is(NamedRegister::instanceOfRegistrator)) {
        const Action* name = reg->GetChild(0);
        if (name != nullptr && name->Is(Constant::instanceOfRegistrator))
            return static_cast<const Constant*>(name)->Text();
    }
    return "__reg" + std::to_string(number);
}

// Puts a register node into a pool slot for as long as it lives.
class TemporaryBinding {
public:
    TemporaryBinding(Register*& slot, Register* bound) : m_Slot(slot), m_Outside(slot) { m_Slot = bound; }
    ~TemporaryBinding() { m_Slot = m_Outside; }
    TemporaryBinding(const TemporaryBinding&) = delete;
    TemporaryBinding& operator=(const TemporaryBinding&) = delete;

private:
    Register*& m_Slot;
    Register* m_Outside;
};

} // namespace

void ActionTry::InitWith(const CAction* record, ActionFactory&)
{
    const auto* block = RecordAs<CTryAction>(record, ID_CTryAction);
    m_Ends[TRY] = {block->m_TryEndIndex, block->m_TryEndValid};
    m_Ends[CATCH] = {block->m_CatchEndIndex, block->m_CatchEndValid};
    m_Ends[FINALLY] = {block->m_FinallyEndIndex, block->m_FinallyEndValid};
    m_HasCatch = block->m_CatchBlockFlag;
    m_HasFinally = block->m_FinallyBlockFlag;
    m_CatchInRegister = block->m_CatchInRegisterFlag;
    m_CatchRegister = block->m_CatchRegister;
    m_CatchName = block->m_CatchName ? block->m_CatchName->GetStr() : std::string();
}

std::array<std::size_t, 4> ActionTry::Bounds(std::size_t index, std::size_t size) const
{
    std::array<std::size_t, 4> bounds{};
    bounds[0] = std::min(index + 1, size);
    for (std::size_t part = TRY; part <= FINALLY; ++part) {
        const std::int64_t end = static_cast<std::int64_t>(index) + m_Ends[part].offset;
        bounds[part + 1] = static_cast<std::size_t>(
            std::clamp<std::int64_t>(end, static_cast<std::int64_t>(bounds[part]), static_cast<std::int64_t>(size)));
    }
    return bounds;
}

// The blocks are cut out by their sizes, so the jumps that end the try and catch
// blocks reach the end of their own block, and no block is taken for dead code. A
// block whose flag is clear is no handler: its bytes are code after the statement,
// unless a handler follows them.
//
// An exception that leaves the try block takes the stack back to what it held when
// the block began: the catch block never sees what the try block pushed. The
// finally block and the code after the statement are read on the way without an
// exception when the try block may end that way, else on the way of the exception.
void ActionTry::OnParse(Parser& parser)
{
    const std::array<std::size_t, 4> bounds = Bounds(parser.m_Index, parser.m_Source->Size());
    const bool hasCatch = m_HasCatch || (m_HasFinally && bounds[2] > bounds[1]);
    auto* statement = static_cast<ActionTry*>(parser.Factory().Clone(this));
    Stack& stack = parser.GetStack();
    const std::size_t depth = stack.size();
    Block* tried = ParseRange(parser, bounds[0], bounds[1], &depth);
    statement->SetChild(TRY, tried);
    // A value of those the block pushed with an effect is a statement of the block
    // already; the others are there after the block on the way without an exception.
    std::vector<Action*> pushed;
    for (std::size_t i = depth; i < stack.size(); ++i) {
        if (!MayHaveEffect(stack.m_Items[i]))
            pushed.push_back(stack.m_Items[i]);
    }
    if (stack.size() > depth)
        stack.m_Items.resize(depth);
    const bool runsPast = MayRunPastEnd(tried);
    // Below the block's values, the stack as it stands both ways.
    const std::vector<Action*> around = stack.m_Items;
    std::size_t end = bounds[1];
    if (hasCatch) {
        if (m_CatchInRegister) {
            // Inside the catch block the register reads and writes as the caught value.
            Register*& slot = parser.GetRegisters().m_Registers[m_CatchRegister];
            statement->m_CatchName = CatchRegisterName(slot, m_CatchRegister);
            NamedRegister* caught = NamedRegister::FromArgName(parser.Factory(), statement->m_CatchName);
            caught->m_Number = m_CatchRegister;
            const TemporaryBinding binding(slot, caught);
            statement->SetChild(CATCH, ParseRange(parser, bounds[1], bounds[2]));
        } else {
            statement->m_CatchName = parser.m_Context.DecodeText(m_CatchName);
            statement->SetChild(CATCH, ParseRange(parser, bounds[1], bounds[2]));
        }
        end = bounds[2];
    }
    if (runsPast) {
        // Where the catch block may end too, the two ways meet after the statement
        // with stacks the player keeps apart.
        if (hasCatch && MayRunPastEnd(statement->GetChild(CATCH)) && (!pushed.empty() || stack.m_Items != around))
            parser.m_Context.Warn("A try block and its catch block leave the stack different, which the player "
                                  "keeps apart by the way taken: the text reads on as when no exception is thrown.");
        stack.m_Items = around;
        for (Action* value : pushed)
            stack.push(value);
    }
    if (m_HasFinally) {
        statement->SetChild(FINALLY, ParseRange(parser, bounds[2], bounds[3]));
        end = bounds[3];
    } else if (!hasCatch) {
        // A try needs a handler to stand in source: an empty finally block says nothing.
        statement->SetChild(FINALLY, ParseRange(parser, end, end));
    }
    parser.AddStatement(statement);
    parser.m_Next = end;
}

void ActionTry::OnWrite(StringStream& out) const
{
    out << "try ";
    GetChild(TRY)->Write(out);
    if (const Action* handler = GetChild(CATCH)) {
        out.WriteStatementBegin();
        out << "catch (" << (IsPlainIdentifier(m_CatchName) ? m_CatchName : std::string("__catch")) << ") ";
        handler->Write(out);
    }
    if (const Action* last = GetChild(FINALLY)) {
        out.WriteStatementBegin();
        out << "finally ";
        last->Write(out);
    }
    EndWithBlock(out);
}

bool ActionTry::operator==(const Action& other) const
{
    if (!Action::operator==(other) || !other.Is(instanceOfRegistrator))
        return false;
    const auto& b = static_cast<const ActionTry&>(other);
    const auto sameEnd = [](const End& x, const End& y) { return x.offset == y.offset && x.valid == y.valid; };
    return std::equal(m_Ends.begin(), m_Ends.end(), b.m_Ends.begin(), sameEnd) && m_HasCatch == b.m_HasCatch &&
           m_HasFinally == b.m_HasFinally && m_CatchInRegister == b.m_CatchInRegister &&
           m_CatchRegister == b.m_CatchRegister && m_CatchName == b.m_CatchName;
}

void ActionThrow::OnParse(Parser& parser)
{
    auto* statement = parser.Factory().Make<ActionThrow>();
    statement->AppendChild(parser.GetStack().pop());
    parser.AddStatement(statement);
}

void ActionThrow::OnWrite(StringStream& out) const
{
    out << "throw";
    if (ChildCount() > 0 && GetChild(0) != nullptr) {
        out << ' ';
        GetChild(0)->Write(out);
    }
}

} // namespace AS
