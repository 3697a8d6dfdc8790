/*
 * Test helpers that turn hex text into bytes and back, capture the bytes a record writes at a
 * given save version, and join or search byte sequences so tests can compare them with expected
 * output. RecordBytes calls the record's own Write, while TaggedBytes goes through the stream's
 * WriteObject. Both start from a new memory stream each time.
 */
#include "fla/tests/support/RecordBytes.h"

#include "LowCoreBase/base/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace fla_testing {

Bytes Hex(const std::string& text)
{
    Bytes bytes;
    std::string digits;
    // Only spaces and newlines are dropped, so "FF 00\n1a" gives the digits "FF001a" and then the
    // bytes {0xFF, 0x00, 0x1A}.
    for (char c : text)
        if (c != ' ' && c != '\n')
            digits += c;
    // Digits are read in pairs, and an odd last digit is ignored: "ABC" gives only {0xAB}.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string HexText(const Bytes& bytes)
{
    std::string text;
    for (std::uint8_t b : bytes) {
        // Two hex digits, a space and the terminator fill all four chars.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", b);
        text += hex;
    }
    // Drops the trailing space, so {0xFF, 0x0A} becomes "FF 0A".
    if (!text.empty())
        text.pop_back();
    return text;
}

Bytes RecordBytes(const Fla::CObject& record, Fla::CStream::Version version)
{
    CMemoryStream memory;
    Fla::CStream out(&memory, false);
    out.SetVersion(version);
    record.Write(out);
    // A failed stream is reported to the test, but whatever bytes were written are still returned.
    EXPECT_FALSE(out.HasFailed()) << out.GetFailure();
    return memory.m_Buffer;
}

Bytes TaggedBytes(const Fla::CMfcObject& record, Fla::CStream::Version version)
{
    CMemoryStream memory;
    Fla::CStream out(&memory, false);
    out.SetVersion(version);
    out.WriteObject(&record);
    EXPECT_FALSE(out.HasFailed()) << out.GetFailure();
    return memory.m_Buffer;
}

Bytes Join(std::initializer_list<Bytes> pieces)
{
    Bytes joined;
    for (const Bytes& piece : pieces)
        joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

std::size_t Find(const Bytes& haystack, const Bytes& needle, std::size_t from)
{
    // A start equal to the size is allowed. An empty needle then matches at `from`, so Find(h, {},
    // 3) returns 3 when h has at least three bytes.
    if (from > haystack.size())
        return std::string::npos;
    const auto found = std::search(haystack.begin() + static_cast<long>(from), haystack.end(), needle.begin(), needle.end());
    return found == haystack.end() ? std::string::npos : static_cast<std::size_t>(found - haystack.begin());
}

} // namespace fla_testing
