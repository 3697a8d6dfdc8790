#pragma once

#include "LowCoreBase/base/Stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Fla {

// Class descriptor of a record written with a class tag.
struct CMfcClass {
    const char* m_Name;
    std::uint16_t m_Schema;
};

class CStream;

// Root of every record of the document model.
class CObject {
public:
    virtual ~CObject() = default;
    virtual void Write(CStream& out) const = 0;
};

// A record that carries a class tag and can be referred to again by index.
class CMfcObject : public CObject {
public:
    CMfcObject() = default;
    // The object has no data of its own: identity is not copied.
    CMfcObject(const CMfcObject&) : CObject() {}
    CMfcObject& operator=(const CMfcObject&) { return *this; }

    virtual const CMfcClass& GetClass() const = 0;
};

// Writes the archive records of one document stream into an inner stream: little-endian
// numbers, class and object references through one shared index map, fixed-point forms
// and the text forms. Model texts are UTF-8; 8-bit forms hold Windows-1252 ('?' for what
// does not fit) and wide forms UTF-16.
//
// The writer never throws. A short write of the inner stream, or a count or index that no
// form of the format can hold, leaves the writer failed (HasFailed) and is not written, so
// the owner can refuse the whole stream instead of storing a corrupt one.
class CStream : public ::CStream {
public:
    enum Version : int { Version1 = 1, Version2 = 2, Version3 = 3, Version4 = 4 };

    // An owning writer deletes the inner stream with itself.
    CStream(::CStream* inner, bool owns);
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    long Read(void* buffer, long count) override;
    long Write(const void* buffer, long count) override;
    long Seek(long offset, SeekOrigin origin) override;
    long GetSize() const override;

    Version GetVersion() const { return m_Version; }
    void SetVersion(Version version) { m_Version = version; }
    // The one of four values that belongs to the save version.
    template <class T>
    T ByVersion(T v1, T v2, T v3, T v4) const
    {
        switch (m_Version) {
        case Version2: return v2;
        case Version3: return v3;
        case Version4: return v4;
        default: return v1;
        }
    }

    // Forgets every class and object written so far; the next index is 1.
    void ResetMap();

    // Numbers.
    void WriteByte(std::uint8_t value);
    void WriteWord(std::uint16_t value);
    void WriteLong(std::uint32_t value);
    void WriteDoubleFloat(double value);
    void WriteDouble16_16(double value);
    void WriteDouble8_8(double value);
    // The same 8.8 value in 32 bits, sign-extended.
    void WriteDouble8_8Long(double value);
    // Unsigned 8.16 fixed point in three bytes, the fraction word and then the whole
    // byte; a value outside 0 to 255 65535/65536 is clamped (and counted).
    void WriteDouble8_16(double value);
    // Counts of byte, word and long fields: a count the field cannot hold fails the writer.
    void WriteCountByte(std::size_t count);
    void WriteCountWord(std::size_t count);
    void WriteCountLong(std::size_t count);
    // A coordinate in twips written in 1/256 twip, clamped to the 32-bit range.
    void WriteScaledTwips(std::int64_t twips);
    void WriteBytes(const void* data, std::size_t size);

    // References.
    void WriteClass(const CMfcClass* descriptor);
    void WriteObject(const CMfcObject* object);

    // Texts.
    void WriteString(const std::string& text);
    void WritePascalString(const char* text);
    void WritePascalString(const std::string& text);
    void WriteWideResourceString(const std::wstring& text);
    void WriteWidePascalString(const wchar_t* text);
    void WriteWidePascalString(const std::string& text);
    void WriteUtf16String(const std::string& text);
    void WriteWideString(const std::string& text);
    void WriteActionsString(const char* data, unsigned long size);
    void WriteActionsString(const std::string& text);
    void WriteWideActionsString(const std::string& text);
    // The text form of the save version: 8-bit in version 1, wide otherwise.
    void WriteText(const std::string& text);

    // What the text forms store for a UTF-8 text, and how many units that is.
    static std::string ToNarrow(const std::string& utf8);
    static std::u16string ToWide(const std::string& utf8);

    bool HasFailed() const { return m_Failure != nullptr; }
    // Why the writer failed, empty when it did not.
    std::string GetFailure() const { return m_Failure ? m_Failure : ""; }
    // How many values were out of range and written clamped.
    std::size_t GetClampedCount() const { return m_Clamped; }

    // Indices of the reference map: at or above kBigIndex they take the long form, and
    // the map holds fewer than kMaxMapCount entries.
    static constexpr std::uint32_t kBigIndex = 0x7FFF;
    static constexpr std::uint32_t kMaxMapCount = 0x3FFFFFFE;

private:
    void Fail(const char* reason);
    // The length prefix of texts: a byte, or FF and a word, or FF FFFF and a long.
    void WriteTextLength(std::size_t length);
    void WriteUnits(const std::u16string& units);
    void WriteCountedUnits(const std::u16string& units);
    void WriteWideMarker();
    // Enters an address into the map; false (and the writer failed) when it is full.
    bool Enter(const void* address);

    ::CStream* m_Inner;
    std::unique_ptr<::CStream> m_OwnedInner;
    std::unordered_map<const void*, std::uint32_t> m_Map;
    Version m_Version = Version1;
    const char* m_Failure = nullptr;
    std::size_t m_Clamped = 0;
};

} // namespace Fla
