#include "fla/timeline/PicPage.h"

namespace Fla {

const CMfcClass CPicPage::m_MfcClass{"CPicPage", 1};

CPicPage::CPicPage(const CPicPage& other) : CMfcObject(other), m_Peg(other.m_Peg), m_Layers(other.GetLayers(), nullptr)
{
}

CPicLayer* CPicPage::GetFirstLayer()
{
    CPicLayerList& layers = GetLayers();
    return layers.IsEmpty() ? layers.Add() : layers[0];
}

void CPicPage::DrawLater(std::unique_ptr<CTimelineDrawing> drawing)
{
    m_Drawing = std::move(drawing);
}

void CPicPage::Draw() const
{
    // Taken from the page before it draws, so that it draws once whatever it asks of the
    // page; freed once done.
    const std::unique_ptr<CTimelineDrawing> drawing = std::move(m_Drawing);
    drawing->Draw(m_Layers);
}

void CPicPage::ReleaseLayers()
{
    m_Drawing.reset();
    m_Layers.Clear();
}

void CPicPage::Write(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    const CPicLayerList& layers = GetLayers();
    m_Peg.WriteHead(out);
    layers.Write(out);
    m_Peg.WriteTail(out);
    out.WriteByte(version >= CStream::Version3 ? 7 : 3);
    out.WriteCountWord(layers.GetSize() + 1);
    if (version >= CStream::Version3) {
        out.WriteWord(1);
        out.WriteLong(0);
    }
    // Guides: the system makes none.
    out.WriteWord(0);
    out.WriteWord(0);
}

} // namespace Fla
