/*
 * Implements literal values. A ConstantValue holds a value loosely, a PackedValue holds it
 * compactly with its text interned in the factory, and Constant is the node that carries a
 * PackedValue in its LiteralSlot. Every From* builder records whether the movie is version 4 or
 * older, because such movies have no NaN or Infinity to name. OnParse settles what a push left
 * open (SWF 4 numeric text, registers, constant-pool entries) before the value lands on the parser
 * stack. OnWrite prints the value, while ToString, ToInt and ToBool convert it and throw for a
 * register or pool reference.
 */
#include "as/expressions/ASConstant.h"

#include "LowCore/core/LowCoreObject.h"
#include "LowCoreBase/base/Str.h"
#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/entry/ASPipeline.h"
#include "as/names/ASRegister.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <utility>

namespace AS {
namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// NaN gives 0, and values beyond either end saturate at INT_MAX or INT_MIN. The rest truncate
// toward zero, so 2.9 gives 2 and -2.9 gives -2.
int ClampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// The leading decimal integer of a text, as the C library's atoi reads it, but
// saturating instead of overflowing.
int LeadingInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The running value is capped at INT_MAX + 1, so the long long never overflows and
    // "-2147483648" still reads exactly. The final clamp maps +2147483648 to INT_MAX. For example,
    // " -12ab" gives -12 and "abc" gives 0.
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// The version flag is set before the value because SetValue ends in UpdatePriority, which needs
// that flag to choose the priority of a NaN.
Constant* Adopt(ActionFactory& factory, const ConstantValue& value)
{
    Constant* constant = factory.Make<Constant>();
    constant->SetWithoutNumberGlobals(factory.GetContext().m_SwfVersion <= 4);
    constant->SetValue(factory, value);
    return constant;
}

// Reached by the conversions for kinds that name a register or a pool entry rather than hold a
// value.
[[noreturn]] void NoValue()
{
    throw Exception("A register or pool reference has no value of its own.");
}

} // namespace

// Only strings and pool references give text. A pool reference uses the text its push decided when
// that text is known; otherwise it looks up index m_Small in the given pool. Every other kind
// returns false and leaves out untouched.
bool ConstantValue::GetString(const std::vector<std::string>& pool, std::string& out) const
{
    switch (m_Kind) {
    case KIND_STRING:
        out = m_String;
        return true;
    case KIND_POOL8:
    case KIND_POOL16:
        out = m_PoolTextKnown ? m_String : GetConstantPoolItem(pool, m_Small);
        return true;
    default:
        return false;
    }
}

Constant::Constant()
{
    // A literal starts at priority 26; UpdatePriority lowers it for a negative number or a NaN.
    MakeLeafPayload<LiteralSlot>();
    SetPriority(26);
    SetExpression(true);
}

Constant* Constant::FromString(ActionFactory& factory, std::string_view text)
{
    Constant* constant = Adopt(factory, ConstantValue());
    constant->SetText(factory, text);
    return constant;
}

Constant* Constant::FromInt(ActionFactory& factory, long number)
{
    ConstantValue value;
    value.m_Kind = KIND_INTEGER;
    // Numbers outside the 32-bit range saturate, so 5000000000 becomes 2147483647.
    value.m_Integer = static_cast<std::int32_t>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, number)));
    return Adopt(factory, value);
}

Constant* Constant::FromUndefined(ActionFactory& factory)
{
    return Adopt(factory, ConstantValue());
}

Constant* Constant::FromEmptyStack(ActionFactory& factory)
{
    Constant* constant = FromUndefined(factory);
    // Still undefined, but marked so that OnWrite adds a note saying the script never pushed this
    // value.
    constant->Slot().fromEmptyStack = true;
    return constant;
}

Constant* Constant::FromValue(ActionFactory& factory, const ConstantValue& value)
{
    return Adopt(factory, value);
}

Constant* Constant::FromPushed(ActionFactory& factory, const PackedValue& value)
{
    // Strings are interned through SetText instead of keeping the pushed pointer, which also
    // resets the identifier cache and the priority.
    Constant* constant = factory.Make<Constant>();
    constant->SetWithoutNumberGlobals(factory.GetContext().m_SwfVersion <= 4);
    if (value.m_Kind == KIND_STRING) {
        // Valid UTF-8, nearly every text, reads as it stands.
        const std::string& bytes = *value.m_Text;
        if (Str::IsValidUtf8(bytes))
            constant->SetText(factory, bytes);
        else
            constant->SetText(factory, factory.GetContext().DecodeText(bytes));
        return constant;
    }
    // Other kinds are copied whole, including m_Text, which a pool reference has only when its
    // push decided the text.
    constant->Packed() = value;
    constant->UpdatePriority();
    return constant;
}

