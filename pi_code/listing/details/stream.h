#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>

// The text sink of the listing and the pieces it is written with.
namespace pi_code::details {

// Wide text in the classic locale, with the indentation level of the listing.
class stream {
public:
    stream();

    template <class T>
    stream& operator<<(const T& value)
    {
        // A byte would print as a character; numbers from bytes are widened first.
        static_assert(!std::is_same_v<T, std::uint8_t> && !std::is_same_v<T, std::int8_t>);
        m_out << value;
        return *this;
    }

    // Levels past this one are indented no further: blocks of a crafted script may
    // nest thousands deep, and every line would carry their indentation.
    static constexpr int max_level = 32;

    // 2 spaces per level.
    void indent();
    std::wstring str() const { return m_out.str(); }

    int level = 0;

private:
    std::wostringstream m_out;
};

namespace manip {

// "#n:" padded with spaces to the label column; a longer label is written whole.
std::wstring label(std::uint32_t n);
// A label column without a label.
std::wstring empty_label();
// Two upper-case hexadecimal digits.
std::wstring hex(std::uint8_t byte);
// Text of a movie (UTF-8, or Windows-1252 in movies of version 5 and older) as wide text.
std::wstring utf8(const std::string& bytes, int swfVersion);
// The text between double quotes, with quotes, backslashes and control characters
// escaped (\" \\ \n \r \t \xHH) so that it stays on one line.
std::wstring quoted(const std::wstring& text);
// A bare name: backslashes and control characters escaped as in quoted().
std::wstring escaped(const std::wstring& text);
std::wstring boolean(bool value);
// The shortest text that reads back as the same double; NaN, Infinity, -Infinity.
std::wstring real(double value);

} // namespace manip

// The mnemonic of an action code; empty for codes without one.
const std::wstring& mnemonic(std::uint8_t code);

} // namespace pi_code::details
