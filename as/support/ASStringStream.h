#pragma once

#include "as/support/ASTuning.h"

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace AS {

// The indenting text sink into which nodes write ActionScript. Text goes in through
// operator<<; numbers other than integers go through the literal writers of
// ASText.h, so no locale or stream precision ever reaches the output.
class StringStream {
public:
    explicit StringStream(const LookTuning& look, unsigned long level = 0) : m_Look(look), m_Level(level) {}

    StringStream& operator<<(std::string_view text)
    {
        m_Text.append(text);
        return *this;
    }
    StringStream& operator<<(const char* text) { return *this << std::string_view(text); }
    StringStream& operator<<(const std::string& text) { return *this << std::string_view(text); }
    StringStream& operator<<(char c)
    {
        m_Text.push_back(c);
        return *this;
    }
    StringStream& operator<<(bool value) { return *this << (value ? "true" : "false"); }
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    StringStream& operator<<(T value)
    {
        return *this << std::to_string(value);
    }
    StringStream& operator<<(double) = delete;
    StringStream& operator<<(float) = delete;

    StringStream& WriteStatementBegin();
    StringStream& WriteStatementEnd();
    StringStream& WriteBlockBegin(bool force);
    StringStream& WriteBlockEnd(bool force);
    StringStream& NewLine();
    void Indent();

    const std::string& str() const { return m_Text; }
    std::size_t Size() const { return m_Text.size(); }
    // Drops everything written after `size` bytes.
    void Truncate(std::size_t size);
    // Inserts `text` at byte `position` of what was written.
    void Insert(std::size_t position, std::string_view text);
    unsigned long GetLevel() const { return m_Level; }
    void SetLevel(unsigned long level) { m_Level = level; }
    bool IsStatementBegun() const { return m_StatementBegun; }
    void SetStatementBegun(bool begun) { m_StatementBegun = begun; }
    const LookTuning& GetLook() const { return m_Look; }

    // Lets at most `nodes` more nodes be written; writing one more throws LimitException.
    void LimitNodes(std::size_t nodes) { m_NodesLeft = nodes; }
    std::size_t NodesLeft() const { return m_NodesLeft; }

    // Counts the nodes being written inside one another; beyond the nesting cap the
    // write fails instead of exhausting the call stack. Counts them against the
    // nodes the text may still print, too.
    class NestingGuard {
    public:
        explicit NestingGuard(StringStream& out);
        ~NestingGuard() { --m_Out.m_Depth; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        StringStream& m_Out;
    };

private:
    LookTuning m_Look;
    std::string m_Text;
    unsigned long m_Level;
    bool m_StatementBegun = false;
    std::size_t m_Depth = 0;
    std::size_t m_NodesLeft = static_cast<std::size_t>(-1);
};

} // namespace AS
