/*
 * Turns the tags of each SWF frame into spans on layers. A CFrameSlice gathers one frame's
 * placements, removals, scripts, labels and sounds as entries per layer type. CScene::AddSlice
 * stamps those entries with the frame number and moves them into layers. Placement layers wait by
 * depth in m_Placing; a placement that takes the previous state through CorrectState and then
 * passes IsEqualTo only extends the previous span. Reading the layers calls Settle, which returns
 * them to the sorted list, and the next AddSlice calls Unsettle to take them back. CPlaceObject
 * keeps its rarer members in a side block that PutRare makes and frees.
 */
#include "flaer/model/Scene.h"

#include "LowCore/actions/ClipActions.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/Filters.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/movie/StringItems.h"
#include "LowCore/movie/ValueItems.h"
#include "flaer/model/Library.h"

#include <algorithm>

namespace RavuRiza {

struct CPlaceObject::Rare : CHCObject {
    const CCXFormItem* m_ColorTransform = nullptr;
    const C0TrmStringItem* m_Name = nullptr;
    const CSoundInfoItem* m_SoundInfo = nullptr;
    std::unique_ptr<CClipActionsItem> m_ClipActions;
    std::unique_ptr<CFilterListItem> m_Filters;
    std::uint16_t m_ClipDepth = 0;

