#pragma once

#include "LowCore/core/FixedPoint.h"
#include "LowCore/core/LowCoreObject.h"

#include <cstdint>
#include <cstdio>

// The memory buffer on which every SWF object reads and writes itself: a byte
// position plus a bit offset inside the current byte, bit fields most significant bit
// first, little-endian numbers. It owns its bytes or is a view on bytes another stream
// owns (tag and action bodies are read through views, never copied). A read past the
// end never reads outside the buffer: it fails, leaves the stream at its end and
// records how many bytes were lacking (the deficit).
class CSWFStream : public CLowCoreObject {
public:
    // The largest stream: SWF lengths are 32-bit.
    static constexpr std::uint64_t kMaxSize = 0xFFFFFFFFu;

    CSWFStream() = default;
    CSWFStream(const CSWFStream&) = delete;
    CSWFStream& operator=(const CSWFStream&) = delete;
    CSWFStream(CSWFStream&& other) noexcept;
    CSWFStream& operator=(CSWFStream&& other) noexcept;
    ~CSWFStream() override;

    int GetClassID() const override { return ID_CSWFStream; }

    // Buffer and lifetime.
    bool SetMemorySize(unsigned long n);
    void PSetSize(unsigned long n);
    bool SetSize(unsigned long n);
    // Empties the stream but keeps an owned allocation, for reuse.
    void Empty();
    // Makes the stream a view of `len` bytes at `p`, owned by someone who outlives it.
    bool Assign(const void* p, unsigned long len);
    // A copy: owned bytes are copied, a view stays a view of the same bytes. The
    // copy has the position, bit offset and deficit of the source, not its sink.
    std::unique_ptr<CSWFStream> MakeCopy() const;
    // Opens (n > 0) or closes (n < 0) a gap of |n| bytes at the position.
    bool Insert(long n);
    // Takes over a buffer from std::malloc holding `size` valid bytes of `capacity`;
    // the position becomes `position` at a byte boundary.
    void Adopt(std::uint8_t* data, std::uint64_t size, std::uint64_t capacity, std::uint64_t position);

    bool LoadFromFile(const char* path);
    bool SaveToFile(const char* path) const;
    bool LoadFromFile(std::FILE* f);
    // Reads n bytes of a file at the position, growing the stream.
    bool WriteFile(std::FILE* f, unsigned long n);

    const std::uint8_t* GetData() const { return m_Data; }
    std::uint8_t* GetData() { return m_Data; }
    unsigned long GetPosition() const { return m_Data ? m_Position : 0; }
    unsigned long GetSize() const { return m_Data ? m_Size : 0; }
    unsigned char GetBit() const { return (m_Data == nullptr || m_Size == 0) ? 8 : m_Bit; }
    // The deficit when the stream ran short, else the bytes from the position to the end.
    long GetDataRest() const;
    long GetDeficit() const { return m_Deficit; }
    bool IsView() const { return !m_OwnsData; }

    // For a stream whose bytes are read once, front to back, and not looked at again
    // (a movie being loaded): the whole pages the reader has passed then go back to
    // the system as it goes, so that the bytes and what is read from them are not
    // both held in full. Passed bytes read as zeros afterwards.
    void SetReadOnce(bool readOnce) { m_ReadOnce = readOnce; }
    // Readers of such a stream call this after moving from `from` to the position.
    void GiveBackPassed(std::uint64_t from);

    // Position.
    void SetPosition(unsigned long p);
    void SetBit(unsigned char b) { m_Bit = (b >= 1 && b <= 8) ? b : 8; }
    // Moves to the next byte boundary when inside a byte.
    void FlushBits();

    // Bit fields (n from 0 to 32).
    bool ReadBits(unsigned long* out, unsigned char n);
    bool WriteBits(unsigned long value, unsigned char n);
    bool ReadS(long* out, unsigned char n);
    unsigned long GetU(unsigned char n);
    long GetS(unsigned char n);
    bool ReadBool(bool* out);
    bool GetBool();

