/*
 * Writes the library item records of media items. CMedia::Write emits the record every kind
 * shares, and each kind's Write calls it first and then appends its own fields; the sound setters
 * pack values into the three settings bytes that Write unpacks again.
 */
#include "fla/media/Media.h"

#include "LowCoreBase/base/Str.h"

namespace Fla {

namespace {

// The value every library item record carries after its name.
constexpr std::uint32_t kItemMark = 0x3FD9D4B6;

} // namespace

const CMfcClass CMediaBits::m_MfcClass{"CMediaBits", 1};
const CMfcClass CMediaSound::m_MfcClass{"CMediaSound", 1};
const CMfcClass CMediaVideoStream::m_MfcClass{"CMediaVideoStream", 1};

void CMedia::Write(CStream& out) const
{
    // Version 1 streams mark the name with 5 and store it as a UTF-8 Pascal string; later versions
    // mark it with 6 and store it wide.
    if (out.GetVersion() == CStream::Version1) {
        out.WriteByte(5);
        out.WritePascalString(Str::ConvertUnicodeToUtf8(m_Resource.GetWideName()));
    } else {
        out.WriteByte(6);
        out.WriteWideResourceString(m_Resource.GetWideName());
    }
    out.WriteText(m_Name);
    out.WriteWord(m_Number);
    out.WriteText("");
    out.WriteLong(kItemMark);
    m_Entry.Write(out);
    out.WriteLong(1);
}

void CMediaBits::Write(CStream& out) const
{
    CMedia::Write(out);
    out.WriteByte(3);
    // FlagX becomes bit 1 and FlagY bit 0, so both set give 3.
    out.WriteByte(static_cast<std::uint8_t>(((m_Flags & FlagX) ? 2 : 0) | ((m_Flags & FlagY) ? 1 : 0)));
    out.WriteByte(m_Quality);
    out.WriteByte((m_Flags & FlagZ) ? 1 : 0);
    out.WriteLong(m_JpegDataSize);
}

void CMediaSound::SetPayloadEncoding(std::uint8_t encoding)
{
    // The encoding sits in bits 3 and 4: MP3 (1) turns the default 0x03 into 0x0B, and the other
    // bits stay.
    m_Settings[2] = static_cast<std::uint8_t>((m_Settings[2] & ~0x18) | ((encoding & 3) << 3));
}

void CMediaSound::SetStereo(bool stereo)
{
    m_Settings[2] = static_cast<std::uint8_t>((m_Settings[2] & 0x7F) | (stereo ? 0x80 : 0));
}

void CMediaSound::Write(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    CMedia::Write(out);
    out.WriteByte(out.ByVersion<std::uint8_t>(8, 9, 10, 10));

    // Format byte: bit 0 stereo, bit 1 16-bit, bits 2 and 3 the rate code, bit 5 MP3, so stereo
    // 16-bit MP3 at 44100 Hz gives 0x2F; a rate outside the three listed leaves rate code 0.
    std::uint8_t format = IsStereo() ? 0x01 : 0;
    if (m_BitsPerSample == 16)
        format |= 0x02;
    switch (m_SampleRate) {
    case 11025: format |= 1 << 2; break;
    case 22050: format |= 2 << 2; break;
    case 44100: format |= 3 << 2; break;
    default: break;
    }
    if (GetPayloadEncoding() == 1)
        format |= 0x20;
    out.WriteByte(format);
    out.WriteByte(0);
    out.WriteLong(m_SampleCount);

    const unsigned kind = m_Settings[0] & 0x0F;
    const unsigned p = m_Settings[0] >> 4;
    const unsigned q = m_Settings[1] & 0x1F;
    const unsigned r = m_Settings[1] >> 5;
    const unsigned s = m_Settings[2] & 0x07;
    const unsigned t = (m_Settings[2] >> 5) & 1;
    const unsigned u = (m_Settings[2] >> 6) & 1;
    unsigned a = (p << 1) | t;
    unsigned b = 0xFFFF;
    // With the default settings the kind is 0, so both words are 0xFFFF; kind 3 with Q 7 and R 0
    // gives 1 and 7.
    switch (kind) {
    case 0: a = 0xFFFF; break;
    case 1: b = 0; break;
    case 2: b = s; break;
    case 3:
        a = (r << 1) | ((q == 6 || q == 7) ? 1 : t);
        b = q;
        break;
    case 4: b = 18; break;
    default: break;
    }
    out.WriteWord(static_cast<std::uint16_t>(a));
    out.WriteWord(static_cast<std::uint16_t>(b));
    out.WriteLong(m_DataSize);
    out.WriteByte(static_cast<std::uint8_t>(u));
    out.WriteByte(IsStereo() ? 1 : 0);
    out.WriteByte(0);
    out.WriteLong(m_BlockCount);
    // Later stream versions append an empty wide string, and Version3 and later a further zero
    // long.
    if (version >= CStream::Version2)
        out.WriteWidePascalString("");
    if (version >= CStream::Version3)
        out.WriteLong(0);
}

} // namespace Fla
