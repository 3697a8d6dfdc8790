#include "as/engine/ASParser.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASSourceList.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/statements/ASBlock.h"
#include "as/statements/ASTellTarget.h"
#include "as/support/ASLimits.h"

#include <algorithm>

namespace AS {

ParserNesting::ParserNesting(Context& context) : m_Context(context)
{
    // The frames between two nested parsers differ in size with what nests, so the
    // stack they took is measured rather than guessed from the depth.
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (m_Context.m_ParserDepth == 0)
        m_Context.m_ParserStackBase = here;
    const bool deepStack =
        m_Context.m_ParserStackBase > here && m_Context.m_ParserStackBase - here > Limits::kMaxParserStack;
    if (m_Context.m_ParserDepth >= Limits::kMaxNesting || deepStack)
        throw LimitException("The script is nested too deeply to be decompiled.");
    ++m_Context.m_ParserDepth;
}

ParserNesting::~ParserNesting()
{
    --m_Context.m_ParserDepth;
}

Parser::Parser(Context& context, Stack* stack, RegisterPool* registers)
    : m_Context(context), m_Registers(registers, false), m_Stack(stack, false)
{
    if (stack == OWN_STACK)
        m_Stack.Reset(new Stack(context), true);
    if (registers == OWN_REGISTER_POOL)
        m_Registers.Reset(new RegisterPool(), true);
}

ActionFactory& Parser::Factory() const
{
    return m_Context.m_Factory;
}

void Parser::AddStatement(Action* statement)
{
    statement->UpdateHeight();
    m_Statements.push_back(statement);
}

Block* Parser::Parse(SourceList* list)
{
    if (list == nullptr)
        return nullptr;
    ParserNesting nesting(m_Context);
    Start(list, 0);
    ParseUntil(list->Size());
    if (m_KeepsLeftovers)
        KeepLeftovers();
    return Finish();
}

void Parser::Start(SourceList* list, std::size_t index)
{
    m_Source = list;
    m_Index = index;
}

void Parser::ParseUntil(std::size_t end)
{
    while (m_Index < end && m_Index < m_Source->Size())
        ParseAction();
}

Block* Parser::Finish()
{
    TellTargetProcessor::Detect(Factory(), m_Statements, m_TargetReads);
    Block* block = Factory().Make<Block>();
    // Sized once: a long script's block would otherwise be copied at every doubling.
    block->ResizeChildren(m_Statements.size());
    for (std::size_t i = 0; i < m_Statements.size(); ++i)
        block->SetChild(i, m_Statements[i]);
    return block;
}

void Parser::ParseAction()
{
    m_Next = m_Index + 1;
    if (!m_KeepsLeftovers) {
        m_Source->At(m_Index)->Parse(*this);
    } else {
        const std::size_t statements = m_Statements.size();
        const Action* reading = m_MarksSpills ? SpillArray() : nullptr;
        m_Source->At(m_Index)->Parse(*this);
        if (Action* array = m_MarksSpills ? SpillArray() : nullptr; array != nullptr && array != reading) {
            m_LastSpill = SpillMark{array, m_Statements.size()};
            if (!m_FirstSpill)
                m_FirstSpill = m_LastSpill;
        }
        // A value made of others keeps the mark of the oldest.
        const std::size_t size = m_Stack.Get()->size();
        const std::size_t depth = size > m_LeftoverBase ? size - m_LeftoverBase : 0;
        if (m_PushMarks.size() > depth)
            m_PushMarks.resize(depth);
        while (m_PushMarks.size() < depth)
            m_PushMarks.push_back(statements);
    }
    // A node may skip what it consumed but never go back: every parse ends.
    Advance();
}

Action* Parser::SpillArray() const
{
    return m_Stack.Get()->Unbounded() ? m_Stack.Get()->m_Items.front()->GetChild(0) : nullptr;
}

void Parser::KeepLeftovers()
{
    const std::vector<Action*>& items = m_Stack.Get()->m_Items;
    // Inserted from the top of the stack down, so that the places of the lower ones
    // stay right and values made at one place keep their order.
    for (std::size_t i = items.size(); i-- > m_LeftoverBase;) {
        if (!MayHaveEffect(items[i]))
            continue;
        const std::size_t mark = i - m_LeftoverBase;
        const std::size_t at =
            std::min(mark < m_PushMarks.size() ? m_PushMarks[mark] : m_Statements.size(), m_Statements.size());
        items[i]->UpdateHeight();
        m_Statements.insert(m_Statements.begin() + static_cast<std::ptrdiff_t>(at), items[i]);
    }
}

} // namespace AS