// m_Small is copied for every kind; it holds the pool index, the register number or the boolean.
// For a pool reference, a null m_Text means the text is not known, and m_PoolTextKnown records
// that.
ConstantValue PackedValue::Unpacked() const
{
    ConstantValue value;
    value.m_Kind = m_Kind;
    value.m_Small = m_Small;
    switch (m_Kind) {
    case KIND_STRING:
        value.m_String = *m_Text;
        break;
    case KIND_FLOAT:
        value.m_Float = m_Float;
        break;
    case KIND_DOUBLE:
        value.m_Double = m_Double;
        break;
    case KIND_INTEGER:
        value.m_Integer = m_Integer;
        break;
    case KIND_POOL8:
    case KIND_POOL16:
        value.m_PoolTextKnown = m_Text != nullptr;
        if (m_Text != nullptr)
            value.m_String = *m_Text;
        break;
    default:
        break;
    }
    return value;
}

// The numeric fields are zeroed before the kind's own field is set. Strings return early because
// SetText does its own reset of the cache and the priority.
void Constant::SetValue(ActionFactory& factory, const ConstantValue& value)
{
    Packed().m_Kind = static_cast<std::uint8_t>(value.m_Kind);
    Packed().m_Small = value.m_Small;
    Packed().m_Double = 0;
    Packed().m_Integer = 0;
    switch (value.m_Kind) {
    case KIND_STRING:
        SetText(factory, value.m_String);
        return;
    case KIND_FLOAT:
        Packed().m_Float = value.m_Float;
        break;
    case KIND_DOUBLE:
        Packed().m_Double = value.m_Double;
        break;
    case KIND_INTEGER:
        Packed().m_Integer = value.m_Integer;
        break;
    case KIND_POOL8:
    case KIND_POOL16:
        if (value.m_PoolTextKnown)
            Packed().m_Text = &factory.Intern(value.m_String);
        break;
    default:
        break;
    }
    // The answer cached by IsIdentifierText belonged to the old value, so it is cleared.
    Slot().identifierText = kUnknown;
    UpdatePriority();
}

void Constant::SetText(ActionFactory& factory, std::string_view text)
{
    Packed().m_Kind = KIND_STRING;
    Packed().m_Small = 0;
    Packed().m_Integer = 0;
    // Interning gives a stable pointer, which lets operator== compare texts by pointer first.
    Packed().m_Text = &factory.Intern(text);
    Slot().identifierText = kUnknown;
    UpdatePriority();
}

const std::string Constant::kNoText;

bool Constant::IsIdentifierText() const
{
    // The answer is kept as a cache of the value, as if the slot were mutable.
    LiteralSlot& slot = const_cast<Constant*>(this)->Slot();
    // Computed once per value: 0 for a non-string or a text that is not a correct identifier, 1
    // for a scope-free path, 2 for any other identifier. Each setter resets it to kUnknown.
    if (slot.identifierText == kUnknown) {
        slot.identifierText = !IsString() || !IsCorrectIdentifier(*Packed().m_Text) ? 0
                              : IsScopeFreePath(*Packed().m_Text)                   ? 1
                                                                                    : 2;
    }
    return slot.identifierText != 0;
}

bool Constant::IsScopeFreeIdentifierText() const
{
    // The && makes IsIdentifierText fill the cache before the slot is read.
    return IsIdentifierText() && Slot().identifierText == 1;
}

bool Constant::IsNumber() const
{
    return Packed().m_Kind == KIND_FLOAT || Packed().m_Kind == KIND_DOUBLE || Packed().m_Kind == KIND_INTEGER;
}

// signbit makes -0 count as negative. For example, -3 and -0 get 17 and 3 gets 26, while a NaN
// gets 15 in a version-4 movie and 26 otherwise.
void Constant::UpdatePriority()
{
    bool negative = false;
    bool nan = false;
    if (Packed().m_Kind == KIND_FLOAT) {
        nan = std::isnan(Packed().m_Float);
        negative = !nan && std::signbit(Packed().m_Float);
    } else if (Packed().m_Kind == KIND_DOUBLE) {
        nan = std::isnan(Packed().m_Double);
        negative = !nan && std::signbit(Packed().m_Double);
    } else if (Packed().m_Kind == KIND_INTEGER) {
        negative = Packed().m_Integer < 0;
    }
    // Where NaN is a difference of infinities, it binds like one.
    SetPriority(nan && Slot().withoutNumberGlobals ? 15 : negative ? 17 : 26);
}

