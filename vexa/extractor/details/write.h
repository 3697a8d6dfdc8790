#pragma once

#include "LowCoreBase/base/AtomicFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The small file writers every export format shares. Each writes a whole file under
// a temporary name and renames it when complete, so a failed write leaves nothing
// under the real name; each answers whether the file was written, and why not in
// `why`. A full disk throws output_error: every later file would fail alike.
namespace vexa::extractor::details {

// UTF-16 little-endian text after the byte-order mark FF FE.
bool write_text(const std::wstring& text, const OutputPath& file, std::string* why = nullptr);
// Bytes as they are.
bool write_text(const std::string& bytes, const OutputPath& file, std::string* why = nullptr);
bool write_bytes(const std::vector<std::uint8_t>& bytes, const OutputPath& file, std::string* why = nullptr);

// Why the last of these writers failed, with the system's reason when it gave one
// ("the file cannot be written: Is a directory").
std::string write_failure();
// Whether a reason is one write_failure gave.
bool is_write_failure(const std::string& why);

} // namespace vexa::extractor::details
