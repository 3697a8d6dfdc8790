#include "as/statements/ASTry.h"

#include "as/statements/ASBlock.h"
#include "as/expressions/ASConstant.h"
#include "as/engine/ASContext.h"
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

Block* ParseRange(Parser& parser, std::size_t first, std::size_t last)
{
    SourceList nodes(parser.m_Context);
    nodes.Add(*parser.m_Source, first, last);
    Parser inner(parser.m_Context, &parser.GetStack(), &parser.GetRegisters());
    Block* block = inner.Parse(&nodes);
    block->m_Braces = Block::BRACES_ALWAYS;
    return block;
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

void ActionTry::InitWith(const CAction* record)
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
void ActionTry::OnParse(Parser& parser)
{
    const std::array<std::size_t, 4> bounds = Bounds(parser.m_Index, parser.m_Source->Size());
    const bool hasCatch = m_HasCatch || (m_HasFinally && bounds[2] > bounds[1]);
    auto* statement = static_cast<ActionTry*>(parser.Factory().Clone(this));
    Stack& stack = parser.GetStack();
    const std::size_t depth = stack.size();
    Block* tried = ParseRange(parser, bounds[0], bounds[1]);
    statement->SetChild(TRY, tried);
    // An exception that leaves the try block takes the stack back to what it held when
    // the block began: the handlers never see what the block pushed. A value of those
    // with an effect stays a statement of the block; the others are there again after
    // the statement, for the way out without an exception.
    std::vector<Action*> pushed;
    if (stack.size() > depth) {
        parser.m_Context.Warn("A try block leaves values on the stack, which an exception takes away: the catch and "
                              "finally blocks are read without them.");
        for (std::size_t i = depth; i < stack.size(); ++i) {
            if (MayHaveEffect(stack.m_Items[i]))
                tried->AppendChild(stack.m_Items[i]);
            else
                pushed.push_back(stack.m_Items[i]);
        }
        stack.m_Items.resize(depth);
    }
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
    if (m_HasFinally) {
        statement->SetChild(FINALLY, ParseRange(parser, bounds[2], bounds[3]));
        end = bounds[3];
    } else if (!hasCatch) {
        // A try needs a handler to stand in source: an empty finally block says nothing.
        statement->SetChild(FINALLY, ParseRange(parser, end, end));
    }
    parser.AddStatement(statement);
    for (Action* value : pushed)
        stack.push(value);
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
