/*
 * Serialises a page or symbol entry. The save version picks the form of the stream name, which
 * fields are written, and in what order. Version 1 ends after two empty embedded SWFs. Later
 * versions move the flags and values around, write the parameters and three empty SWFs again, and
 * add a tail. Version 2 stops before the flag byte and bounds, and version 4 writes the most.
 */
#include "fla/timeline/DocumentPage.h"
#include "fla/timeline/SwfFile.h"

#include "LowCoreBase/base/Str.h"

namespace Fla {

namespace {

// Fixed bytes that are written unchanged at every version.
constexpr std::uint8_t C_Dump_DocumentPage_0_x1[20] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};

// A default, empty SWF that is written in every place where the record holds an embedded SWF.
const CSwfFile kNoSwf;

// Gives 1 when any bit of the mask is set and 0 otherwise, ready to write as a long.
std::uint32_t Bit(std::uint8_t flags, std::uint8_t mask)
{
    return (flags & mask) ? 1 : 0;
}

} // namespace

const CMfcClass CDocumentPage::m_MfcClass{"CDocumentPage", 1};

CDocumentPage::CDocumentPage(const CBaseResource<CPicPage>* resource)
    : m_Resource(resource)
{
}

void CDocumentPage::Write(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    // A null resource writes an empty stream name.
    const std::wstring stream = m_Resource ? m_Resource->GetWideName() : std::wstring();
    out.WriteByte(out.ByVersion<std::uint8_t>(17, 22, 23, 24));
    if (version == CStream::Version1)
        out.WritePascalString(Str::ConvertUnicodeToUtf8(stream));
    else
        out.WriteWideResourceString(stream);
    out.WriteText(m_Name);
    out.WriteLong(m_Number);
    out.WriteByte(m_SymbolType);
    out.WriteText("");
    out.WriteLong(1);
    m_Entry.Write(out);
    // The entry's timestamp is written a second time, right after the entry itself.
    out.WriteLong(m_Entry.m_Timestamp);
    out.WriteText(kNoSwf.m_Name);
    out.WriteText("");
    out.WriteByte(2);
    WriteParameters(m_Parameters, out);
    out.WriteLong(1);
    // Flag0 appears here, and for versions after 1 it appears again further on.
    out.WriteLong(Bit(m_Flags, Flag0));
    out.WriteByte(out.ByVersion<std::uint8_t>(3, 5, 7, 7));
    out.WriteLong(0);
    for (int i = 0; i < 3; ++i)
        out.WriteText("");
    if (version == CStream::Version1) {
        out.WriteLong(1);
    } else {
        out.WriteByte(0);
        out.WriteLong(2);
    }
    out.WriteText("");
    out.WriteText("");
    out.WriteBytes(C_Dump_DocumentPage_0_x1, sizeof C_Dump_DocumentPage_0_x1);
    // Versions 3 and 4 take an extra byte and text here.
    if (version >= CStream::Version3) {
        out.WriteByte(0);
        out.WriteText("");
    }
    out.WriteByte(out.ByVersion<std::uint8_t>(0, 5, 6, 7));

    // Version 1 writes ValueC before Flag1, puts ValueD last, and returns.
    if (version == CStream::Version1) {
        kNoSwf.Write(out);
        kNoSwf.Write(out);
        out.WriteLong(static_cast<std::uint32_t>(m_ValueC));
        out.WriteLong(Bit(m_Flags, Flag1));
        out.WriteText("");
        out.WriteLong(static_cast<std::uint32_t>(m_ValueD));
        return;
    }

    // After version 1 the order becomes Flag1, a text, ValueD, Flag0, ValueC.
    out.WriteLong(Bit(m_Flags, Flag1));
    out.WriteText("");
    out.WriteLong(static_cast<std::uint32_t>(m_ValueD));
    out.WriteLong(Bit(m_Flags, Flag0));
    out.WriteLong(static_cast<std::uint32_t>(m_ValueC));
    out.WriteText("");
    for (int i = 0; i < 3; ++i)
        kNoSwf.Write(out);
    out.WriteText("");
    out.WriteByte(2);
    WriteParameters(m_Parameters, out);
    // The tail is written once at versions 2 and 3. Version 3 follows it with one long, and
    // version 4 writes the tail twice.
    const auto writeTail = [&out] {
        out.WriteLong(1);
        out.WriteText("");
        out.WriteLong(0);
        out.WriteLong(0);
    };
    writeTail();
    if (version == CStream::Version3) {
        out.WriteLong(0);
    } else if (version == CStream::Version4) {
        out.WriteLong(0);
        writeTail();
    }
    out.WriteText("");
    out.WriteText("");
    out.WriteLong(0);
    out.WriteText("");
    // Only versions 3 and 4 go on to the flag byte and the bounds.
    if (version == CStream::Version2)
        return;

    out.WriteLong(m_FlagByte);
    m_Bounds.WriteBoundBox(out);
    if (version == CStream::Version4) {
        out.WriteLong(0);
        out.WriteLong(0);
        out.WriteByte(0);
    }
}

} // namespace Fla
