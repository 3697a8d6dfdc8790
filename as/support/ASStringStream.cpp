/*
 * Writes statements, blocks and indentation into the text, and guards how deeply and how much gets
 * written. A statement that was begun gets its semicolon when it ends. Block begin and end move
 * the indent level, which Indent caps. NestingGuard takes one node from the print budget and one
 * level of depth for each node written. Truncate and Insert edit text already written.
 */
#include "as/support/ASStringStream.h"

#include "as/engine/ASAction.h"
#include "as/support/ASLimits.h"

#include <algorithm>

namespace AS {

StringStream::NestingGuard::NestingGuard(StringStream& out) : m_Out(out)
{
    // Both checks run before any count changes. A constructor that throws never runs its
    // destructor, so raising the depth first would leave it raised for good.
    if (m_Out.m_Depth >= Limits::kMaxNesting)
        throw LimitException("The script is nested too deeply to be written.");
    if (m_Out.m_NodesLeft == 0)
        throw LimitException("The script is too large to be written.");
    --m_Out.m_NodesLeft;
    ++m_Out.m_Depth;
}

StringStream& StringStream::WriteStatementBegin()
{
    m_StatementBegun = true;
    Indent();
    return *this;
}

StringStream& StringStream::WriteStatementEnd()
{
    // An end with no begin, as after a statement that closes with a block, writes only the line
    // break.
    if (m_StatementBegun) {
        m_Text.push_back(';');
        m_StatementBegun = false;
    }
    return NewLine();
}

StringStream& StringStream::WriteBlockBegin(bool force)
{
    const bool brace = force || m_Look.bracesForSingleStatement;
    if (m_Look.bracesOnNextLine) {
        NewLine();
        if (brace) {
            Indent();
            m_Text.append("{\n");
        }
    } else {
        // Without a brace the statement still starts a line of its own, one level
        // deeper, rather than trailing the header after a run of indentation.
        m_Text.append(brace ? "{\n" : "\n");
    }
    ++m_Level;
    return *this;
}

StringStream& StringStream::WriteBlockEnd(bool force)
{
    // The level is unsigned, so an unmatched end stops at 0 rather than wrapping round.
    if (m_Level > 0)
        --m_Level;
    if (force || m_Look.bracesForSingleStatement) {
        Indent();
        m_Text.append("}\n");
    }
    return *this;
}

StringStream& StringStream::NewLine()
{
    m_Text.push_back('\n');
    return *this;
}

void StringStream::Indent()
{
    // At level 70 the line is indented as level 64, which with a tab size of 4 gives 256 spaces.
    const unsigned long levels = std::min(m_Level, Limits::kMaxIndentLevels);
    if (m_Look.useTabs)
        m_Text.append(levels, '\t');
    else
        m_Text.append(static_cast<std::size_t>(levels) * m_Look.tabSize, ' ');
}

void StringStream::Truncate(std::size_t size)
{
    if (size < m_Text.size())
        m_Text.resize(size);
}

void StringStream::Insert(std::size_t position, std::string_view text)
{
    // A position past the end is clamped to the size, so the text is then appended at the end.
    std::string tail = m_Text.substr(std::min(position, m_Text.size()));
    m_Text.resize(m_Text.size() - tail.size());
    m_Text.append(text).append(tail);
}

} // namespace AS
