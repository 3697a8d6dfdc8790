/*
 * Runs each node of a list against the parser, which keeps the stack, registers and the statements
 * they produce, then gathers the statements into a Block. A depth count in the context limits how
 * deeply nested lists are parsed.
 */
#include "engine/ASParser.h"

#include "statements/ASBlock.h"
#include "engine/ASContext.h"
#include "support/ASLimits.h"
#include "engine/ASSourceList.h"
#include "statements/ASTellTarget.h"

namespace AS {

ParserNesting::ParserNesting(Context& context) : m_Context(context)
{
    if (m_Context.m_ParserDepth >= Limits::kMaxNesting)
        throw Exception("The script is nested too deeply to be decompiled.");
    ++m_Context.m_ParserDepth;
}

ParserNesting::~ParserNesting()
{
    --m_Context.m_ParserDepth;
}

Parser::Parser(Context& context, Stack* stack, RegisterPool* registers)
    : m_Context(context), m_Registers(registers, false), m_Stack(stack, false)
{
    // Sentinels ask for a stack or register pool owned by this parser; any other pointer stays
    // borrowed.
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
    // Recomputed before storing so the height and size caps throw at the statement that broke
    // them.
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
    TellTargetProcessor::Detect(Factory(), m_Statements);
    Block* block = Factory().Make<Block>();
    for (Action* statement : m_Statements)
        block->AppendChild(statement);
    return block;
}

void Parser::ParseAction()
{
    // Defaults to the following node; a node that consumes later ones moves it forward, as
    // Enumerate does.
    m_Next = m_Index + 1;
    m_Source->At(m_Index)->Parse(*this);
    // A node may skip what it consumed but never go back: every parse ends.
    Advance();
}

} // namespace AS
