#pragma once

#include "flaer/model/ModelObject.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class C0TrmStringItem;
class CCXFormItem;
class CClipActionsItem;
class CFilterListItem;
struct MatrixFields;
class CPlaceObject2Tag;
class CPlaceObjectTag;
class CSoundInfoItem;
class CStartSoundTag;
class CTag;

// The intermediate movie model: a library of everything the movie defines, and for the
// main timeline and every sprite a scene of layers, each a run of frame spans during
// which one object stays placed in one state. It points into the document it was made
// from, which must outlive it.
namespace RavuRiza {

class CLib;
class CLibItem;

enum LayerType : int {
    kPlacementLayers = 0,   // kept in ascending depth
    kScriptLayers = 1,
    kLabelLayers = 2,
    kStreamSoundLayers = 3,
    kEventSoundLayers = 4,
};
constexpr std::size_t kLayerTypes = 5;

// The placement state of an object. Its matrix, colour transform, name and sound info
// are the document's own items, shared with every later state that keeps them: a depth
// moved in every frame of a long timeline then costs each frame no copy. Clip actions
// and filters are the state's own deep copies (states holding them are never equal).
// A long timeline holds one state per span, most of which only move the object: the
// colour transform, name, sound info, clip actions, filters and clip depth live in a
// side block made only while one of them is present, so that the common state is two
// pointers and its small numbers, and a frame with it fills one 32-byte block.
class CPlaceObject : public CHCObject {
public:
    CPlaceObject();
    CPlaceObject(const CPlaceObject&) = delete;
    CPlaceObject& operator=(const CPlaceObject&) = delete;
    ~CPlaceObject();

    // Puts a copy of `item` (or nothing) into `slot`; nothing happens when the slot
    // already holds that very item.
    template <class Item>
    static void CopyMember(const Item* item, std::unique_ptr<Item>& slot);

    // Equal states leave the object as it is. States with clip actions are never equal
    // (their scripts run on placement); the ratio is not compared (it matters to
    // morphs only, and the scene compares it for them).
    bool IsEqualTo(const CPlaceObject& other) const;
    // Takes from `previous` every member this state lacks.
    void CorrectState(const CPlaceObject& previous);
    // The instance name, empty when there is none.
    std::string GetName() const;

    const C0TrmStringItem* GetNameItem() const;
    void SetName(const C0TrmStringItem* name);
    const CSoundInfoItem* GetSoundInfo() const;
    void SetSoundInfo(const CSoundInfoItem* info);
    const CClipActionsItem* GetClipActions() const;
    // Keeps a copy of `actions` (CopyMember); null drops them.
    void CopyClipActions(const CClipActionsItem* actions);
    const CFilterListItem* GetFilters() const;
    // Keeps a copy of `filters` (CopyMember); null drops them.
    void CopyFilters(const CFilterListItem* filters);
    // The blend mode is a byte in the file.
    std::uint8_t GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(std::uint8_t mode) { m_BlendMode = mode; }

    // The mask's reach, 0 when the object is no mask.
    std::uint16_t GetClipDepth() const;
    void SetClipDepth(std::uint16_t depth);
    const CCXFormItem* GetColorTransform() const;
    void SetColorTransform(const CCXFormItem* transform);

    // The members are in the order that packs them, leaving room at the end for the
    // span numbers of the frame that holds the state.
    const MatrixFields* m_Matrix = nullptr;

private:
    struct Rare;
    std::unique_ptr<Rare> m_Rare;

public:
    std::uint16_t m_Ratio = 0;
    bool m_HasRatio = false;   // a move without a ratio keeps the one shown

private:
    std::uint8_t m_BlendMode = 0;
};

// Equality of the SWF items of two placement states.
bool CompareImpl(const CFilterListItem& a, const CFilterListItem& b);
bool CompareImpl(const CCXFormItem& a, const CCXFormItem& b);
bool CompareImpl(const MatrixFields& a, const MatrixFields& b);
bool CompareImpl(const CSoundInfoItem& a, const CSoundInfoItem& b);

// A span of frames, both ends inclusive, showing one library item in one state.
class CFrame : public CHCObject {
public:
    CFrame();