    // PutRare frees the block when this is true, so any member added to the block must be checked
    // here as well, or its value would be lost.
    bool IsEmpty() const
    {
        return !m_ColorTransform && !m_Name && !m_SoundInfo && !m_ClipActions && !m_Filters && m_ClipDepth == 0;
    }
};

CPlaceObject::CPlaceObject() = default;
CPlaceObject::~CPlaceObject() = default;

template <class Item>
void CPlaceObject::CopyMember(const Item* item, std::unique_ptr<Item>& slot)
{
    // When both are null, or the slot already owns `item`, the slot is left as it is. Otherwise
    // the new copy is made before the old one is released.
    if (item == slot.get())
        return;
    // Copies keep the item's document and style, which decide how they read and write.
    slot = item ? item->template Copy<Item>(item->GetParent(), item->GetItemStyle()) : nullptr;
}

// The template body exists only in this file, so it is instantiated here for the two deep-copied
// member types.
template void CPlaceObject::CopyMember(const CClipActionsItem*, std::unique_ptr<CClipActionsItem>&);
template void CPlaceObject::CopyMember(const CFilterListItem*, std::unique_ptr<CFilterListItem>&);

namespace {

// Changes the side block through `store`: the block is made for a member that is
// present and dropped once it holds nothing.
template <class Block, class Store>
void PutRare(std::unique_ptr<Block>& block, bool present, Store store)
{
    // Clearing a member of a state that has no block allocates nothing, so a state that only moves
    // never gets a block.
    if (!present && !block)
        return;
    if (!block)
        block = std::make_unique<Block>();
    // For example, SetClipDepth(3) on a bare state makes a block and stores 3. A later
    // SetClipDepth(0) stores 0, IsEmpty is then true, and the block is freed.
    store(*block);
    if (block->IsEmpty())
        block.reset();
}

} // namespace

const C0TrmStringItem* CPlaceObject::GetNameItem() const
{
    return m_Rare ? m_Rare->m_Name : nullptr;
}

// Null clears the name and may free the block. The item is the document's own, so the pointer is
// shared, not copied.
void CPlaceObject::SetName(const C0TrmStringItem* name)
{
    PutRare(m_Rare, name != nullptr, [name](Rare& rare) { rare.m_Name = name; });
}

const CSoundInfoItem* CPlaceObject::GetSoundInfo() const
{
    return m_Rare ? m_Rare->m_SoundInfo : nullptr;
}

void CPlaceObject::SetSoundInfo(const CSoundInfoItem* info)
{
    PutRare(m_Rare, info != nullptr, [info](Rare& rare) { rare.m_SoundInfo = info; });
}

const CClipActionsItem* CPlaceObject::GetClipActions() const
{
    return m_Rare ? m_Rare->m_ClipActions.get() : nullptr;
}

void CPlaceObject::CopyClipActions(const CClipActionsItem* actions)
{
    PutRare(m_Rare, actions != nullptr, [actions](Rare& rare) { CopyMember(actions, rare.m_ClipActions); });
}

const CFilterListItem* CPlaceObject::GetFilters() const
{
    return m_Rare ? m_Rare->m_Filters.get() : nullptr;
}

void CPlaceObject::CopyFilters(const CFilterListItem* filters)
{
    PutRare(m_Rare, filters != nullptr, [filters](Rare& rare) { CopyMember(filters, rare.m_Filters); });
}

std::uint16_t CPlaceObject::GetClipDepth() const
{
    // A state with no block has no clip depth, so it reads as 0, meaning no mask.
    return m_Rare ? m_Rare->m_ClipDepth : 0;
}

void CPlaceObject::SetClipDepth(std::uint16_t depth)
{
    PutRare(m_Rare, depth != 0, [depth](Rare& rare) { rare.m_ClipDepth = depth; });
}

const CCXFormItem* CPlaceObject::GetColorTransform() const
{
    return m_Rare ? m_Rare->m_ColorTransform : nullptr;
}

void CPlaceObject::SetColorTransform(const CCXFormItem* transform)
{
    PutRare(m_Rare, transform != nullptr, [transform](Rare& rare) { rare.m_ColorTransform = transform; });
}

std::string CPlaceObject::GetName() const
{
    const C0TrmStringItem* name = GetNameItem();
    return name ? name->GetStr() : std::string();
}

namespace {

// Both absent, or both present and equal.
template <class Item>
bool SameMember(const Item* a, const Item* b)
{
    // A null against a non-null gives false, and two nulls give true. Only when both are present
    // is CompareImpl asked.
    if (!a || !b)
        return !a && !b;
    return CompareImpl(*a, *b);
}

template <class Item>
void TakeMissing(const Item*& slot, const Item* previous)
{
    // Only an empty slot takes the previous pointer, which is shared with that state and not
    // copied.
    if (!slot)
        slot = previous;
}

} // namespace

bool CPlaceObject::IsEqualTo(const CPlaceObject& other) const
{
    // This is checked first, so a state with clip actions is unequal even to an identical one and
    // always opens a new span.
    if (GetClipActions() || other.GetClipActions())
        return false;
    if (GetClipDepth() != other.GetClipDepth() || m_BlendMode != other.m_BlendMode)
        return false;
    // Names match when they are the same item, or when both give the same text. That makes two
    // tags with equal name strings equal, and also a missing name equal to an empty one.
    return SameMember(GetColorTransform(), other.GetColorTransform()) && SameMember(m_Matrix, other.m_Matrix) &&
           (GetNameItem() == other.GetNameItem() || GetName() == other.GetName()) &&
           SameMember(GetSoundInfo(), other.GetSoundInfo()) && SameMember(GetFilters(), other.GetFilters());
}

void CPlaceObject::CorrectState(const CPlaceObject& previous)
{
    // Clip actions are copied, not shared, because each state owns its own.
    if (!GetClipActions() && previous.GetClipActions())
        CopyClipActions(previous.GetClipActions());
    // Zero means no clip depth, so a state with 0 always takes the previous depth, which may
    // itself be 0.
    if (GetClipDepth() == 0)
        SetClipDepth(previous.GetClipDepth());
    // The ratio and its flag move together, so a move without a ratio keeps showing the ratio of
    // the state before it.
    if (!m_HasRatio) {
        m_Ratio = previous.m_Ratio;
        m_HasRatio = previous.m_HasRatio;
    }
    // An empty name text, not just a missing item, takes the previous name item. When that item is
    // null, SetName(null) clears the name.
    if (GetName().empty())
        SetName(previous.GetNameItem());
    if (!GetColorTransform())
        SetColorTransform(previous.GetColorTransform());
    TakeMissing(m_Matrix, previous.m_Matrix);
    if (!GetSoundInfo())
        SetSoundInfo(previous.GetSoundInfo());
    if (!GetFilters() && previous.GetFilters())
        CopyFilters(previous.GetFilters());
}

bool CompareImpl(const CFilterListItem& a, const CFilterListItem& b)
{
    return &a == &b;
}

bool CompareImpl(const CCXFormItem& a, const CCXFormItem& b)
{
    // Terms count only where their flag is set. Two transforms without add terms are equal
    // whatever their add fields hold, and alpha terms are compared only when both carry alpha.
    if (a.m_HasAlpha != b.m_HasAlpha || a.GetHasAddTerms() != b.GetHasAddTerms() || a.GetHasMultTerms() != b.GetHasMultTerms())
        return false;
    if (a.GetHasAddTerms() &&
        (a.m_RedAddTerm != b.m_RedAddTerm || a.m_GreenAddTerm != b.m_GreenAddTerm || a.m_BlueAddTerm != b.m_BlueAddTerm ||
         (a.m_HasAlpha && a.m_AlphaAddTerm != b.m_AlphaAddTerm)))
        return false;
    return !a.GetHasMultTerms() ||
           (a.m_RedMultTerm == b.m_RedMultTerm && a.m_GreenMultTerm == b.m_GreenMultTerm && a.m_BlueMultTerm == b.m_BlueMultTerm &&
            (!a.m_HasAlpha || a.m_AlphaMultTerm == b.m_AlphaMultTerm));
}

bool CompareImpl(const MatrixFields& a, const MatrixFields& b)
{
    // Presence of scale and rotation follows from the terms themselves.
    return a == b;
}

bool CompareImpl(const CSoundInfoItem& a, const CSoundInfoItem& b)
{
    // This compares the sync and presence flags, and the loop count only when loops are present.
    return a.m_SyncStop == b.m_SyncStop && a.m_SyncNoMultiple == b.m_SyncNoMultiple && a.m_HasLoops == b.m_HasLoops &&
           a.m_HasInPoint == b.m_HasInPoint && a.m_HasOutPoint == b.m_HasOutPoint &&
           (!a.m_HasLoops || a.m_LoopCount == b.m_LoopCount);
}

CFrame::CFrame() = default;

namespace {

struct DepthLess {
    // Orders layers against a bare depth for lower_bound. The lists it is used on must be in
    // ascending m_Depth.
    bool operator()(const std::unique_ptr<CLayer>& layer, std::uint16_t depth) const { return layer->m_Depth < depth; }
};

} // namespace

bool CScene::FindLayerAtDepth(std::uint16_t depth, std::size_t& position, LayerType type) const
{
    // GetLayers settles first, so placement layers still waiting in m_Placing are searched too.
    // The other lists are built by AddSlice with depths 0, 1, 2…, so they are sorted as well.
    const LayerList& layers = GetLayers(type);
    const auto found = std::lower_bound(layers.begin(), layers.end(), depth, DepthLess());
    position = static_cast<std::size_t>(found - layers.begin());
    return found != layers.end() && (*found)->m_Depth == depth;
}

// For example, with depths 1 and 5 present, depth 3 gets position 1 and its new layer goes between
// them. An existing depth returns its layer without any change.
CLayer* CScene::AddLayerAtDepth(std::uint16_t depth, LayerType type)
{
    Settle();
    std::size_t position = 0;
    if (FindLayerAtDepth(depth, position, type))
        return m_Layers[type][position].get();
    auto layer = std::make_unique<CLayer>();
    layer->m_Depth = depth;
    CLayer* kept = layer.get();
    m_Layers[type].insert(m_Layers[type].begin() + static_cast<std::ptrdiff_t>(position), std::move(layer));
    return kept;
}

bool CScene::AddSlice(CFrameSlice& slice)
{
    // Frames 0 to 65534 are accepted, so the 16-bit cast below never truncates.
    if (m_CurrentFrame >= kMaxFrames)
        return false;
    const auto n = static_cast<std::uint16_t>(m_CurrentFrame);
    // Each frame of the slice starts as a one-frame span at n. MergePlacements then lengthens the
    // spans of placements that stay unchanged.
    slice.SetStartFrame(n);
    slice.SetEndFrame(n);
    MergePlacements(slice, n);
    // Non-placement entries go to layers by index: entry k joins layer k, which is created with
    // depth k the first time it is needed. A null frame adds no span to its layer.
    for (std::size_t type = kScriptLayers; type < kLayerTypes; ++type) {
        LayerList& layers = m_Layers[type];
        CFrameSlice::EntryList& entries = slice.GetEntries(static_cast<LayerType>(type));
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (k == layers.size()) {
                layers.push_back(std::make_unique<CLayer>());
                layers.back()->m_Depth = static_cast<std::uint16_t>(k);
            }
            if (entries[k].frame)
                layers[k]->m_Frames.push_back(std::move(entries[k].frame));
        }
    }
    ++m_CurrentFrame;
    return true;
}

