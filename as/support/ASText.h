#pragma once

#include <string>
#include <string_view>

namespace AS {

// The escape table for string literals: quotation mark, apostrophe, backslash, line
// feed, carriage return and tab become backslash pairs; the two Unicode line
// separators, which would end a literal in ECMAScript, become \u escapes; every
// other byte stays.
class Escaper {
public:
    static const Escaper& GetInstance();
    // The text up to its first zero byte, escaped.
    std::string EscapeString(std::string_view text) const;

private:
    Escaper();
    char m_Table[256][3];
};

// Whether `text` can be written as a bare name of a variable or path: dot-separated
// segments, none empty, none starting with a digit, none holding a character that
// cannot stand in a name, and none a reserved word ("this" may start a path).
bool IsCorrectIdentifier(std::string_view text);
// The same for a single name without dots: members after a dot, object-literal keys.
bool IsPlainIdentifier(std::string_view text);
// Whether `text` can stand bare on the left of an assignment: a name or path by the
// test above that is not one of the names source cannot assign (this, super,
// _global), which a movie may still set by name.
bool IsAssignableName(std::string_view text);
// Whether a name reads the same as the chain of members its dots make: it has no
// dot, or its first name is one that every scope resolves alike (this, _root,
// _global, _level0 and the other levels). The player resolves any other dotted path
// against each scope in turn, where a chain of members starts from the first scope
// that holds its first name.
bool IsScopeFreePath(std::string_view text);
// "this", "super" and "_global": identifiers that name no variable.
bool IsSelfName(std::string_view text);
// Whether a read of `text` by name looks for one variable along the scope chain, so
// that it reaches a parameter or local of that name: the name is not empty (an empty
// path), holds no path separator (dot, slash, colon) and is not one the player
// resolves itself (IsSelfName).
bool NamesOneVariable(std::string_view text);
// " /* "name" */": a name the text had to replace, as a quoted literal in a comment
// that the name cannot end.
std::string NameComment(std::string_view name);
// Whether `name` is one of this, super, arguments, _parent, _root, _global.
bool IsFunctionBuiltInArg(std::string_view name);

// Number literals in the shortest form that reads back exactly, independent of any
// locale; NaN and the infinities as ActionScript spells them.
std::string FormatDouble(double value);
std::string FormatFloat(float value);
// Fixed notation with six decimals (2 gives 2.000000), for numbers used as names.
std::string FormatFixed(double value);

} // namespace AS
