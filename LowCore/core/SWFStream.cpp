/*
 * Implements the byte buffer that SWF objects read and write themselves through: a byte position
 * plus m_Bit, the bits still unread in the current byte (8 means aligned). Owned buffers grow by
 * realloc and can be resized, while views borrow another buffer and refuse any growth. Numbers are
 * built from bit reads, which deliver the first byte as most significant, then byte-swapped into
 * little-endian order. A read that runs short never touches bytes past the size: it moves to the
 * end and subtracts the lacking bytes from m_Deficit. Tag and action bodies come back as views
 * into this buffer, so they are valid only while it is neither reallocated nor freed.
 */
#include "LowCore/core/SWFStream.h"

#include "LowCoreBase/base/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::int32_t RoundHalfAway(float product)
{
    const float r = product > 0 ? product + 0.5f : product - 0.5f;
    if (std::isnan(r))
        return 0;
    // The float constant equals 2^31, so any r at or above it is clamped here rather than
    // overflowing the cast.
    if (r >= 2147483647.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

// Swaps the two low bytes and drops the rest of v, so 0x1234 becomes 0x3412.
std::uint16_t Swap16(std::uint32_t v) { return static_cast<std::uint16_t>(((v & 0xFF) << 8) | ((v >> 8) & 0xFF)); }

} // namespace

namespace Math {
// Reverses all four bytes, so 0x11223344 becomes 0x44332211.
std::uint32_t SwapBytes(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
} // namespace Math

long SReadBits(const void* p, long bit, long n)
{
    // The field lies within the bytes it touches, five at most (32 bits after seven
    // read): they are read at once and the field shifted out of them, rather than bit
    // run by bit run, which the shapes' records of a large movie make millions of.
    const auto* b = static_cast<const std::uint8_t*>(p);
    const long skipped = 8 - bit;
    // Example with bit=3 and n=10: 5 bits are already used, so the field needs (5+10+7)/8 = 2
    // bytes. The 16 bits are then shifted right by 16-5-10 = 1, and the low 10 bits are kept.
    const long bytes = (skipped + n + 7) / 8;
    std::uint64_t v = 0;
    for (long k = 0; k < bytes; ++k)
        v = (v << 8) | b[k];
    v >>= bytes * 8 - skipped - n;
    return static_cast<long>(v & ((std::uint64_t{1} << n) - 1));
}

// Writes the n low bits of value, most significant first, into the bits left in each byte while
// keeping that byte's other bits. Example with bit=3, n=5, value=10110b: the low 3 bits of *b get
// 101. The next byte's top 2 bits get 10.
void SWriteBits(void* p, unsigned long value, long bit, long n)
{
    auto* b = static_cast<std::uint8_t*>(p);
    long left = bit;
    while (n > 0) {
        const long take = std::min(left, n);
        const unsigned mask = (1u << take) - 1u;
        const unsigned bits = static_cast<unsigned>(value >> (n - take)) & mask;
        const int shift = static_cast<int>(left - take);
        *b = static_cast<std::uint8_t>((*b & ~(mask << shift)) | (bits << shift));
        n -= take;
        left -= take;
        if (left == 0) {
            ++b;
            left = 8;
        }
    }
}

// MakeCopy does not carry the sink, so the source's sink is set explicitly; a null source gives an
// empty owning stream that reports to `sink`.
void ReplaceStream(std::unique_ptr<CSWFStream>& target, const CSWFStream* source, CSWFMessageSink* sink)
{
    if (source != nullptr && source == target.get())
        return;
    if (source == nullptr) {
        target = std::make_unique<CSWFStream>();
        target->m_Sink = sink;
        return;
    }
    target = source->MakeCopy();
    target->m_Sink = source->m_Sink;
}

// Acts only for read-once streams and only once the position crosses a mebibyte step. It releases
// whole pages from the step holding `from` up to the step holding the position.
void CSWFStream::GiveBackPassed(std::uint64_t from)
{
    // In steps of a mebibyte, so that a movie of many small tags makes few calls.
    constexpr std::uint64_t kStep = 1u << 20;
    const std::uint64_t to = std::min(m_Position, m_Size);
    if (!m_ReadOnce || m_Data == nullptr || to <= from || to / kStep == from / kStep)
        return;
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(m_Data);
    // begin rounds up and end rounds down to page boundaries, so only pages lying wholly in passed
    // steps are released. The pages still holding the current step's unread bytes are kept.
    const std::uintptr_t begin = (base + from / kStep * kStep + page - 1) / page * page;
    const std::uintptr_t end = (base + to / kStep * kStep) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// Measures by seeking to the end and then restores the caller's file position.
long GetFileSize(std::FILE* f)
{
    if (f == nullptr)
        return 0;
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end < 0 ? 0 : end;
}

// The members start from their defaults, so the move assignment's Release sees an empty owning
// stream.
CSWFStream::CSWFStream(CSWFStream&& other) noexcept
{
    *this = std::move(other);
}

CSWFStream& CSWFStream::operator=(CSWFStream&& other) noexcept
{
    if (this == &other)
        return *this;
    // Frees this stream's own buffer before taking over the other's pointer.
    Release();
    m_Sink = other.m_Sink;
    m_Data = other.m_Data;
    m_Position = other.m_Position;
    m_Size = other.m_Size;
    m_Capacity = other.m_Capacity;
    m_Deficit = other.m_Deficit;
    m_OwnsData = other.m_OwnsData;
    m_Bit = other.m_Bit;
    m_ReadOnce = other.m_ReadOnce;
    // The source is left as an empty, aligned owning stream, so its destructor frees nothing; it
    // keeps its sink.
    other.m_ReadOnce = false;
    other.m_Data = nullptr;
    other.m_Size = other.m_Position = other.m_Capacity = 0;
    other.m_Deficit = 0;
    other.m_OwnsData = true;
    other.m_Bit = 8;
    return *this;
}

CSWFStream::~CSWFStream()
{
    Release();
}

// Frees only owned bytes. m_Size and m_Position are left for callers to reset, and GetSize and
// GetPosition report 0 anyway once m_Data is null.
void CSWFStream::Release()
{
    if (m_OwnsData)
        std::free(m_Data);
    m_Data = nullptr;
    m_Capacity = 0;
}

// Sets the allocation itself, unlike PSetSize; shrinking below the size trims the size, and the
// position with it. Views and sizes above kMaxSize fail.
bool CSWFStream::SetMemorySize(unsigned long n)
{
    if (!m_OwnsData || n > kMaxSize)
        return false;
    if (n == m_Capacity)
        return true;
    if (n == 0) {
        Release();
        m_Size = m_Position = 0;
        m_Bit = 8;
        return true;
    }
    // On failure realloc leaves the old block in place, so the stream stays as it was.
    auto* p = static_cast<std::uint8_t*>(m_Data ? std::realloc(m_Data, n) : std::calloc(n, 1));
    if (p == nullptr) {
        return false;
    }
    m_Data = p;
    m_Capacity = n;
    if (m_Size > n)
        m_Size = n;
    if (m_Position > m_Size) {
        m_Position = m_Size;
        m_Bit = 8;
    }
    return true;
}

// Grows capacity by half again, with a floor of 64 bytes. From capacity 100, end 101 gives 150; an
// empty stream asking for 10 gets 64. The size is raised without zeroing.
bool CSWFStream::Extend(std::uint64_t end)
{
    if (end <= m_Size)
        return true;
    if (!m_OwnsData || end > kMaxSize)
        return false;
    if (end > m_Capacity) {
        std::uint64_t cap = std::max<std::uint64_t>(end, m_Capacity + m_Capacity / 2);
        cap = std::min<std::uint64_t>(std::max<std::uint64_t>(cap, 64), kMaxSize);
        auto* p = static_cast<std::uint8_t*>(std::realloc(m_Data, cap));
        if (p == nullptr)
            return false;
        m_Data = p;
        m_Capacity = cap;
    }
    m_Size = end;
    return true;
}

bool CSWFStream::EnsureSize(std::uint64_t end)
{
    const std::uint64_t old = m_Size;
    if (!Extend(end))
        return false;
    if (end > old)
        std::memset(m_Data + old, 0, end - old);
    return true;
}

// No-op for views. Growth within capacity zero-fills in place, and growth beyond it goes through
// EnsureSize. A shrink clamps the position, and shrinking to 0 frees the allocation.
void CSWFStream::PSetSize(unsigned long n)
{
    if (!m_OwnsData || (m_Data != nullptr && n == m_Size))
        return;
    m_Deficit = 0;
    if (n > m_Size && n <= m_Capacity) {
        std::memset(m_Data + m_Size, 0, n - m_Size);
        m_Size = n;
        return;
    }
    if (n > m_Size) {
        // A failed first allocation leaves no buffer, so size and position are reset; a failed
        // growth of an existing buffer keeps the old size.
        if (!EnsureSize(n) && m_Data == nullptr) {
            m_Size = m_Position = 0;
            m_Bit = 8;
        }
        return;
    }
    m_Size = n;
    if (n == 0) {
        SetMemorySize(0);
        return;
    }
    if (m_Position > n) {
        m_Position = n;
        m_Bit = 8;
    }
}

// A view turns into an empty owning stream; an owned allocation keeps its capacity.
void CSWFStream::Empty()
{
    if (!m_OwnsData) {
        Assign(nullptr, 0);
        m_OwnsData = true;
    }
    m_Size = m_Position = 0;
    m_Bit = 8;
    m_Deficit = 0;
}

// For a view PSetSize changes nothing, so this succeeds only when n already is the view's size.
bool CSWFStream::SetSize(unsigned long n)
{
    PSetSize(n);
    return GetSize() == n;
}

bool CSWFStream::Assign(const void* p, unsigned long len)
{
    Release();
    m_OwnsData = false;
    // With len 0 the data pointer is null, so the old position, though untouched, reads as 0.
    m_Data = len ? const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(p)) : nullptr;
    m_Size = len;
    if (len != 0) {
        m_Position = 0;
        m_Bit = 8;
        m_Deficit = 0;
    } else {
        m_Size = 0;
    }
    return true;
}

std::unique_ptr<CSWFStream> CSWFStream::MakeCopy() const
{
    auto copy = std::make_unique<CSWFStream>();
    // If the copy's allocation fails it stays empty, and its position clamps to 0.
    if (m_OwnsData) {
        if (m_Size != 0 && copy->Extend(m_Size))
            std::memcpy(copy->m_Data, m_Data, m_Size);
    } else {
        copy->Assign(m_Data, static_cast<unsigned long>(m_Size));
    }
    copy->m_Position = std::min(m_Position, copy->m_Size);
    copy->m_Bit = m_Bit;
    copy->m_Deficit = m_Deficit;
    return copy;
}

// Opening a gap grows the stream with zeros and moves the tail beyond the position forward by n.
// The gap keeps whatever bytes were there, so the caller overwrites them. Example: with size 10,
// position 4 and n=3, bytes 4..9 move to 7..12.
bool CSWFStream::Insert(long n)
{
    if (n == 0 || !m_OwnsData)
        return n == 0;
    if (n > 0) {
        const std::uint64_t old = m_Size;
        if (!EnsureSize(old + static_cast<std::uint64_t>(n)))
            return false;
        std::memmove(m_Data + m_Position + n, m_Data + m_Position, old - m_Position);
        return true;
    }
    const std::uint64_t cut = static_cast<std::uint64_t>(-n);
    // A cut as large as the whole stream empties it wherever the position is. A smaller cut
    // removes at most the bytes after the position: with size 10, position 8 and n=-5, only 2 go.
    if (cut >= m_Size) {
        PSetSize(0);
        return true;
    }
    const std::uint64_t avail = m_Size - m_Position;
    const std::uint64_t removed = std::min(cut, avail);
    std::memmove(m_Data + m_Position, m_Data + m_Position + removed, avail - removed);
    m_Size -= removed;
    return true;
}

// The buffer will later be released with std::free, and the position is clamped to the size.
void CSWFStream::Adopt(std::uint8_t* data, std::uint64_t size, std::uint64_t capacity, std::uint64_t position)
{
    Release();
    m_OwnsData = true;
    m_Data = data;
    m_Size = size;
    m_Capacity = capacity;
    m_Position = std::min(position, size);
    m_Bit = 8;
    m_Deficit = 0;
}

bool CSWFStream::LoadFromFile(std::FILE* f)
{
    if (f == nullptr)
        return false;
    // Rewinding first makes GetFileSize measure, and restore, from the start. WriteFile then fills
    // the emptied stream from byte 0.
    std::rewind(f);
    const long size = GetFileSize(f);
    PSetSize(0);
    m_Position = 0;
    m_Bit = 8;
    if (size > 0 && !WriteFile(f, static_cast<unsigned long>(size)))
        return false;
    // Back to the start so that the loaded bytes can be read; an empty file gives an empty stream
    // and true.
    m_Position = 0;
    m_Bit = 8;
    return true;
}

bool CSWFStream::LoadFromFile(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    const bool ok = LoadFromFile(f);
    std::fclose(f);
    return ok;
}

bool CSWFStream::WriteFile(std::FILE* f, unsigned long n)
{
    const std::uint64_t old = m_Size;
    // Extend rather than EnsureSize because fread fills the new room; only a short read's
    // remainder is zeroed below.
    if (f == nullptr || n == 0 || !Extend(m_Position + n))
        return false;
    const size_t got = std::fread(m_Data + m_Position, 1, n, f);
    // The position advances by the bytes actually read: asking 100 bytes and getting 60 sets size
    // 100 and position 60, and returns false.
    m_Position += got;
    // What a short read leaves unread of the new room reads as zeros, as all new room does.
    if (const std::uint64_t filled = std::max<std::uint64_t>(old, m_Position); filled < m_Size)
        std::memset(m_Data + filled, 0, m_Size - filled);
    return got == n;
}

// A recorded shortfall is reported as a negative value in place of the remaining byte count.
long CSWFStream::GetDataRest() const
{
    if (m_Deficit < 0)
        return m_Deficit;
    return static_cast<long>(GetSize() - GetPosition());
}

// Seeking past the end records the excess as deficit and stops at the end: with size 10,
// SetPosition(15) leaves position 10 and deficit -5. The bit offset is not changed.
void CSWFStream::SetPosition(unsigned long p)
{
    if (p == m_Position)
        return;
    if (p > m_Size) {
        m_Deficit -= static_cast<long>(p - m_Size);
        m_Position = m_Size;
        return;
    }
    m_Position = p;
    m_Deficit = 0;
}

void CSWFStream::FlushBits()
{
    if (m_Data == nullptr || m_Bit == 8)
        return;
    m_Bit = 8;
    // At the end of the buffer a zero byte is added so the position stays within the size; if
    // growth fails, only the bit offset is reset.
    if (m_Position >= m_Size && !EnsureSize(m_Position + 1))
        return;
    ++m_Position;
}

// Example: with size 10, position 8 and 5 bytes needed, the deficit drops by 3 and the position
// moves to 10.
void CSWFStream::FailRead(std::uint64_t needed)
{
    const std::uint64_t have = m_Size > m_Position ? m_Size - m_Position : 0;
    m_Deficit -= static_cast<long>(needed - have);
    m_Position = m_Size;
    m_Bit = 8;
}

// Keeps m_Bit within 1..8. With m_Bit=3 and n=10 the position advances 1 byte and m_Bit becomes 1.
// With m_Bit=3 and n=3 it becomes 0, which wraps to the next byte with 8.
void CSWFStream::PassBits(unsigned char n)
{
    m_Position += n / 8u;
    int bit = m_Bit - (n % 8);
    if (bit <= 0) {
        ++m_Position;
        bit += 8;
    }
    m_Bit = static_cast<unsigned char>(bit);
}

bool CSWFStream::ReadBits(unsigned long* out, unsigned char n)
{
    if (n == 0)
        return true;
    // A width over 32 fails without recording any deficit.
    if (n > 32)
        return false;
    // Every touched byte is checked before SReadBits reads them whole. With m_Bit=3 and n=10 that
    // is 2 bytes.
    const std::uint64_t touched = FieldBytes(n);
    if (m_Data == nullptr || m_Position + touched > m_Size) {
        FailRead(touched);
        return false;
    }
    const auto v = static_cast<unsigned long>(SReadBits(m_Data + m_Position, m_Bit, n));
    PassBits(n);
    if (out)
        *out = v;
    return true;
}

bool CSWFStream::WriteBits(unsigned long value, unsigned char n)
{
    if (n == 0)
        return true;
    if (n > 32)
        return false;
    const std::uint64_t touched = FieldBytes(n);
    // New bytes are zeroed, since SWriteBits keeps the bits around the field.
    if (m_Position + touched > GetSize() && !EnsureSize(m_Position + touched)) {
        m_Deficit -= static_cast<long>(touched);
        return false;
    }
    // Fast path for a whole aligned byte.
    if (m_Bit == 8 && n == 8) {
        m_Data[m_Position++] = static_cast<std::uint8_t>(value);
        return true;
    }
    SWriteBits(m_Data + m_Position, value, m_Bit, n);
    PassBits(n);
    return true;
}

bool CSWFStream::ReadS(long* out, unsigned char n)
{
    if (n == 0)
        return true;
    unsigned long v;
    if (!ReadBits(&v, n))
        return false;
    long r;
    // Sign-extends from bit n-1: with n=4, v=1100b (12) gives 12-16 = -4; 32 bits go through int32
    // instead.
    if (n < 32 && (v & (1ul << (n - 1))))
        r = static_cast<long>(v) - (1l << n);
    else if (n == 32)
        r = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    else
        r = static_cast<long>(v);
    if (out)
        *out = r;
    return true;
}

// Failure also gives 0, so only the deficit tells it from a real zero.
unsigned long CSWFStream::GetU(unsigned char n)
{
    unsigned long v = 0;
    return ReadBits(&v, n) ? v : 0;
}

long CSWFStream::GetS(unsigned char n)
{
    long v = 0;
    return ReadS(&v, n) ? v : 0;
}

bool CSWFStream::ReadBool(bool* out)
{
    unsigned long v;
    if (!ReadBits(&v, 1))
        return false;
    if (out)
        *out = v != 0;
    return true;
}

bool CSWFStream::GetBool() { return GetU(1) != 0; }

bool CSWFStream::ReadU8(std::uint8_t* out)
{
    // Fast path for aligned data; unaligned or short reads go through ReadBits, which records the
    // shortfall.
    if (m_Bit == 8 && m_Data != nullptr && m_Position < m_Size) {
        if (out)
            *out = m_Data[m_Position];
        ++m_Position;
        return true;
    }
    unsigned long v;
    if (!ReadBits(&v, 8))
        return false;
    if (out)
        *out = static_cast<std::uint8_t>(v);
    return true;
}

std::uint8_t CSWFStream::GetU8()
{
    std::uint8_t v = 0;
    return ReadU8(&v) ? v : 0;
}

bool CSWFStream::ReadU16(std::uint16_t* out)
{
    if (m_Bit == 8 && m_Data != nullptr && m_Position + 2 <= m_Size) {
        if (out)
            *out = static_cast<std::uint16_t>(m_Data[m_Position] | (m_Data[m_Position + 1] << 8));
        m_Position += 2;
        return true;
    }
    unsigned long v;
    if (!ReadBits(&v, 16))
        return false;
    // ReadBits puts the first byte high, so bytes 0x34 0x12 arrive as 0x3412 and swap to 0x1234,
    // the little-endian value.
    if (out)
        *out = Swap16(static_cast<std::uint32_t>(v));
    return true;
}

std::uint16_t CSWFStream::GetU16()
{
    std::uint16_t v = 0;
    return ReadU16(&v) ? v : 0;
}

// The 16 bits are reinterpreted as two's complement, so 0xFFFF reads as -1.
std::int16_t CSWFStream::GetS16() { return static_cast<std::int16_t>(GetU16()); }

bool CSWFStream::ReadU32(std::uint32_t* out)
{
    if (m_Bit == 8 && m_Data != nullptr && m_Position + 4 <= m_Size) {
        const std::uint8_t* p = m_Data + m_Position;
        if (out)
            *out = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
                 | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        m_Position += 4;
        return true;
    }
    unsigned long v;
    if (!ReadBits(&v, 32))
        return false;
    if (out)
        *out = Math::SwapBytes(static_cast<std::uint32_t>(v));
    return true;
}

std::uint32_t CSWFStream::GetU32()
{
    std::uint32_t v = 0;
    return ReadU32(&v) ? v : 0;
}

// WriteBits emits the most significant byte first, so swapping makes 0x1234 go out as 0x34 then
// 0x12.
bool CSWFStream::WriteU16(std::uint16_t v) { return WriteBits(Swap16(v), 16); }
bool CSWFStream::WriteU32(std::uint32_t v) { return WriteBits(Math::SwapBytes(v), 32); }

Fixed16 CSWFStream::GetFixed()
{
    std::uint32_t v;
    if (!ReadU32(&v))
        return {};
    // The 32 raw bits become the fixed value's raw representation unchanged.
    return Fixed16::FromRaw(static_cast<std::int32_t>(v));
}

bool CSWFStream::WriteFixed(Fixed16 x)
{
    return WriteU32(static_cast<std::uint32_t>(x.GetRaw()));
}

Fixed8 CSWFStream::GetFixed8()
{
    std::uint16_t v;
    if (!ReadU16(&v))
        return {};
    return Fixed8::FromRaw(static_cast<std::int16_t>(v));
}

bool CSWFStream::WriteFixed8(Fixed8 x)
{
    return WriteU16(static_cast<std::uint16_t>(x.GetRaw()));
}

UFixed8 CSWFStream::GetUFixed8()
{
    std::uint16_t v;
    if (!ReadU16(&v))
        return {};
    return UFixed8::FromRaw(v);
}

bool CSWFStream::WriteUFixed8(UFixed8 x)
{
    return WriteU16(x.GetRaw());
}

Fixed16 CSWFStream::GetFixedN(unsigned char n)
{
    long v;
    if (n == 0 || !ReadS(&v, n))
        return {};
    return Fixed16::FromRaw(static_cast<std::int32_t>(v));
}

bool CSWFStream::WriteFixedN(Fixed16 x, unsigned char n)
{
    const auto v = static_cast<std::uint32_t>(x.GetRaw());
    // The raw value is masked to n bits, so a negative raw of 0xFFFFFFFF with n=20 writes 0xFFFFF;
    // n=32 skips the mask because shifting by 32 is undefined.
    return WriteBits(n >= 32 ? v : (v & ((1u << n) - 1u)), n);
}

bool CSWFStream::ReadFloat(float* out)
{
    std::uint32_t v;
    if (!ReadU32(&v))
        return false;
    // The little-endian 32 bits are copied as the float's bit pattern.
    if (out)
        std::memcpy(out, &v, 4);
    return true;
}

float CSWFStream::GetFloat()
{
    float f = 0;
    return ReadFloat(&f) ? f : 0;
}

bool CSWFStream::WriteFloat(float x)
{
    std::uint32_t v;
    std::memcpy(&v, &x, 4);
    return WriteU32(v);
}

bool CSWFStream::ReadDouble(double* out)
{
    std::uint32_t hi, lo;
    if (!ReadU32(&hi) || !ReadU32(&lo))
        return false;
    // The word read first becomes the high half of the double's bits; WriteDouble writes them in
    // the same order.
    const std::uint64_t bits = (static_cast<std::uint64_t>(hi) << 32) | lo;
    if (out)
        std::memcpy(out, &bits, 8);
    return true;
}

double CSWFStream::GetDouble()
{
    double d = 0;
    return ReadDouble(&d) ? d : 0;
}

bool CSWFStream::WriteDouble(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return WriteU32(static_cast<std::uint32_t>(bits >> 32)) && WriteU32(static_cast<std::uint32_t>(bits));
}

bool CSWFStream::ReadFloat16(float* out)
{
    if (out == nullptr)
        return false;
    std::uint16_t v;
    if (!ReadU16(&v)) {
        *out = 0;
        return false;
    }
    const bool negative = (v & 0x8000) != 0;
    const int e = (v >> 10) & 0x1F;
    const int m = v & 0x3FF;
    double r;
    // Exponent 31 never reads as infinity or NaN. It reads as 65504 = 2047*2^5, negative only when
    // the mantissa is zero.
    if (e == 31)
        r = (m == 0 && negative) ? -65504.0 : 65504.0;
    else if (e == 0)
        r = (negative ? -1 : 1) * std::ldexp(static_cast<double>(m), -24);
    else
        r = (negative ? -1 : 1) * std::ldexp(static_cast<double>(1024 + m), e - 25);
    *out = static_cast<float>(r);
    return true;
}

bool CSWFStream::WriteFloat16(float x)
{
    if (std::isnan(x))
        return WriteU16(0);
    const std::uint16_t sign = std::signbit(x) ? 0x8000 : 0;
    // Zero keeps its sign, and magnitudes below 2^-14 are written as the subnormals
    // the reader makes of them (M times 2^-24), so that every pattern read writes back.
    if (std::fabs(x) < std::ldexp(1.0f, -14)) {
        const int mantissa = RoundHalfAway(std::fabs(x) * 16777216.0f);
        return WriteU16(static_cast<std::uint16_t>(sign + mantissa));   // 1024 carries into exponent 1
    }
    int e;
    // frexp gives a significand in [0.5, 1); the format wants [1, 2).
    const float m = std::frexp(std::fabs(x), &e) * 2.0f;
    // Example: 1.0 gives frexp 0.5 with e=1, so m=1.0 and exponent 15. The mantissa is 1024-1024 =
    // 0, which writes 0x3C00.
    const int exponent = e - 1 + 15;
    if (exponent >= 31)
        return WriteU16(static_cast<std::uint16_t>(sign | (31 << 10) | 0x3FF));
    const int mantissa = RoundHalfAway(m * 1024.0f) - 1024;
    // Adding rather than OR-ing lets a mantissa rounded up to 1024 carry into the exponent: 1.9999
    // rounds to 2048 and writes as 2.0.
    return WriteU16(static_cast<std::uint16_t>(sign + (exponent << 10) + mantissa));
}

bool CSWFStream::ReadBuf(void* dst, unsigned long n)
{
    if (n == 0)
        return true;
    const std::uint64_t have = (m_Data != nullptr && m_Size > m_Position) ? m_Size - m_Position : 0;
    if (m_Bit != 8) {
        // Unaligned: byte by byte through the bit reader.
        auto* d = static_cast<std::uint8_t*>(dst);
        // A failure partway leaves the earlier bytes already stored in dst.
        for (unsigned long k = 0; k < n; ++k) {
            unsigned long v;
            if (!ReadBits(&v, 8))
                return false;
            d[k] = static_cast<std::uint8_t>(v);
        }
        return true;
    }
    const std::uint64_t take = std::min<std::uint64_t>(have, n);
    if (take)
        std::memcpy(dst, m_Data + m_Position, take);
    m_Position += take;
    // A short read copies what is there and records the rest. With 3 bytes left and n=5 it copies
    // 3, subtracts 2 from the deficit and returns false.
    if (take < n) {
        m_Deficit -= static_cast<long>(n - take);
        return false;
    }
    return true;
}

bool CSWFStream::WriteBuf(const void* src, unsigned long n)
{
    if (n == 0)
        return true;
    if (m_Bit != 8) {
        const auto* s = static_cast<const std::uint8_t*>(src);
        for (unsigned long k = 0; k < n; ++k)
            if (!WriteBits(s[k], 8))
                return false;
        return true;
    }
    // Extend is used because every new byte is written below, and memmove allows src to lie inside
    // this buffer.
    if (!Extend(m_Position + n)) {
        m_Deficit -= static_cast<long>(n);
        return false;
    }
    std::memmove(m_Data + m_Position, src, n);
    m_Position += n;
    return true;
}

bool CSWFStream::ReadStream(CSWFStream* dst, unsigned long n)
{
    if (dst == nullptr)
        return false;
    if (n == 0)
        return true;
    const std::uint64_t have = (m_Data != nullptr && m_Size > m_Position) ? m_Size - m_Position : 0;
    if (m_Bit != 8 || have < n) {
        // Short or unaligned: the bytes that are there go through a buffer no larger
        // than they are (a length from the file may be anything), and the read
        // records the shortfall as usual.
        const std::uint64_t whole = (m_Bit == 8 || have == 0) ? have : (have * 8 - (8u - m_Bit)) / 8;
        const auto available = static_cast<unsigned long>(std::min<std::uint64_t>(whole, n));
        std::string tmp(available, '\0');
        const bool ok = ReadBuf(tmp.data(), available) && available == n;
        if (available < n) {
            m_Deficit -= static_cast<long>(n - available);
            m_Position = m_Size;
            m_Bit = 8;
        }
        // The available bytes reach dst even when the read falls short, but the result is then
        // false.
        return dst->WriteBuf(tmp.data(), available) && ok;
    }
    // The aligned, complete case copies straight from this buffer to dst.
    if (!dst->WriteBuf(m_Data + m_Position, n))
        return false;
    m_Position += n;
    return true;
}

bool CSWFStream::WriteStream(CSWFStream* src, unsigned long n)
{
    // Moves n bytes from src's current position to this stream's position.
    return src != nullptr && src->ReadStream(this, n);
}

bool CSWFStream::TakeRecordBody(std::uint64_t length, CSWFStream* body, const char* format, int code)
{
    // The body reports to the same sink and borrows this buffer, so it stays valid only while that
    // buffer is not reallocated or freed.
    body->m_Sink = m_Sink;
    const std::uint64_t rest = GetSize() - GetPosition();
    // An overrun is reported and leaves the position just after the header that was already read.
    if (length > rest) {
        if (m_Sink)
            m_Sink->SendCode(this, kNoData, 0, 5, format, static_cast<int>(length), static_cast<int>(rest),
                             static_cast<int>(GetSize()), static_cast<int>(GetPosition()), code);
        return false;
    }
    body->Assign(length ? m_Data + m_Position : nullptr, static_cast<unsigned long>(length));
    body->m_Position = 0;
    body->m_Bit = 8;
    body->m_Deficit = 0;
    m_Position += length;
    return true;
}

// The header's top 10 bits are the code and the low 6 the length; 0x3F means a 32-bit length
// follows. Example: 0x0285 is code 10 with length 5.
bool CSWFStream::GetNexTag(std::uint16_t* code, bool* isLong, CSWFStream* body)
{
    std::uint16_t header;
    if (body == nullptr || !ReadU16(&header))
        return false;
    *code = static_cast<std::uint16_t>(header >> 6);
    std::uint64_t length = header & 0x3F;
    *isLong = length == 0x3F;
    if (*isLong) {
        std::uint32_t l;
        if (!ReadU32(&l))
            return false;
        length = l;
    }
    return TakeRecordBody(length, body,
        "Requied size:%d, from absolute rest:%d. Real data size:%d, Offset:%d, tag ID:%d, navigation terminated.",
        *code);
}

bool CSWFStream::GetNextAction(std::uint8_t* code, CSWFStream* body)
{
    if (body == nullptr || !ReadU8(code))
        return false;
    std::uint16_t length = 0;
    // Only codes from 0x80 up carry a 16-bit length; lower codes get an empty body.
    if (*code >= 0x80 && !ReadU16(&length))
        return false;
    return TakeRecordBody(length, body,
        "Requied size:%d, from absolute rest:%d. Real data size:%d, Offset:%d, action ID:%d, navigation terminated.",
        *code);
}

bool CSWFStream::AppendTag(std::uint16_t code, bool forceLong, CSWFStream* body)
{
    if (code > 0x3FF)
        return false;
    const std::uint64_t size = body ? body->GetSize() : 0;
    if (size > 0xFFFFFFFFu)
        return false;
    // 63 cannot be a short length because 0x3F marks the long form, so only bodies up to 62 bytes
    // are written short. Code 10 with 5 bytes writes 0x0285.
    if (forceLong || size > 62) {
        if (!WriteU16(static_cast<std::uint16_t>((code << 6) | 0x3F)) || !WriteU32(static_cast<std::uint32_t>(size)))
            return false;
    } else if (!WriteU16(static_cast<std::uint16_t>((code << 6) | size))) {
        return false;
    }
    if (size == 0)
        return true;
    // The body is rewound and copied whole, so its position is changed as a side effect.
    body->SetPosition(0);
    body->m_Bit = 8;
    return WriteStream(body, static_cast<unsigned long>(size));
}

bool CSWFStream::AppendAction(std::uint8_t code, CSWFStream* body)
{
    // The code byte stays written even if writing the length or body then fails.
    if (!WriteU8(code))
        return false;
    if (code < 0x80)
        return true;
    const std::uint64_t size = body ? body->GetSize() : 0;
    // A length that does not fit 16 bits would frame the record wrongly: refuse it.
    if (size > 0xFFFF)
        return false;
    if (!WriteU16(static_cast<std::uint16_t>(size)))
        return false;
    if (size == 0)
        return true;
    body->SetPosition(0);
    body->m_Bit = 8;
    return WriteStream(body, static_cast<unsigned long>(size));
}

bool CSWFStream::SaveToFile(const char* path) const
{
    // Writes all the bytes up to the size, wherever the position is; a null path fails.
    return path != nullptr && WriteFileAtomically(path, m_Data, GetSize());
}
