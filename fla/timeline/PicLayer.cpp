/*
 * Layers are held as raw pointers in order, and the list's factory makes, clones and frees them.
 * Each layer owns its frames through its own factory, and its child layers through a nested list
 * whose owner is that layer. Writing a list puts each layer's children before the layer itself. A
 * layer then writes its frames between the peg head and tail, its fields, and its parent as an
 * object reference.
 */
#include "fla/timeline/PicLayer.h"

#include "fla/timeline/PicFrame.h"

namespace Fla {

const CMfcClass CPicLayer::m_MfcClass{"CPicLayer", 1};

CPicLayerList::CPicLayerList(CPicLayer* owner)
    : m_Owner(owner)
{
}

CPicLayerList::CPicLayerList(const CPicLayerList& other, CPicLayer* owner)
    : CObject(), m_Owner(owner)
{
    for (const CPicLayer* layer : other.m_Layers) {
        CPicLayer* copy = m_Factory.Clone(layer);
        // A null owner leaves the clone with the parent it already has.
        if (owner != nullptr)
            copy->m_Parent = owner;
        m_Layers.push_back(copy);
    }
}

CPicLayerList::~CPicLayerList() = default;

void CPicLayerList::Clear()
{
    // The pointers are dropped before the factory frees the layers, so the list holds none that
    // dangle.
    m_Layers.clear();
    m_Factory.Clear();
}

CPicLayer* CPicLayerList::Add()
{
    CPicLayer* layer = m_Factory.Fabricate();
    layer->m_Parent = m_Owner;
    // The position is the index before insertion: the first layer gets 0 and the second gets 1.
    layer->m_Position = static_cast<std::uint32_t>(m_Layers.size());
    m_Layers.push_back(layer);
    return layer;
}

void CPicLayerList::Write(CStream& out) const
{
    for (const CPicLayer* layer : m_Layers) {
        // This recurses, so grandchildren come before children, which come before the layer.
        if (!layer->GetChildren().IsEmpty())
            layer->GetChildren().Write(out);
        out.WriteObject(layer);
    }
}

CPicLayer::CPicLayer() = default;

CPicLayer::CPicLayer(const CPicLayer& other)
    : CMfcObject(other),
      m_Name(other.m_Name),
      m_OutlineColor(other.m_OutlineColor),
      m_Parent(other.m_Parent),
      m_Position(other.m_Position),
      m_Value(other.m_Value),
      m_Flags(other.m_Flags),
      m_Children(other.m_Children, this),
      m_Type(other.m_Type)
{
    // The frames are cloned through this layer's own factory, so the copy owns them, in the same
    // order.
    for (const CMfcObject* frame : other.m_Frames.m_Elements)
        m_Frames.m_Elements.push_back(m_FrameFactory.Clone(static_cast<const CPicFrame*>(frame)));
}

CPicLayer::~CPicLayer() = default;

CPicFrame* CPicLayer::AddFrame()
{
    CPicFrame* frame = m_FrameFactory.Fabricate();
    m_Frames.m_Elements.push_back(frame);
    return frame;
}

CPicFrame* CPicLayer::GetFirstFrame()
{
    // A layer with no frames gets one made here.
    return m_Frames.m_Elements.empty() ? AddFrame() : GetFrame(0);
}

CPicFrame* CPicLayer::GetFrame(std::size_t index) const
{
    // at throws std::out_of_range when the index is past the last frame.
    return static_cast<CPicFrame*>(m_Frames.m_Elements.at(index));
}

void CPicLayer::ClearFrames()
{
    m_Frames.m_Elements.clear();
    m_FrameFactory.Clear();
}

void CPicLayer::SetLayerType(LayerType type)
{
    // Setting the same type again changes nothing. Leaving the folder type does not bring back
    // frames.
    if (type == m_Type)
        return;
    if (type == kFolderLayer)
        ClearFrames();
    m_Type = type;
}

void CPicLayer::Write(CStream& out) const
{
    m_Peg.WriteHead(out);
    m_Frames.Write(out);
    m_Peg.WriteTail(out);
    out.WriteByte(out.GetVersion() == CStream::Version1 ? 10 : 11);
    out.WriteText(m_Name);
    // Each flag is written as its own 0 or 1 byte.
    out.WriteByte(m_Flags & Flag0 ? 1 : 0);
    out.WriteByte(m_Flags & Flag1 ? 1 : 0);
    out.WriteByte(m_Flags & Flag2 ? 1 : 0);
    out.WriteLong(0xFFFFFFFF);
    m_OutlineColor.Write(out);
    out.WriteLong(m_Flags & Flag3 ? 1 : 0);
    out.WriteLong(m_Value);
    out.WriteByte(static_cast<std::uint8_t>(m_Type));
    // A top-level layer writes a null parent.
    out.WriteObject(m_Parent);
    out.WriteByte(m_Flags & Flag4 ? 1 : 0);
    out.WriteByte(1);
}

} // namespace Fla
