#pragma once

#include "as/engine/ASAction.h"

#include <cstdint>

namespace AS {

// A list of statements; its children are the statements in order.
class Block : public Action {
    AS_NODE_CLASS(Block, Action)
public:
    enum : std::uint8_t {
        BRACES_AUTO = 0,    // braces unless the options allow a single statement bare
        BRACES_ALWAYS = 1,  // function bodies
        BRACES_NONE = 2,    // the top-level block of a script
    };

    void OnWrite(StringStream& out) const override;
    // The block, with braces whatever the brace mode and the options say.
    void WriteBraced(StringStream& out) const;
    void OnParse(Parser&) override {}
    // Calls `member` (WriteBlockBegin or WriteBlockEnd) with the force value the brace
    // mode gives, or not at all.
    void PlaceBraces(StringStream& out, StringStream& (StringStream::*member)(bool)) const;

    std::uint8_t m_Braces = BRACES_AUTO;

private:
    // `bare`: the block is one statement written without braces.
    void WriteStatements(StringStream& out, bool bare) const;
};

} // namespace AS