    // Integers.
    bool ReadU8(std::uint8_t* out);
    std::uint8_t GetU8();
    bool ReadU16(std::uint16_t* out);
    std::uint16_t GetU16();
    std::int16_t GetS16();
    bool ReadU32(std::uint32_t* out);
    std::uint32_t GetU32();
    bool WriteU8(std::uint8_t v) { return WriteBits(v, 8); }
    bool WriteU16(std::uint16_t v);
    bool WriteS16(std::int16_t v) { return WriteU16(static_cast<std::uint16_t>(v)); }
    bool WriteU32(std::uint32_t v);

    // Fixed point (held exactly, 0 when the read fails) and floats.
    Fixed16 GetFixed();
    bool WriteFixed(Fixed16 x);
    Fixed8 GetFixed8();
    bool WriteFixed8(Fixed8 x);
    UFixed8 GetUFixed8();
    bool WriteUFixed8(UFixed8 x);
    // A signed n-bit field of 16.16 (n up to 32).
    Fixed16 GetFixedN(unsigned char n);
    bool WriteFixedN(Fixed16 x, unsigned char n);
    bool ReadFloat(float* out);
    float GetFloat();
    bool WriteFloat(float x);
    bool ReadDouble(double* out);
    double GetDouble();
    bool WriteDouble(double x);
    bool ReadFloat16(float* out);
    bool WriteFloat16(float x);

    // Buffers.
    bool ReadBuf(void* dst, unsigned long n);
    bool WriteBuf(const void* src, unsigned long n);
    bool ReadStream(CSWFStream* dst, unsigned long n);
    bool WriteStream(CSWFStream* src, unsigned long n);

    // Tag and action records. The body becomes a view of the record's bytes.
    bool GetNexTag(std::uint16_t* code, bool* isLong, CSWFStream* body);
    bool GetNextAction(std::uint8_t* code, CSWFStream* body);
    bool AppendTag(std::uint16_t code, bool forceLong, CSWFStream* body);
    bool AppendAction(std::uint8_t code, CSWFStream* body);

    CSWFMessageSink* m_Sink = nullptr;

private:
    // Makes room for `end` bytes, growing the allocation geometrically; the bytes it
    // adds read as zeros.
    bool EnsureSize(std::uint64_t end);
    // The same for a caller that writes every byte it adds at once: they are not
    // zeroed first, which would write each of them twice.
    bool Extend(std::uint64_t end);
    // Bytes touched by an n-bit field from the current bit offset.
    std::uint64_t FieldBytes(unsigned char n) const { return (n + 8u - m_Bit + 7u) / 8u; }
    // Moves past an n-bit field read or written from the current bit offset.
    void PassBits(unsigned char n);
    void FailRead(std::uint64_t needed);
    // Makes `body` a view of the next `length` bytes and moves past them; reports and
    // fails when they run past the end.
    bool TakeRecordBody(std::uint64_t length, CSWFStream* body, const char* format, int code)
        __attribute__((format(printf, 4, 0)));
    void Release();

    std::uint8_t* m_Data = nullptr;
    std::uint64_t m_Position = 0;
    std::uint64_t m_Size = 0;
    std::uint64_t m_Capacity = 0;
    long m_Deficit = 0;
    bool m_OwnsData = true;
    unsigned char m_Bit = 8;
    bool m_ReadOnce = false;
};

// Replaces `target` with a copy of `source` (taking the source's sink), or with an
// empty stream reporting to `sink` for null; nothing when they are the same stream.
void ReplaceStream(std::unique_ptr<CSWFStream>& target, const CSWFStream* source, CSWFMessageSink* sink);

// The raw field read and write at a byte pointer whose first byte has `bit` bits left.
long SReadBits(const void* p, long bit, long n);
void SWriteBits(void* p, unsigned long value, long bit, long n);

// The file's length, found by seeking; 0 for a null file or a failed seek.
long GetFileSize(std::FILE* f);

namespace Math {
std::uint32_t SwapBytes(std::uint32_t v);
}
