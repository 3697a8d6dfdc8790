#include "fla/timeline/PicPage.h"

namespace Fla {

const CMfcClass CPicPage::m_MfcClass{"CPicPage", 1};

CPicPage::CPicPage(const CPicPage& other)
    : CMfcObject(other), m_Peg(other.m_Peg), m_Layers(other.m_Layers, nullptr)
{
}

CPicLayer* CPicPage::GetFirstLayer()
{
    return m_Layers.IsEmpty() ? m_Layers.Add() : m_Layers[0];
}

void CPicPage::Write(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    m_Peg.WriteHead(out);
    m_Layers.Write(out);
    m_Peg.WriteTail(out);
    out.WriteByte(version >= CStream::Version3 ? 7 : 3);
    out.WriteCountWord(m_Layers.GetSize() + 1);
    if (version >= CStream::Version3) {
        out.WriteWord(1);
        out.WriteLong(0);
    }
    // Guides: the system makes none.
    out.WriteWord(0);
    out.WriteWord(0);
}

} // namespace Fla