void CScene::MergePlacements(CFrameSlice& slice, std::uint16_t n)
{
    // Layers that were settled to be read are moved back into m_Placing first, so each depth is
    // found by a map lookup.
    Unsettle();
    for (CFrameSlice::Entry& entry : slice.GetEntries(kPlacementLayers)) {
        const auto found = m_Placing.find(entry.depth);
        // A depth seen for the first time gets a layer only when something is placed there. A
        // removal at an unknown depth is dropped.
        if (found == m_Placing.end()) {
            if (entry.frame) {
                auto layer = std::make_unique<CLayer>();
                layer->m_Depth = entry.depth;
                layer->m_Frames.push_back(std::move(entry.frame));
                m_Placing.emplace(entry.depth, Placing{std::move(layer), true});
            }
            continue;
        }
        Placing& placing = found->second;
        CLayer& layer = *placing.layer;
        CFrame* last = layer.m_Frames.empty() ? nullptr : layer.m_Frames.back().get();
        // A layer that nothing changed kept showing what it showed, up to this frame.
        const bool ranOn = placing.runsOn && last && n > 0;
        // The last span ran unchanged through the frames since it began. For example, a span
        // placed at frame 2 and left alone in frames 3 and 4 is given end 4 when frame 5 changes
        // its depth.
        if (ranOn)
            last->m_EndFrame = static_cast<std::uint16_t>(n - 1);
        // This is cleared before the null check, so a removal leaves the layer ended at n−1, and a
        // later placement starts a fresh span.
        placing.runsOn = false;
        if (!entry.frame)
            continue;
        placing.runsOn = true;
        // Only an object that continues, and was not removed earlier in this frame, inherits the
        // previous state. After a gap or a removal, the new placement keeps just what its tags
        // set.
        if (ranOn && !entry.replaced) {
            entry.frame->m_PlaceObject.CorrectState(last->m_PlaceObject);
            // A move without a character id keeps showing the previous item.
            if (!entry.frame->m_Item)
                entry.frame->m_Item = last->m_Item;
            // A morph shown at another ratio shows another shape.
            const bool sameRatio = !entry.frame->m_Item || entry.frame->m_Item->GetType() != kMorphItem ||
                                   entry.frame->m_PlaceObject.m_Ratio == last->m_PlaceObject.m_Ratio;
            // When nothing changed, the previous span absorbs frame n and the new frame is
            // dropped. runsOn stays true, so the span can go on growing.
            if (entry.frame->m_Item == last->m_Item && sameRatio &&
                entry.frame->m_PlaceObject.IsEqualTo(last->m_PlaceObject)) {
                last->m_EndFrame = n;
                entry.frame.reset();
                continue;
            }
        }
        layer.m_Frames.push_back(std::move(entry.frame));
    }
}

