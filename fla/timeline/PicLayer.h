#pragma once

#include "fla/Containers.h"
#include "fla/Factory.h"
#include "fla/common/Peg.h"
#include "fla/drawing/Basics.h"
#include "fla/timeline/PicFrame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fla {

class CPicLayer;

using LayerType = std::uint32_t;
constexpr LayerType kNormalLayer = 0;
// Holds no frames; its layers are its child layers.
constexpr LayerType kFolderLayer = 3;

// Layers in order, owned by the list.
class CPicLayerList : public CObject {
public:
    explicit CPicLayerList(CPicLayer* owner = nullptr);
    // Clones every layer of `other`, in order, into a list owned by `owner`.
    CPicLayerList(const CPicLayerList& other, CPicLayer* owner);
    CPicLayerList(const CPicLayerList&) = delete;
    CPicLayerList& operator=(const CPicLayerList&) = delete;
    ~CPicLayerList() override;

    // A new last layer whose parent is the list's owner.
    CPicLayer* Add();
    // Frees every layer of the list.
    void Clear();

    // Child layers go before the layer that holds them.
    void Write(CStream& out) const override;

    std::size_t GetSize() const { return m_Layers.size(); }
    bool IsEmpty() const { return m_Layers.empty(); }
    CPicLayer* operator[](std::size_t index) const { return m_Layers[index]; }

private:
    std::vector<CPicLayer*> m_Layers;
    CFactory<CPicLayer> m_Factory;
    CPicLayer* m_Owner;
};

class CPicLayer : public CMfcObject {
public:
    enum Flags : std::uint8_t { Flag0 = 0x01, Flag1 = 0x02, Flag2 = 0x04, Flag3 = 0x08, Flag4 = 0x10 };

    CPicLayer();
    // A copy is not placed; its frames and child layers are clones.
    CPicLayer(const CPicLayer& other);
    CPicLayer& operator=(const CPicLayer&) = delete;
    ~CPicLayer() override;

    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }

    static const CMfcClass m_MfcClass;

    CPicFrame* AddFrame();
    // The first frame, made when the layer has none.
    CPicFrame* GetFirstFrame();
    void ClearFrames();
    std::size_t GetFrameCount() const { return m_Frames.m_Elements.size(); }
    CPicFrame* GetFrame(std::size_t index) const;

    LayerType GetLayerType() const { return m_Type; }
    // A folder layer holds no frames: becoming one frees them.
    void SetLayerType(LayerType type);

    CPicLayerList& GetChildren() { return m_Children; }
    const CPicLayerList& GetChildren() const { return m_Children; }

    CPeg m_Peg;
    std::string m_Name = "Layer %d";
    CColor m_OutlineColor{79, 128, 255, 255};
    CPicLayer* m_Parent = nullptr;
    std::uint32_t m_Position = 1;
    std::uint32_t m_Value = 1;
    std::uint8_t m_Flags = Flag4;

private:
    CMfcList m_Frames;
    CFactory<CPicFrame> m_FrameFactory;
    CPicLayerList m_Children{this};
    LayerType m_Type = kNormalLayer;
};

} // namespace Fla
