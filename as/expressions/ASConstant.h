#pragma once

#include "as/engine/ASAction.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CSWFObject;

namespace AS {

class ActionFactory;

// The kinds of a literal, numbered as the SWF push value types.
enum ConstantKind : std::int32_t {
    KIND_STRING = 0,
    KIND_FLOAT = 1,
    KIND_NULL = 2,
    KIND_UNDEFINED = 3,
    KIND_REGISTER = 4,
    KIND_BOOLEAN = 5,
    KIND_DOUBLE = 6,
    KIND_INTEGER = 7,
    KIND_POOL8 = 8,
    KIND_POOL16 = 9,
};

// One literal value.
struct ConstantValue {
    // For kind 0 the text; for kinds 8 and 9 the text of the pool entry (an index
    // beyond the pool gives the empty text), in the pool the way to the value decided
    // when it did, else in `pool`; false for every other kind.
    bool GetString(const std::vector<std::string>& pool, std::string& out) const;

    std::int32_t m_Kind = KIND_UNDEFINED;
    // For kinds 8 and 9 with m_PoolTextKnown, the text of the entry.
    std::string m_String;
    bool m_PoolTextKnown = false;
    float m_Float = 0;
    double m_Double = 0;
    std::int32_t m_Integer = 0;
    // Register number, boolean (0 or 1) or constant-pool index.
    std::uint16_t m_Small = 0;
};

// One literal value packed into 16 bytes: scripts push literals by the million. A
// string is its decompilation's one copy of the text (ActionFactory::Intern): the
// movie's bytes in a push node, decoded in a literal node.
struct PackedValue {
    ConstantValue Unpacked() const;

    union {
        double m_Double = 0;
        // A string's text; for a pool index, the decoded text of its entry in the pool
        // the way to the push decided, or null to read it in the pool in force when
        // the push is parsed.
        const std::string* m_Text;
    };
    union {
        std::int32_t m_Integer = 0;
        float m_Float;
    };
    // Register number, boolean (0 or 1) or constant-pool index.
    std::uint16_t m_Small = 0;
    std::uint8_t m_Kind = KIND_UNDEFINED;
};
static_assert(sizeof(void*) != 8 || sizeof(PackedValue) == 16, "a packed value stays 16 bytes");

// A literal's value and flags in 16 bytes, which the literal node keeps in the room of
// the children it never has.
struct LiteralSlot {
    // The flags share the value's last word.
    [[no_unique_address]] PackedValue value;
    // A string that is quoted prints as a quoted literal, else as a name.
    bool quoted : 1 = true;
    bool fromEmptyStack : 1 = false;
    // Made in a movie of version 4, which has no NaN and Infinity globals.
    bool withoutNumberGlobals : 1 = false;
    // IsIdentifierText's answer: 3 before it is first asked, else 0 (no identifier), 1
    // (an identifier that reads alike in every scope) or 2 (another dotted path).
    std::uint8_t identifierText : 2 = 3;
};
static_assert(sizeof(void*) != 8 || sizeof(LiteralSlot) == 16, "a literal's slot stays 16 bytes");

// The literal node: every pushed string, number, boolean, null and undefined.
class Constant : public Action {
    AS_NODE_CLASS(Constant, Action)
public:
    Constant();

    static Constant* FromString(ActionFactory& factory, std::string_view text);
    static Constant* FromInt(ActionFactory& factory, long value);
    static Constant* FromUndefined(ActionFactory& factory);
    // The undefined that stands for a value read from an empty stack: the player reads
    // what an earlier script left there, which the text says in a comment.
    static Constant* FromEmptyStack(ActionFactory& factory);
    static Constant* FromValue(ActionFactory& factory, const ConstantValue& value);
    // A pushed string is decoded as movie text here.
    static Constant* FromPushed(ActionFactory& factory, const PackedValue& value);

    // A copy of the value.
    ConstantValue Value() const { return Packed().Unpacked(); }
    void SetValue(ActionFactory& factory, const ConstantValue& value);
    // Makes the value the string `text`.
    void SetText(ActionFactory& factory, std::string_view text);
    std::int32_t Kind() const { return Packed().m_Kind; }
    bool IsString() const { return Packed().m_Kind == KIND_STRING; }
    bool IsNumber() const;
    // The text of a string; empty for every other kind.
    const std::string& Text() const { return IsString() ? *Packed().m_Text : kNoText; }
    // Whether the value is a string that reads as a (dotted) identifier; names are
    // tested each time they are written, so the answer is kept until the value changes.
    bool IsIdentifierText() const;
    // The same, and the name reads alike in every scope (IsScopeFreePath); kept alike.
    bool IsScopeFreeIdentifierText() const;

    // Resolves SWF 4 numbers, registers and pool indexes, and pushes.
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;
    // Writes a string as a quoted literal, quoted or not.
    void WriteQuoted(StringStream& out) const;
    // Same kind and equal value; a NaN is never equal.
    bool operator==(const Action& other) const override;

    // The value as a name or path text; registers and pool indexes throw.
    std::string ToString() const;
    // The value as an integer; booleans give 1 or 0; registers and pool indexes throw.
    int ToInt() const;
    // The value's truth; registers and pool indexes throw.
    bool ToBool() const;

    // A string that is quoted prints as a quoted literal, else as a name.
    bool IsQuoted() const { return Slot().quoted; }
    void SetQuoted(bool quoted) { Slot().quoted = quoted; }
    bool IsFromEmptyStack() const { return Slot().fromEmptyStack; }
    // Made in a movie of version 4, which has no NaN and Infinity globals.
    void SetWithoutNumberGlobals(bool on) { Slot().withoutNumberGlobals = on; }

private:
    static const std::string kNoText;
    static constexpr std::uint8_t kUnknown = 3;

    LiteralSlot& Slot() { return LeafPayload<LiteralSlot>(); }
    const LiteralSlot& Slot() const { return LeafPayload<LiteralSlot>(); }
    PackedValue& Packed() { return Slot().value; }
    const PackedValue& Packed() const { return Slot().value; }

    // A negative number prints with a minus sign, so it binds like a unary operator.
    void UpdatePriority();
    void WriteNumber(StringStream& out, double value, const std::string& text) const;
    void ConvertSwf4Number(ActionFactory& factory);
};
static_assert(sizeof(void*) != 8 || sizeof(Constant) == 40, "a literal node stays 40 bytes");

// A SWF 4 movie-clip property by its index 0 to 21.
class Property {
public:
    // The index of a property push value; any other class throws
    // "Incorrect property class was found.".
    explicit Property(const CSWFObject* pushValue);
    explicit Property(std::int32_t index) : m_Index(index) {}
    // The property's name; empty for an index outside the table.
    std::string ToString() const;
    bool IsKnown() const { return m_Index >= 0 && m_Index < 22; }

    static const char* const m_names[22];
    std::int32_t m_Index;
};

} // namespace AS