void CScene::Settle() const
{
    // Settle runs on every GetLayers call, so the common case of nothing waiting returns at once.
    // It is const, which is why the members it changes are mutable.
    if (m_Placing.empty())
        return;
    // The list is empty here, because Unsettle cleared it and every other writer settles first.
    // Appending in the map's order therefore keeps the list in ascending depth.
    LayerList& layers = m_Layers[kPlacementLayers];
    layers.reserve(layers.size() + m_Placing.size());
    for (auto& [depth, placing] : m_Placing) {
        // A span still running on reaches the last frame added. For example, after frames 0 to 9
        // it ends at 9.
        if (placing.runsOn && !placing.layer->m_Frames.empty() && m_CurrentFrame > 0)
            placing.layer->m_Frames.back()->m_EndFrame = static_cast<std::uint16_t>(m_CurrentFrame - 1);
        layers.push_back(std::move(placing.layer));
    }
    m_Placing.clear();
}

void CScene::Unsettle()
{
    LayerList& layers = m_Layers[kPlacementLayers];
    for (auto& layer : layers) {
        // This reverses Settle. A layer whose last span ends at the last frame added is treated as
        // still showing, while one ended earlier was removed.
        const bool runsOn = !layer->m_Frames.empty() && m_CurrentFrame > 0 &&
                            layer->m_Frames.back()->m_EndFrame == m_CurrentFrame - 1;
        const std::uint16_t depth = layer->m_Depth;
        // The list is in ascending depth, so the end is always the right hint, and each insertion
        // costs constant time.
        m_Placing.emplace_hint(m_Placing.end(), depth, Placing{std::move(layer), runsOn});
    }
    layers.clear();
}

