/*
 * Writes a library entry's record. A head names the parent folder's timestamp and id (zeros at the
 * root), followed by the entry's own timestamp, id, flag values, linkage strings and name.
 * Versions 2 and 3 each append extra fields.
 */
#include "fla/common/LibEntry.h"

#include "platform/Clock.h"

#include <algorithm>

namespace Fla {

namespace {

constexpr std::uint8_t C_Dump_LibEntry_1[12] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};

std::uint32_t Bit(std::uint8_t flags, std::uint8_t mask)
{
    return (flags & mask) ? 1 : 0;
}

} // namespace

// The clock is clamped into 32 bits: a negative time becomes 0 and one past 0xFFFFFFFF becomes
// 0xFFFFFFFF.
CLibEntry::CLibEntry(const CLibEntry* parent)
    : m_Timestamp(static_cast<std::uint32_t>(std::clamp<std::int64_t>(platform::NowSeconds(), 0, 0xFFFFFFFF))),
      m_Parent(parent)
{
}

void CLibEntry::Write(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    const bool exported = (m_Flags & Exported) != 0;
    out.WriteLong(version == CStream::Version1 ? 5 : 6);
    out.WriteLong(1);
    out.WriteLong(m_Parent ? m_Parent->m_Timestamp : 0);
    out.WriteLong(m_Parent ? m_Parent->m_Id : 0);
    out.WriteLong(1);
    out.WriteLong(m_Timestamp);
    out.WriteLong(m_Id);
    out.WriteLong(Bit(m_Flags, Flag0));
    out.WriteByte(out.ByVersion<std::uint8_t>(3, 5, 7, 7));
    // Exported covers both export bits, so either one alone gives 1. Imported gives 2 only when
    // neither export bit is set.
    out.WriteLong(exported ? 1 : (m_Flags & Imported) ? 2 : 0);
    out.WriteText(m_Linkage);
    out.WriteText(m_Linkage2);
    if (version >= CStream::Version2)
        out.WriteText("");
    std::uint8_t linkage = 0;
    if (exported)
        linkage = static_cast<std::uint8_t>(Bit(m_Flags, ExportBit1) | Bit(m_Flags, ExportBit2) << 1 | Bit(m_Flags, FirstFrame) << 2);
    out.WriteByte(linkage);
    out.WriteLong(version == CStream::Version1 ? 1 : 2);
    out.WriteText(m_Linkage4);
    out.WriteText(m_Name);
    out.WriteLong(0);
    out.WriteLong(Bit(m_Flags, Flag5));
    out.WriteBytes(C_Dump_LibEntry_1, sizeof C_Dump_LibEntry_1);
    if (version >= CStream::Version2)
        out.WriteByte(0);
    if (version >= CStream::Version3) {
        out.WriteText("");
        out.WriteByte(0);
    }
}

} // namespace Fla