    CLibItem* m_Item = nullptr;   // null for a frame that only holds state
    // The span numbers go into the room the state leaves at its end.
    [[no_unique_address]] CPlaceObject m_PlaceObject;
    std::uint16_t m_StartFrame = 0;
    std::uint16_t m_EndFrame = 0;
};

// One per span of every layer: a long timeline holds as many as it has placements, and
// the model's pool hands out blocks in steps of 16 bytes.
static_assert(sizeof(CFrame) <= 32);

class CLayer : public CHCObject {
public:
    // In the placement list the depth of the objects; in the others the position of
    // the layer in its list.
    std::uint16_t m_Depth = 0;
    std::vector<std::unique_ptr<CFrame>> m_Frames;   // in time order
};

class CFrameSlice;

class CScene : public CHCObject {
public:
    using LayerList = std::vector<std::unique_ptr<CLayer>>;

    // Frames a timeline may hold: frame numbers and spans are 16-bit.
    static constexpr std::uint32_t kMaxFrames = 0xFFFF;

    // The layer at `depth` (or where it would go) by binary search.
    bool FindLayerAtDepth(std::uint16_t depth, std::size_t& position, LayerType type) const;
    // Finds or inserts the empty layer at `depth`.
    CLayer* AddLayerAtDepth(std::uint16_t depth, LayerType type);
    // Takes the frame that the slice describes as the next frame of the scene. False,
    // and nothing taken, once the scene holds kMaxFrames frames.
    bool AddSlice(CFrameSlice& slice);

    const LayerList& GetLayers(LayerType type) const { Settle(); return m_Layers[type]; }
    LayerList& GetLayers(LayerType type) { Settle(); return m_Layers[type]; }
    // The number of frames added.
    std::uint32_t GetFrameCount() const { return m_CurrentFrame; }

private:
    // A placement layer while frames are added.
    struct Placing {
        std::unique_ptr<CLayer> layer;
        bool runsOn = false;   // its last span goes on into the next frame, whose end is not yet set
    };

    void MergePlacements(CFrameSlice& slice, std::uint16_t n);
    // Moves the placement layers from m_Placing into their list, their last spans
    // ending where they ran on to; and back, when frames are added again.
    void Settle() const;
    void Unsettle();

    // While frames are added, the placement layers are kept by depth and a span that
    // runs on is ended only once its depth changes or the list is read: a frame then
    // costs what changes in it, not what the timeline holds.
    mutable std::array<LayerList, kLayerTypes> m_Layers;
    mutable std::map<std::uint16_t, Placing> m_Placing;
    std::uint32_t m_CurrentFrame = 0;
};

// The tags of one SWF frame while a scene is being filled.
class CFrameSlice : public CHCObject {
public:
    struct Entry {
        std::unique_ptr<CFrame> frame;   // null when the object at the depth was removed
        std::uint16_t depth = 0;
        bool replaced = false;
    };
    using EntryList = std::vector<Entry>;

    explicit CFrameSlice(CLib& library) : m_Library(library) {}

    // A tag of the frame other than a place or remove tag: an event sound, a script,
    // a label or a tag of the stream sound.
    void AddTag(CTag* tag);
    // The place and remove tags, as the timeline walk hands them over.
    void AddPlaceObject(CPlaceObjectTag* tag);
    void AddPlaceObject(CPlaceObject2Tag* tag);
    void RemoveAtDepth(std::uint16_t depth);
    void AddEventSound(CStartSoundTag* tag);
    void AddInvisibleTag(CTag* tag);
    CFrame* AddFrameAtDepth(std::uint16_t depth, LayerType type);
    Entry* FindFrameAtDepth(std::uint16_t depth, LayerType type);
    // Takes the frame out of the entry, leaving it empty.
    std::unique_ptr<CFrame> ExtractFrame(std::size_t index, LayerType type);
    void SetStartFrame(std::uint16_t n);
    void SetEndFrame(std::uint16_t n);
    void Clear();

    bool IsEmpty() const { return m_Empty; }
    EntryList& GetEntries(LayerType type) { return m_Entries[type]; }

private:
    std::size_t LowerBound(std::uint16_t depth) const;
    CFrame* Append(LayerType type, std::uint16_t depth, CLibItem* item);

    std::array<EntryList, kLayerTypes> m_Entries;
    CLib& m_Library;
    bool m_Empty = true;
};

} // namespace RavuRiza
