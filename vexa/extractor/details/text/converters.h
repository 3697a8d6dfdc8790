#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::tree {
class static_text;
class dynamic_text;
class font;
} // namespace vexa::tree

// The converters of the Texts group: a static or dynamic text of the movie as plain
// text, as HTML and as RTF.
namespace vexa::extractor::details::text {

class to_txt {
public:
    std::wstring convert(tree::static_text& text);
    std::wstring convert(tree::dynamic_text& text);
};

class to_html {
public:
    // A fragment: one line per run of glyphs, each in its font, size and colour tags.
    std::wstring convert(tree::static_text& text);
    // A page titled with the text's name.
    std::wstring convert(tree::dynamic_text& text);
};

// Indexes of values in order of first use, for the RTF font and colour tables.
template <class T>
class map2int {
public:
    int operator[](const T& value)
    {
        for (std::size_t i = 0; i < m_values.size(); ++i)
            if (m_values[i] == value)
                return static_cast<int>(i);
        m_values.push_back(value);
        return static_cast<int>(m_values.size() - 1);
    }
    const std::vector<T>& values() const { return m_values; }

private:
    std::vector<T> m_values;
};

class to_rtf {
public:
    std::string convert(tree::static_text& text);
    std::string convert(tree::dynamic_text& text);

private:
    std::string document(const std::string& body) const;

    map2int<std::wstring> m_fonts;
    // Red in the low byte, then green, then blue.
    map2int<std::uint32_t> m_colors;
};

// Text escaped for RTF: backslash and braces escaped, line ends as paragraph ends,
// tabs as tabs, everything outside 7-bit ASCII as Unicode escapes with an escaped
// '?' for readers that cannot show them (characters past 16 bits as two, by their UTF-16
// halves).
std::string escape_rtf(const std::wstring& text);

} // namespace vexa::extractor::details::text
