/*
 * Writes whole files through WriteFileAtomically. A full disk or exceeded quota throws disk_full.
 * Any other failure gives a reason that starts with one fixed phrase, which is_write_failure
 * recognises so write failures can be counted apart from other refusals.
 */
#include "vexa/extractor/details/write.h"

#include "vexa/extractor/details/output.h"

#include "LowCoreBase/base/Str.h"

#include <cerrno>
#include <cstring>

namespace vexa::extractor::details {

namespace {

const std::string kCannotWrite = "the file cannot be written";

bool write_file(const OutputPath& file, const void* data, std::size_t size, std::string* why)
{
    FileFailure failure;
    if (WriteFileAtomically(file, data, size, &failure))
        return true;
    // These two codes mean every later file would fail too, so they throw instead of returning a
    // reason.
    if (failure.code == ENOSPC || failure.code == EDQUOT)
        throw disk_full(failure.reason);
    // The warning names the file already.
    if (why)
        *why = kCannotWrite + ": " + refusal_reason(failure);
    return false;
}

} // namespace

bool write_text(const std::wstring& text, const OutputPath& file, std::string* why)
{
    const std::u16string units = Str::ConvertUnicodeToUtf16(text);
    // The byte-order mark comes first, then each unit is written low byte first: 'A' (0x0041)
    // becomes 41 00.
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + units.size() * 2);
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return write_text(bytes, file, why);
}

bool write_text(const std::string& bytes, const OutputPath& file, std::string* why)
{
    return write_file(file, bytes.data(), bytes.size(), why);
}

bool write_bytes(const std::vector<std::uint8_t>& bytes, const OutputPath& file, std::string* why)
{
    return write_file(file, bytes.data(), bytes.size(), why);
}

std::string write_failure()
{
    // This reads errno as it stands, so it must be called right after the failing call, before
    // anything else can change errno.
    return errno == 0 ? kCannotWrite : kCannotWrite + ": " + std::strerror(errno);
}

bool is_write_failure(const std::string& why)
{
    // This matches the reasons from both write_file and write_failure by their shared prefix.
    return why.starts_with(kCannotWrite);
}

} // namespace vexa::extractor::details