std::size_t CFrameSlice::LowerBound(std::uint16_t depth) const
{
    const EntryList& list = m_Entries[kPlacementLayers];
    // Placement entries are kept sorted by depth by every insertion, so a binary search finds a
    // depth's slot.
    return static_cast<std::size_t>(
        std::lower_bound(list.begin(), list.end(), depth, [](const Entry& e, std::uint16_t d) { return e.depth < d; }) -
        list.begin());
}

CFrameSlice::Entry* CFrameSlice::FindFrameAtDepth(std::uint16_t depth, LayerType type)
{
    EntryList& list = m_Entries[type];
    // Placement entries are found by halving. Other lists are in order of arrival and are scanned.
    // An entry whose frame was removed is still returned.
    if (type == kPlacementLayers) {
        const std::size_t position = LowerBound(depth);
        return position < list.size() && list[position].depth == depth ? &list[position] : nullptr;
    }
    const auto found = std::find_if(list.begin(), list.end(), [depth](const Entry& e) { return e.depth == depth; });
    return found == list.end() ? nullptr : &*found;
}

CFrame* CFrameSlice::AddFrameAtDepth(std::uint16_t depth, LayerType type)
{
    if (Entry* entry = FindFrameAtDepth(depth, type)) {
        // A second placement at one depth in one frame changes the first; a placement
        // after a removal in this frame keeps the entry marked as replaced.
        if (!entry->frame)
            entry->frame = std::make_unique<CFrame>();
        return entry->frame.get();
    }
    EntryList& list = m_Entries[type];
    // Non-placement entries are appended in the order they arrive.
    const std::size_t position = type == kPlacementLayers ? LowerBound(depth) : list.size();
    Entry entry;
    entry.frame = std::make_unique<CFrame>();
    entry.depth = depth;
    return list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry))->frame.get();
}

void CFrameSlice::AddTag(CTag* tag)
{
    // Every tag, even one that is ignored below, marks the slice as non-empty.
    m_Empty = false;
    switch (tag->m_TagCode) {
    case SwfTag::StartSound:
        if (auto* sound = dyn_cast<CStartSoundTag>(tag))
            AddEventSound(sound);
        break;
    // These tags add no entry to the frame.
    case SwfTag::ExportAssets: case SwfTag::ImportAssets: case SwfTag::DoInitAction:
        break;
    default:
        AddInvisibleTag(tag);
        break;
    }
}

void CFrameSlice::AddPlaceObject(CPlaceObjectTag* tag)
{
    m_Empty = false;
    CFrame* frame = AddFrameAtDepth(tag->m_Depth, kPlacementLayers);
    // An unknown character id leaves m_Item as an earlier placement at this depth in this frame
    // set it, or null. MergePlacements can later fill it from the previous span.
    if (CLibItem* item = m_Library.FindByID(tag->m_CharacterID))
        frame->m_Item = item;
    CPlaceObject& state = frame->m_PlaceObject;
    if (tag->m_ColorTransform)
        state.SetColorTransform(tag->m_ColorTransform.get());
    state.m_Matrix = tag->m_Matrix.get();
}

void CFrameSlice::AddPlaceObject(CPlaceObject2Tag* tag)
{
    m_Empty = false;
    CFrame* frame = AddFrameAtDepth(tag->m_Depth, kPlacementLayers);
    // Only members whose flags or items are present are written, so a second placement at the same
    // depth in one frame changes just those members of the first.
    if (tag->m_HasCharacter)
        if (CLibItem* item = m_Library.FindByID(tag->m_CharacterID))
            frame->m_Item = item;
    CPlaceObject& state = frame->m_PlaceObject;
    if (tag->m_HasClipDepth)
        state.SetClipDepth(tag->m_ClipDepth);
    if (tag->m_HasRatio) {
        state.m_Ratio = tag->m_Ratio;
        state.m_HasRatio = true;
    }
    if (tag->GetClipActions())
        state.CopyClipActions(tag->GetClipActions());
    if (const CCXFormItem* transform = tag->GetColorTransform())
        state.SetColorTransform(transform);
    if (const MatrixFields* matrix = tag->GetMatrix())
        state.m_Matrix = matrix;
    if (tag->GetName())
        state.SetName(tag->GetName());
    // A PlaceObject3 tag also brings filters and a blend mode.
    if (auto* third = dyn_cast<CPlaceObject3Tag>(tag)) {
        if (third->m_FilterList)
            state.CopyFilters(third->m_FilterList.get());
        if (third->m_HasBlendMode)
            state.SetBlendMode(static_cast<std::uint8_t>(third->m_BlendMode));
    }
}