// A movie of version 4 has no NaN and no Infinity to read: the names read variables
// there. An overflowing literal gives the infinity, and the difference of two the NaN.
void Constant::WriteNumber(StringStream& out, double value, const std::string& text) const
{
    // Only a non-finite value in a version-4 movie is spelled out; otherwise the text already
    // formatted by the caller is printed.
    if (!Slot().withoutNumberGlobals || std::isfinite(value))
        out << text;
    else if (std::isnan(value))
        out << "1e999 - 1e999";
    else
        out << (value > 0 ? "1e999" : "-1e999");
}

// SWF 4 pushes every number as text. A text that is a whole decimal number becomes
// that number, so that it prints bare; any other text stays a string, because
// reading only its leading digits would change the value the script used.
void Constant::ConvertSwf4Number(ActionFactory& factory)
{
    const std::string& text = *Packed().m_Text;
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // The accepted pattern is optional space, an optional sign, at least one digit and an optional
    // fraction, with nothing after it. So " 12", "-3.50" and "5." convert, while "12a", "1e3",
    // ".5" and "12 " stay strings.
    const std::size_t digits = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    if (i == digits)
        return;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    if (i != text.size())
        return;
    // from_chars rejects a leading '+', so it is stepped over; start already lies past the leading
    // space.
    const char* first = text.data() + start + (text[start] == '+' ? 1 : 0);
    double number = 0;
    if (std::from_chars(first, text.data() + text.size(), number).ec != std::errc())
        return;
    ConstantValue value;
    // Whole values in the 32-bit range become integers, so "7.0" becomes the integer 7, while
    // "2.5" and "3000000000" become doubles.
    if (std::trunc(number) == number && number >= INT_MIN && number <= INT_MAX) {
        value.m_Kind = KIND_INTEGER;
        value.m_Integer = static_cast<std::int32_t>(number);
    } else {
        value.m_Kind = KIND_DOUBLE;
        value.m_Double = number;
    }
    SetValue(factory, value);
}

void Constant::OnParse(Parser& parser)
{
    Context& context = parser.m_Context;
    switch (Packed().m_Kind) {
    case KIND_STRING:
        // Only version 4 and older push numbers as text, so later movies keep their strings
        // unchanged.
        if (context.m_SwfVersion <= 4)
            ConvertSwf4Number(parser.Factory());
        break;
    case KIND_REGISTER: {
        // The register number is the low byte of m_Small.
        const auto number = static_cast<std::uint8_t>(Packed().m_Small & 0xFF);
        Register* reg = parser.GetRegisters().m_Registers[number];
        // A missing register other than 0 that is numbered at or past the function's locals is
        // made as an outer register. A register pushes itself and returns, so this literal never
        // reaches the stack. A register still unknown reads as undefined.
        if (reg == nullptr && number != 0 && number >= parser.GetRegisters().m_LocalCount)
            reg = RegisterX::MakeOuter(parser, number);
        if (reg != nullptr) {
            reg->OnPush(parser);
            return;
        }
        SetValue(parser.Factory(), ConstantValue());
        break;
    }
    case KIND_POOL8:
    case KIND_POOL16: {
        // The pool the way to the push sets, where it decided one; else the pool in force.
        const std::string& text = Packed().m_Text != nullptr
                                      ? *Packed().m_Text
                                      : GetConstantPoolItem(context.m_ConstantPool, Packed().m_Small);
        // SetText turns the reference into a plain string, so from here on it prints and compares
        // as text.
        SetText(parser.Factory(), text);
        break;
    }
    default:
        break;
    }
    parser.GetStack().push(this);
}

void Constant::WriteQuoted(StringStream& out) const
{
    // Only strings get quotes and escapes; any other kind prints exactly as OnWrite prints it.
    if (Packed().m_Kind == KIND_STRING)
        out << '"' << Escaper::GetInstance().EscapeString(*Packed().m_Text) << '"';
    else
        OnWrite(out);
}

void Constant::OnWrite(StringStream& out) const
{
    switch (Packed().m_Kind) {
    case KIND_STRING:
        // A string prints raw unless its slot asks for quotes.
        if (Slot().quoted)
            WriteQuoted(out);
        else
            out << *Packed().m_Text;
        break;
    case KIND_FLOAT:
        WriteNumber(out, Packed().m_Float, FormatFloat(Packed().m_Float));
        break;
    case KIND_NULL:
        out << "null";
        break;
    case KIND_UNDEFINED:
        out << (Slot().fromEmptyStack ? "undefined /* a value this script did not push */" : "undefined");
        break;
    case KIND_BOOLEAN:
        out << (Packed().m_Small != 0);
        break;
    case KIND_DOUBLE:
        WriteNumber(out, Packed().m_Double, FormatDouble(Packed().m_Double));
        break;
    case KIND_INTEGER:
        out << Packed().m_Integer;
        break;
    default:
        break;
    }
}

