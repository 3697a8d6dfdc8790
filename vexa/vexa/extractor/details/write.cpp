/*
 * Writes text and raw bytes to files atomically and turns a failed write into a message that
 * carries the system's reason when errno gives one.
 */
#include "extractor/details/write.h"

#include "base/AtomicFile.h"
#include "base/Str.h"

#include <cerrno>
#include <cstring>

namespace vexa::extractor::details {

bool write_text(const std::wstring& text, const std::filesystem::path& file)
{
    const std::u16string units = Str::ConvertUnicodeToUtf16(text);
    // Writes UTF-16 little-endian after a byte order mark, each unit low byte first, so U+0041
    // becomes 41 00.
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + units.size() * 2);
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return write_text(bytes, file);
}

bool write_text(const std::string& bytes, const std::filesystem::path& file)
{
    // Clearing errno lets write_failure tell a failure that set no errno and leave out the cause.
    errno = 0;
    return WriteFileAtomically(file.string(), bytes.data(), bytes.size());
}

bool write_bytes(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& file)
{
    errno = 0;
    return WriteFileAtomically(file.string(), bytes.data(), bytes.size());
}

namespace {
const std::string kCannotWrite = "the file cannot be written";
}

std::string write_failure()
{
    return errno == 0 ? kCannotWrite : kCannotWrite + ": " + std::strerror(errno);
}

bool is_write_failure(const std::string& why)
{
    return why.starts_with(kCannotWrite);
}

} // namespace vexa::extractor::details
