/*
 * Implements the archive writer: the raw calls pass to the inner stream, and every number, count,
 * reference and text form is built from little-endian bytes through Write. Class and object
 * references share m_Map, where null holds index 0 and each new record takes the next index. Fail
 * keeps only the first reason, and most low-level writes go on after a failure. Values that do not
 * fit their form are clamped and counted in m_Clamped, while counts, indices and lengths that do
 * not fit fail the writer and are left out.
 */
#include "fla/FlaStream.h"

#include "LowCoreBase/base/Str.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace Fla {

namespace {

// Rounds or truncates a value into the 32-bit range; NaN reads as 0. `clamped` is set
// when the value did not fit.
std::int32_t ToInt32(double value, bool& clamped)
{
    // NaN becomes 0 and counts as clamped.
    if (std::isnan(value)) {
        clamped = true;
        return 0;
    }
    // 2147483647.0 itself fits and is not counted; 3e9 returns the maximum and is counted.
    if (value >= 2147483647.0) {
        clamped = value > 2147483647.0;
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483648.0) {
        clamped = value < -2147483648.0;
        return std::numeric_limits<std::int32_t>::min();
    }
    // The cast truncates toward zero; every caller passes floor(x + 0.5), which is already whole.
    return static_cast<std::int32_t>(value);
}

bool IsAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

// m_OwnedInner only holds the pointer when owns is set, so the inner stream is deleted with the
// writer; all calls go through m_Inner either way.
CStream::CStream(::CStream* inner, bool owns)
    : m_Inner(inner), m_OwnedInner(owns ? inner : nullptr)
{
    ResetMap();
}

long CStream::Read(void* buffer, long count)
{
    // Without an inner stream, Read gives 0 and Seek and GetSize give -1.
    return m_Inner ? m_Inner->Read(buffer, count) : 0;
}

long CStream::Write(const void* buffer, long count)
{
    const long written = m_Inner ? m_Inner->Write(buffer, count) : 0;
    // A short write fails the writer, and so does any non-empty write with no inner stream; a
    // count of 0 never fails.
    if (count > 0 && written != count)
        Fail("a write to the file failed");
    return written;
}

long CStream::Seek(long offset, SeekOrigin origin)
{
    return m_Inner ? m_Inner->Seek(offset, origin) : -1;
}

long CStream::GetSize() const
{
    return m_Inner ? m_Inner->GetSize() : -1;
}

void CStream::ResetMap()
{
    m_Map.clear();
    // Null is entered at index 0, so WriteObject(nullptr) writes the word 0 and the first record
    // takes index 1.
    m_Map.emplace(nullptr, 0);
}

void CStream::Fail(const char* reason)
{
    // Only the first reason is kept.
    if (m_Failure == nullptr)
        m_Failure = reason;
}

void CStream::WriteByte(std::uint8_t value)
{
    Write(&value, 1);
}

void CStream::WriteWord(std::uint16_t value)
{
    // Low byte first: 0x1234 is written as 34 12.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Write(bytes, 2);
}

void CStream::WriteLong(std::uint32_t value)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    Write(bytes, 4);
}

void CStream::WriteDoubleFloat(double value)
{
    float single;
    // Finite values beyond the float range become ±FLT_MAX and are counted; infinities and NaN
    // pass through the cast.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
        ++m_Clamped;
        single = value > 0 ? FLT_MAX : -FLT_MAX;
    } else {
        single = static_cast<float>(value);
    }
    std::uint32_t bits;
    // memcpy carries the float's bit pattern into the long.
    std::memcpy(&bits, &single, sizeof bits);
    WriteLong(bits);
}

void CStream::WriteDouble16_16(double value)
{
    bool clamped = false;
    // Rounds half up to 16.16: 1.5 gives 98304 (0x00018000), and -0.5 gives -32768 (0xFFFF8000).
    const std::int32_t fixed = ToInt32(std::floor(65536.0 * value + 0.5), clamped);
    m_Clamped += clamped;
    WriteLong(static_cast<std::uint32_t>(fixed));
}

void CStream::WriteDouble8_8(double value)
{
    bool clamped = false;
    const std::int32_t fixed = ToInt32(std::floor(256.0 * value + 0.5), clamped);
    m_Clamped += clamped;
    // The word keeps the low 16 bits of the rounded value: 1.5 gives 384, 0x0180.
    WriteWord(static_cast<std::uint16_t>(static_cast<std::uint32_t>(fixed)));
}

