/*
 * Turns names taken from a movie into file name components, cuts UTF-8 text at character
 * boundaries, and judges from the text alone whether a path lies strictly below a folder.
 */
#include "LowCoreBase/base/FileNames.h"

#include "LowCoreBase/base/Str.h"

#include <algorithm>

std::string CutAtCharacter(const std::string& name, std::size_t maxBytes)
{
    std::size_t keep = std::min(name.size(), maxBytes);
    // Back up over continuation bytes to the start of the character cut in two.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    // keep indexes the first byte dropped, and a continuation byte there has top bits 10. For
    // example, "aé" (61 C3 A9) with maxBytes 2 backs up to keep 1 and gives "a".
    return name.substr(0, keep);
}

std::string SanitizeFileName(const std::string& name, std::size_t maxBytes)
{
    std::wstring text = Str::ConvertUtf8ToUnicode(name);
    // Decoding first turns bad bytes into U+FFFD, so only whole code points are tested here before
    // the text is encoded again.
    for (wchar_t& c : text)
        if (c == L'/' || c < 0x20 || (c >= 0x7F && c <= 0x9F))
            c = L'_';
    const std::string out = CutAtCharacter(Str::ConvertUnicodeToUtf8(text), maxBytes);
    // Checked after the cut, so a name cut to nothing still yields a component.
    if (out.empty() || out == ".")
        return "_";
    if (out == "..")
        return "__";
    return out;
}

bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path)
{
    const std::filesystem::path base = folder.lexically_normal();
    const std::filesystem::path inner = path.lexically_normal();
    if (base.is_absolute() != inner.is_absolute())
        return false;
    const std::filesystem::path relative = inner.lexically_relative(base);
    // A path equal to the folder gives "." and counts as outside. An absolute path is never
    // compared with a relative one, because the text alone cannot relate them.
    if (relative.empty() || relative == ".")
        return false;
    return *relative.begin() != "..";
}
