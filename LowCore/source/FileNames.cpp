/*
 * Turns names taken from a movie into single path components, and checks whether one path lies
 * under a folder. Both are done on the text alone, without touching the file system.
 */
#include "FileNames.h"

#include "Str.h"

namespace FileNames {

namespace {

constexpr std::size_t kMaxComponentBytes = 255;

// The length of the UTF-8 character that starts with `lead` (the text is valid).
std::size_t CharacterLength(unsigned char lead)
{
    // The length is read from the lead byte alone: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and
    // 0xF0 gives 4. The caller only passes lead bytes, because it steps over whole characters.
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

} // namespace

std::string SanitizeComponent(const std::string& name)
{
    // Text that is not valid UTF-8 goes through a round trip of conversions, so that the loop
    // below can step over whole characters.
    const std::string text = Str::IsValidUtf8(name) ? name : Str::ConvertUnicodeToUtf8(Str::ConvertUtf8ToUnicode(name));
    std::string out;
    out.reserve(std::min(text.size(), kMaxComponentBytes));
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = CharacterLength(lead);
        // The loop stops at the first character that would pass 255 bytes: a 3-byte character at
        // byte 254 is dropped whole, not cut.
        if (out.size() + length > kMaxComponentBytes)
            break;
        // Only single-byte characters can match here; multibyte characters are copied whole.
        if (lead < 0x20 || lead == 0x7F || lead == '/')
            out.push_back('_');
        else
            out.append(text, i, length);
        i += length;
    }
    if (out.empty() || out == ".")
        return "_";
    if (out == "..")
        return "__";
    return out;
}

bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& path)
{
    const std::filesystem::path base = std::filesystem::absolute(folder).lexically_normal();
    const std::filesystem::path full = std::filesystem::absolute(path).lexically_normal();
    const std::filesystem::path relative = full.lexically_relative(base);
    // An empty result means no relative path exists, for example across roots. "." means the path
    // is the folder itself, which does not count as inside it.
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

} // namespace FileNames