// Different kinds never match, so the integer 1 and the double 1.0 are unequal. Strings compare by
// interned pointer, then by content. NaN floats and doubles never equal themselves, null and
// undefined match any value of their own kind, and the remaining kinds compare by m_Small.
bool Constant::operator==(const Action& other) const
{
    if (!other.Is(instanceOfRegistrator))
        return false;
    const Constant& a = *this;
    const Constant& b = static_cast<const Constant&>(other);
    if (a.Packed().m_Kind != b.Packed().m_Kind)
        return false;
    switch (a.Packed().m_Kind) {
    case KIND_STRING:
        return a.Packed().m_Text == b.Packed().m_Text || *a.Packed().m_Text == *b.Packed().m_Text;
    case KIND_FLOAT:
        return a.Packed().m_Float == b.Packed().m_Float;
    case KIND_NULL:
    case KIND_UNDEFINED:
        return true;
    case KIND_DOUBLE:
        return a.Packed().m_Double == b.Packed().m_Double;
    case KIND_INTEGER:
        return a.Packed().m_Integer == b.Packed().m_Integer;
    default:
        return a.Packed().m_Small == b.Packed().m_Small;
    }
}

std::string Constant::ToString() const
{
    switch (Packed().m_Kind) {
    case KIND_STRING:
        return *Packed().m_Text;
    case KIND_FLOAT:
        // Numbers go through FormatFixed here, not through the FormatFloat or FormatDouble that
        // OnWrite uses.
        return FormatFixed(Packed().m_Float);
    case KIND_DOUBLE:
        return FormatFixed(Packed().m_Double);
    case KIND_NULL:
        return "null";
    case KIND_UNDEFINED:
        return "undefined";
    case KIND_BOOLEAN:
        return Packed().m_Small != 0 ? "true" : "false";
    case KIND_INTEGER:
        return std::to_string(Packed().m_Integer);
    default:
        NoValue();
    }
}

int Constant::ToInt() const
{
    switch (Packed().m_Kind) {
    case KIND_STRING:
        // A string gives its leading integer, so "42px" gives 42; numbers truncate with
        // saturation.
        return LeadingInt(*Packed().m_Text);
    case KIND_FLOAT:
        return ClampToInt(Packed().m_Float);
    case KIND_DOUBLE:
        return ClampToInt(Packed().m_Double);
    case KIND_NULL:
    case KIND_UNDEFINED:
        return 0;
    case KIND_BOOLEAN:
        return Packed().m_Small != 0 ? 1 : 0;
    case KIND_INTEGER:
        return Packed().m_Integer;
    default:
        NoValue();
    }
}

bool Constant::ToBool() const
{
    switch (Packed().m_Kind) {
    case KIND_STRING:
        // Any non-empty string is true, "0" included, and NaN also counts as true.
        return !Packed().m_Text->empty();
    case KIND_FLOAT:
        return Packed().m_Float != 0 || std::isnan(Packed().m_Float);
    case KIND_DOUBLE:
        return Packed().m_Double != 0 || std::isnan(Packed().m_Double);
    case KIND_NULL:
    case KIND_UNDEFINED:
        return false;
    case KIND_BOOLEAN:
        return Packed().m_Small != 0;
    case KIND_INTEGER:
        return Packed().m_Integer != 0;
    default:
        NoValue();
    }
}

// Indexed by a property's class id minus ID_CPopX, so the order must follow the ids from ID_CPopX
// upward.
const char* const Property::m_names[22] = {
    "_x",           "_y",      "_xscale",      "_yscale",  "_currentframe", "_totalframes", "_alpha",
    "_visible",     "_width",  "_height",      "_rotation", "_target",      "_framesloaded", "_name",
    "_droptarget",  "_url",    "_highquality", "_focusrect", "_soundbuftime", "_quality",    "_xmouse",
    "_ymouse"};

Property::Property(const CSWFObject* pushValue)
{
    // A null object reads as id 0 and is range-checked like any other id.
    const int id = pushValue != nullptr ? pushValue->GetClassID() : 0;
    if (id < ID_CPopX || id > ID_CPopYMouse)
        throw Exception("Incorrect property class was found.");
    m_Index = id - ID_CPopX;
}

std::string Property::ToString() const
{
    // An unknown property gives an empty text.
    return IsKnown() ? m_names[m_Index] : std::string();
}

} // namespace AS
