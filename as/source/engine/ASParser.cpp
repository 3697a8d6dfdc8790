#include "engine/ASParser.h"

#include "statements/ASBlock.h"
#include "engine/ASContext.h"
#include "support/ASLimits.h"
#include "engine/ASSourceList.h"
#include "statements/ASTellTarget.h"

namespace AS {
namespace {

// Counts the parsers running inside one another for the nesting cap.
class ParserNesting {
public:
    explicit ParserNesting(Context& context) : m_Context(context)
    {
        if (m_Context.m_ParserDepth >= Limits::kMaxNesting)
            throw Exception("The script is nested too deeply to be decompiled.");
        ++m_Context.m_ParserDepth;
    }
    ~ParserNesting() { --m_Context.m_ParserDepth; }
    ParserNesting(const ParserNesting&) = delete;
    ParserNesting& operator=(const ParserNesting&) = delete;

private:
    Context& m_Context;
};

} // namespace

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
    m_Source = list;
    m_Index = 0;
    while (m_Index < m_Source->Size())
        ParseAction();
    TellTargetProcessor::Detect(Factory(), m_Statements);
    Block* block = Factory().Make<Block>();
    for (Action* statement : m_Statements)
        block->AppendChild(statement);
    return block;
}

void Parser::ParseAction()
{
    m_Next = m_Index + 1;
    m_Source->At(m_Index)->Parse(*this);
    // A node may skip what it consumed but never go back: every parse ends.
    m_Index = m_Next > m_Index ? m_Next : m_Index + 1;
}

} // namespace AS