void CFrameSlice::RemoveAtDepth(std::uint16_t depth)
{
    m_Empty = false;
    // Removing a placement made earlier in this frame drops its frame. Marking the entry replaced
    // keeps a later placement in the same frame from inheriting the removed object's state.
    if (Entry* entry = FindFrameAtDepth(depth, kPlacementLayers)) {
        entry->frame.reset();
        entry->replaced = true;
        return;
    }
    EntryList& list = m_Entries[kPlacementLayers];
    Entry entry;
    entry.depth = depth;
    entry.replaced = true;
    // The null entry goes in depth order, so MergePlacements ends that depth's span at n−1.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(LowerBound(depth)), std::move(entry));
}

CFrame* CFrameSlice::Append(LayerType type, std::uint16_t depth, CLibItem* item)
{
    // This is used for the non-placement lists, whose callers pass the entry's index as its depth.
    Entry entry;
    entry.frame = std::make_unique<CFrame>();
    entry.frame->m_Item = item;
    entry.depth = depth;
    m_Entries[type].push_back(std::move(entry));
    return m_Entries[type].back().frame.get();
}

void CFrameSlice::AddEventSound(CStartSoundTag* tag)
{
    CLibItem* sound = m_Library.FindByID(tag->m_SoundID);
    // A sound id that the library lacks adds nothing.
    if (!sound)
        return;
    // Each start sound gets the next index, so two sounds in one frame go to event-sound layers 0
    // and 1.
    CFrame* frame = Append(kEventSoundLayers, static_cast<std::uint16_t>(m_Entries[kEventSoundLayers].size()), sound);
    frame->m_PlaceObject.SetSoundInfo(tag->m_SoundInfo.get());
}

void CFrameSlice::AddInvisibleTag(CTag* tag)
{
    // The library sees every tag first. The item it returns, possibly null, is what the script,
    // label or stream entry shows.
    CLibItem* item = m_Library.AddLibItemFromTag(tag);
    EntryList& streams = m_Entries[kStreamSoundLayers];
    switch (tag->m_TagCode) {
    case SwfTag::DoAction:
        Append(kScriptLayers, static_cast<std::uint16_t>(m_Entries[kScriptLayers].size()), item);
        break;
    case SwfTag::FrameLabel:
        Append(kLabelLayers, static_cast<std::uint16_t>(m_Entries[kLabelLayers].size()), item);
        break;
    case SwfTag::SoundStreamHead: case SwfTag::SoundStreamHead2:
        // The head goes to entry 1, after an entry for the blocks.
        if (streams.empty())
            Append(kStreamSoundLayers, 0, nullptr);
        // If a block came first, entry 0 holds it and the head is appended as entry 1. A second
        // head in the same frame replaces the frame of entry 1.
        if (streams.size() == 1)
            Append(kStreamSoundLayers, 1, item);
        else {
            streams[1].frame = std::make_unique<CFrame>();
            streams[1].frame->m_Item = item;
        }
        break;
    case SwfTag::SoundStreamBlock:
        // A block before any head takes entry 0. A later block in the same frame replaces it, so
        // only the last block of a frame is kept.
        if (streams.empty())
            Append(kStreamSoundLayers, 0, item);
        else {
            streams[0].frame = std::make_unique<CFrame>();
            streams[0].frame->m_Item = item;
        }
        break;
    default:
        break;
    }
}

std::unique_ptr<CFrame> CFrameSlice::ExtractFrame(std::size_t index, LayerType type)
{
    // The entry stays in its list with a null frame, which the span stamping and AddSlice then
    // skip.
    return std::move(m_Entries[type][index].frame);
}

void CFrameSlice::SetStartFrame(std::uint16_t n)
{
    // Entries without a frame, which are removals, are skipped in both setters.
    for (EntryList& list : m_Entries)
        for (Entry& entry : list)
            if (entry.frame)
                entry.frame->m_StartFrame = n;
}

void CFrameSlice::SetEndFrame(std::uint16_t n)
{
    for (EntryList& list : m_Entries)
        for (Entry& entry : list)
            if (entry.frame)
                entry.frame->m_EndFrame = n;
}

void CFrameSlice::Clear()
{
    // Empties every list so the slice can collect the next SWF frame. The library reference is
    // kept.
    for (EntryList& list : m_Entries)
        list.clear();
    m_Empty = true;
}

} // namespace RavuRiza