void CStream::WriteDouble8_8Long(double value)
{
    bool clamped = false;
    const std::int32_t fixed = ToInt32(std::floor(256.0 * value + 0.5), clamped);
    m_Clamped += clamped;
    // All 32 bits are kept, so -1 is written as 0xFFFFFF00.
    WriteLong(static_cast<std::uint32_t>(fixed));
}

void CStream::WriteDouble8_16(double value)
{
    // An unsigned 8.16 fixed-point number, fraction word first as in the movie's own 8.8
    // rate: every rate from 0 to 255 65535/65536 reads back, those a movie holds exactly.
    constexpr double kLargest = 255.0 + 65535.0 / 65536.0;
    // !(value >= 0) also catches NaN, which is counted because NaN != 0; -0.0 equals 0 and is not
    // counted.
    if (!(value >= 0.0)) {
        m_Clamped += value != 0.0;
        value = 0.0;
    } else if (value > kLargest) {
        ++m_Clamped;
        value = kLargest;
    }
    // kLargest scales to 0xFFFFFF, which fits 24 bits; 1.5 gives 0x018000, written as the word
    // 0x8000 and then the byte 0x01.
    const auto fixed = static_cast<std::uint32_t>(std::floor(value * 65536.0 + 0.5));
    WriteWord(static_cast<std::uint16_t>(fixed));
    WriteByte(static_cast<std::uint8_t>(fixed >> 16));
}

void CStream::WriteCountByte(std::size_t count)
{
    // An oversized count fails the writer and writes no field at all.
    if (count > 0xFF) {
        Fail("a count is too large for its 8-bit field");
        return;
    }
    WriteByte(static_cast<std::uint8_t>(count));
}

void CStream::WriteCountWord(std::size_t count)
{
    if (count > 0xFFFF) {
        Fail("a count is too large for its 16-bit field");
        return;
    }
    WriteWord(static_cast<std::uint16_t>(count));
}

void CStream::WriteCountLong(std::size_t count)
{
    if (count > 0xFFFFFFFFu) {
        Fail("a count is too large for its 32-bit field");
        return;
    }
    WriteLong(static_cast<std::uint32_t>(count));
}

void CStream::WriteScaledTwips(std::int64_t twips)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    // Twips come from 32-bit fields, so the product cannot overflow 64 bits.
    std::int64_t scaled = twips * 256;
    if (scaled > kMax || scaled < kMin) {
        ++m_Clamped;
        // Out-of-range products are written as the nearest 32-bit limit.
        scaled = scaled > kMax ? kMax : kMin;
    }
    WriteLong(static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)));
}

void CStream::WriteBytes(const void* data, std::size_t size)
{
    // An empty block never reaches Write, so it cannot fail the writer.
    if (size == 0)
        return;
    // Write takes a long, so larger blocks fail instead of being cut short.
    if (size > static_cast<std::size_t>(std::numeric_limits<long>::max())) {
        Fail("a block is too large to be written");
        return;
    }
    Write(data, static_cast<long>(size));
}

bool CStream::Enter(const void* address)
{
    // The size includes the null entry at index 0.
    if (m_Map.size() >= kMaxMapCount) {
        Fail("the stream holds too many records to refer to");
        return false;
    }
    // The next index is the current size, so indices follow the order of entry.
    const auto index = static_cast<std::uint32_t>(m_Map.size());
    m_Map.emplace(address, index);
    return true;
}

void CStream::WriteClass(const CMfcClass* descriptor)
{
    const auto found = m_Map.find(descriptor);
    if (found != m_Map.end()) {
        // A known class is written as 0x8000 | index, so index 5 gives 0x8005; from kBigIndex up,
        // the word 0x7FFF is followed by the index in a long with the top bit set.
        if (found->second < kBigIndex) {
            WriteWord(static_cast<std::uint16_t>(0x8000 | found->second));
        } else {
            WriteWord(kBigIndex);
            WriteLong(0x80000000u | found->second);
        }
        return;
    }
    // A new class is entered before its description: the word FFFF, the schema, the name length
    // word and the name bytes.
    if (!Enter(descriptor))
        return;
    const std::size_t length = std::strlen(descriptor->m_Name);
    WriteWord(0xFFFF);
    WriteWord(descriptor->m_Schema);
    WriteCountWord(length);
    WriteBytes(descriptor->m_Name, length);
}

