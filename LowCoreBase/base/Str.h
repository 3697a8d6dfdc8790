#pragma once

#include <cstdarg>
#include <string>

// Text helpers. Text inside the program is UTF-8 (std::string) or code points
// (std::wstring, 32-bit characters). No helper depends on the C library's locale,
// and none returns an empty result for a whole text because one byte is bad.
namespace Str {

// Decodes UTF-8; every ill-formed subsequence becomes one U+FFFD.
std::wstring ConvertUtf8ToUnicode(const std::string& utf8);

// UTF-8 to 7-bit ASCII: accented Latin letters lose their accents, other
// characters become '?'. The result ends at the first zero character.
std::string ConvertUtf8ToSystem(const std::string& utf8);

// Code points to the system's multibyte encoding, which is UTF-8 here. Values that
// are not Unicode scalar values (surrogates, above U+10FFFF) become U+FFFD.
std::string ConvertUnicodeToSystem(const std::wstring& text);
std::string ConvertUnicodeToUtf8(const std::wstring& text);

// Code points to UTF-16 code units; characters above U+FFFF become surrogate pairs.
std::u16string ConvertUnicodeToUtf16(const std::wstring& text);

// Code points to Windows-1252 bytes; what the code page cannot hold becomes '?'.
std::string ConvertUnicodeToWindows1252(const std::wstring& text);
// The character of one Windows-1252 byte; the five bytes the code page leaves
// undefined stand for the C1 controls of the same value.
char32_t Windows1252ToUnicode(unsigned char byte);

// Turns the bytes of a string stored in a movie into UTF-8. Valid UTF-8 stays as it
// is; otherwise movies of version 5 or older are read as Windows-1252, and newer
// ones get U+FFFD for every ill-formed subsequence.
std::string DecodeMovieText(const std::string& bytes, int swfVersion);

bool IsValidUtf8(const std::string& bytes);

std::string IntToStr(long value);

// printf-style formatting into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// True when `text` holds `part` starting exactly at `position`.
template <class S>
bool IsSubString(const S& part, const S& text, unsigned long position)
{
    if (position > text.size() || part.size() > text.size() - position)
        return false;
    return text.compare(position, part.size(), part) == 0;
}

} // namespace Str
