/*
 * Turns arbitrary text into one safe path component, and checks whether a path lies strictly below
 * a folder, both by string rules alone without touching the file system.
 */
#include "base/FileNames.h"

#include "base/Str.h"

std::string SanitizeFileName(const std::string& name, std::size_t maxBytes)
{
    std::wstring text = Str::ConvertUtf8ToUnicode(name);
    // The text is decoded first so no multi-byte character is split; slashes and C0 and C1
    // controls, zero included, become underscores.
    for (wchar_t& c : text)
        if (c == L'/' || c < 0x20 || (c >= 0x7F && c <= 0x9F))
            c = L'_';
    std::string out = Str::ConvertUnicodeToUtf8(text);
    if (out.size() > maxBytes) {
        std::size_t cut = maxBytes;
        // Back up over continuation bytes to the start of the character cut in two.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    // Empty, dot and dot-dot would name the folder itself or its parent.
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
    // The folder itself does not count as inside it.
    if (relative.empty() || relative == ".")
        return false;
    return *relative.begin() != "..";
}