void CStream::WriteObject(const CMfcObject* object)
{
    const auto found = m_Map.find(object);
    if (found != m_Map.end()) {
        // The null object is entered with index 0 and so takes this path too.
        if (found->second < kBigIndex) {
            // Object references carry no top bit, which tells them apart from class tags: index 5
            // gives 0x0005.
            WriteWord(static_cast<std::uint16_t>(found->second));
        } else {
            WriteWord(kBigIndex);
            WriteLong(found->second);
        }
        return;
    }
    // A new object writes its class first, either as a new description or as a reference to a
    // known one.
    WriteClass(&object->GetClass());
    // Entered before its body, so that the body can refer back to it by index.
    if (HasFailed() || !Enter(object))
        return;
    object->Write(*this);
}

std::string CStream::ToNarrow(const std::string& utf8)
{
    // ASCII text is the same in Windows-1252, so it passes unchanged.
    if (IsAscii(utf8))
        return utf8;
    return Str::ConvertUnicodeToWindows1252(Str::ConvertUtf8ToUnicode(utf8));
}

std::u16string CStream::ToWide(const std::string& utf8)
{
    if (IsAscii(utf8))
        return std::u16string(utf8.begin(), utf8.end());
    return Str::ConvertUnicodeToUtf16(Str::ConvertUtf8ToUnicode(utf8));
}

void CStream::WriteTextLength(std::size_t length)
{
    // FE FF after the FF escape announces a wide text, so 0xFFFE needs the long form.
    if (length < 0xFF) {
        // 254 gives FE; 255 gives FF FF 00; 0xFFFE gives FF FF FF FE FF 00 00.
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(length));
    } else if (length < 0xFFFFFFFFu) {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteLong(static_cast<std::uint32_t>(length));
    } else {
        // Nothing is written for a length of 0xFFFFFFFF or more.
        Fail("a text is too long for its length field");
    }
}

void CStream::WriteUnits(const std::u16string& units)
{
    // Each unit is written low byte first.
    std::string bytes(units.size() * 2, '\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    WriteBytes(bytes.data(), bytes.size());
}

void CStream::WriteWideMarker()
{
    // The marker bytes are FF FE FF.
    WriteByte(0xFF);
    WriteWord(0xFFFE);
}

void CStream::WriteString(const std::string& text)
{
    const std::string narrow = ToNarrow(text);
    // No length prefix, only the converted bytes.
    WriteBytes(narrow.data(), narrow.size());
}

void CStream::WritePascalString(const char* text)
{
    WritePascalString(std::string(text ? text : ""));
}

void CStream::WritePascalString(const std::string& text)
{
    const std::string narrow = ToNarrow(text);
    WriteTextLength(narrow.size());
    // Checking HasFailed skips the body after a failed length, and also after any earlier failure.
    if (!HasFailed())
        WriteBytes(narrow.data(), narrow.size());
}

void CStream::WriteCountedUnits(const std::u16string& units)
{
    // The length counts UTF-16 units, not bytes.
    WriteTextLength(units.size());
    if (!HasFailed())
        WriteUnits(units);
}

void CStream::WriteWideResourceString(const std::wstring& text)
{
    // Unlike WriteWidePascalString, no wide marker comes before the length.
    WriteCountedUnits(Str::ConvertUnicodeToUtf16(text));
}

void CStream::WriteWidePascalString(const wchar_t* text)
{
    // The marker comes first, then the length and the units.
    WriteWideMarker();
    WriteCountedUnits(Str::ConvertUnicodeToUtf16(text ? std::wstring(text) : std::wstring()));
}

void CStream::WriteWidePascalString(const std::string& text)
{
    WriteWideMarker();
    WriteCountedUnits(ToWide(text));
}

void CStream::WriteUtf16String(const std::string& text)
{
    WriteCountedUnits(ToWide(text));
}

void CStream::WriteWideString(const std::string& text)
{
    // Only the units, with no marker and no length.
    WriteUnits(ToWide(text));
}

void CStream::WriteActionsString(const char* data, unsigned long size)
{
    // A null pointer gives an empty text; otherwise size bytes are taken as they are, NUL bytes
    // included.
    WritePascalString(data ? std::string(data, size) : std::string());
}

void CStream::WriteActionsString(const std::string& text)
{
    WritePascalString(text);
}

void CStream::WriteWideActionsString(const std::string& text)
{
    WriteWidePascalString(text);
}

void CStream::WriteText(const std::string& text)
{
    // Version 1 takes the 8-bit form; every other version takes the wide form with its marker.
    if (m_Version == Version1)
        WritePascalString(text);
    else
        WriteWidePascalString(text);
}

} // namespace Fla
