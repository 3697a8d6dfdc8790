/*
 * Writes a compiled clip's placement. The peg and matrix come first, then the number of the page
 * it shows, an empty script, its instance name and parameter values, fixed bytes and its second
 * name.
 */
#include "fla/component/PicSwf.h"

#include "fla/component/SwfPage.h"
#include "fla/timeline/FrameParts.h"

namespace Fla {

namespace {

constexpr std::uint8_t C_Dump_PicSwf_1[13] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0x00, 0x01, 0x02, 0x00, 0x00, 0x00};

} // namespace

const CMfcClass CPicSwf::m_MfcClass{"CPicSwf", 1};

void CPicSwf::SetSwf(CSwfPage* page)
{
    // The parameters are copied, so later edits to the page's list do not reach this instance; a
    // null page clears them.
    m_Page = page;
    if (page != nullptr)
        m_Parameters = page->m_Parameters;
    else
        m_Parameters.clear();
}

void CPicSwf::Write(CStream& out) const
{
    m_Peg.Write(out);
    out.WriteByte(out.GetVersion() == CStream::Version2 ? 6 : 7);
    m_Matrix.Write(out);
    out.WriteLong(1);
    // An instance without a page writes page number 0.
    out.WriteWord(m_Page ? m_Page->GetNumber() : 0);
    // A default script is written, so the instance carries no script of its own.
    CActionScript().Write(out);
    out.WriteWidePascalString(m_InstanceName);
    out.WriteByte(2);
    WriteParameters(m_Parameters, out);
    out.WriteBytes(C_Dump_PicSwf_1, sizeof C_Dump_PicSwf_1);
    out.WriteWidePascalString(m_SecondName);
    if (out.GetVersion() >= CStream::Version3)
        out.WriteByte(0);
}

} // namespace Fla
