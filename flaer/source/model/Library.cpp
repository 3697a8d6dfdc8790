/*
 * Builds the library and the scene of a movie from its tag list. FillScene sorts each tag: control
 * tags go into the current frame slice, which each frame-closing tag adds to the scene,
 * definitions become library items through AddLibItemFromTag, and export and import tags name
 * items already present. Items live in two lists sorted by id, one for character ids up to 0xFFFF
 * and one for ids above that handed out by the library, and FindByID reports a single insertion
 * position spanning both. Sprite items fill their own scene recursively, with a depth counter kept
 * in the library bounding the nesting.
 */
#include "model/Library.h"

#include "actions/ActionTags.h"
#include "media/Bitmaps.h"
#include "display/Buttons.h"
#include "display/ControlTags.h"
#include "text/EditText.h"
#include "text/FontAlignZones.h"
#include "text/FontInfo.h"
#include "text/Fonts.h"
#include "base/Interface.h"
#include "shapes/MorphShapes.h"
#include "movie/SWF.h"
#include "shapes/Shapes.h"
#include "media/Sounds.h"
#include "display/Sprites.h"
#include "base/Str.h"
#include "text/Texts.h"
#include "media/Video.h"

#include <algorithm>

namespace RavuRiza {

namespace {

// Reads a 16-bit id member when the tag really has the given type; any other tag gives kUnsetId.
template <class Tag>
std::uint32_t IdOf(const CTag* tag, std::uint16_t Tag::*field)
{
    const auto* typed = dynamic_cast<const Tag*>(tag);
    return typed ? typed->*field : kUnsetId;
}

// Picks the library item kind from the tag code; codes not listed make an unknown item, which
// AddLibItemFromTag numbers synthetically.
std::unique_ptr<CLibItem> MakeItem(std::uint16_t code, CLib* library)
{
    switch (code) {
    case 2: case 22: case 32: case 83: return std::make_unique<CShapeLibItem>(library);
    case 46: case 84: return std::make_unique<CMorphLibItem>(library);
    case 39: return std::make_unique<CSpriteLibItem>(library);
    case 11: case 33: case 37: return std::make_unique<CTextLibItem>(library);
    case 7: case 17: case 23: case 34: return std::make_unique<CButtonLibItem>(library);
    case 6: case 20: case 21: case 35: case 36: return std::make_unique<CImageLibItem>(library);
    case 18: case 19: case 45: return std::make_unique<CStreamSoundLibItem>(library);
    case 14: return std::make_unique<CSoundLibItem>(library);
    case 60: case 61: return std::make_unique<CVideoStreamLibItem>(library);
    case 12: return std::make_unique<CActionLibItem>(library);
    case 43: return std::make_unique<CLabelLibItem>(library);
    case 10: case 13: case 48: case 62: case 73: case 75: return std::make_unique<CFontLibItem>(library);
    default: return std::make_unique<CUnknownLibItem>(library);
    }
}

// Control tags belong to a frame rather than to the library; FillScene adds them to the current
// slice.
bool IsControlTag(std::uint16_t code)
{
    switch (code) {
    case 4: case 5: case 12: case 15: case 18: case 19: case 26: case 28: case 43: case 45: case 70:
        return true;
    default:
        return false;
    }
}

// Besides the codes listed, every code from 32 to 39 counts as a definition.
bool IsDefinitionTag(std::uint16_t code)
{
    switch (code) {
    case 2: case 6: case 7: case 10: case 11: case 13: case 14: case 17: case 20: case 21: case 22: case 23:
    case 42: case 46: case 48: case 60: case 61: case 62: case 73: case 75: case 83: case 84:
        return true;
    default:
        return code >= 32 && code <= 39;
    }
}

} // namespace

// The id each tag names. Several codes of one item kind read their id from different members, and
// tags that carry none give kUnsetId.
std::uint32_t GetCharacterId(const CTag* tag)
{
    switch (tag->m_TagCode) {
    case 2: case 22: case 32: case 83: return IdOf(tag, &CShapeTag::m_ShapeId);
    case 46: case 84: return IdOf(tag, &CDefineMorphShapeTag::m_CharacterId);
    case 39: return IdOf(tag, &CDefineSpriteTag::m_CharacterID);
    case 11: case 33: return IdOf(tag, &CTextTag::m_CharacterId);
    case 37: return IdOf(tag, &CDefineEditTextTag::m_CharacterId);
    case 7: return IdOf(tag, &CDefineButtonTag::m_CharacterID);
    case 34: return IdOf(tag, &CDefineButton2Tag::m_CharacterID);
    case 17: return IdOf(tag, &CDefineButtonSoundTag::m_ButtonID);
    case 23: return IdOf(tag, &CDefineButtonCXFormTag::m_ButtonID);
    case 6: return IdOf(tag, &CDefineBitsTag::m_CharacterID);
    case 21: return IdOf(tag, &CDefineBitsJPEG2Tag::m_CharacterID);
    case 35: return IdOf(tag, &CDefineBitsJPEG3Tag::m_CharacterID);
    case 20: case 36: return IdOf(tag, &CBitsLossLessTag::m_CharacterID);
    case 14: return IdOf(tag, &CDefineSoundTag::m_CharacterID);
    case 60: return IdOf(tag, &CDefineVideoStreamTag::m_CharacterID);
    case 61: return IdOf(tag, &CVideoFrameTag::m_StreamID);
    case 10: case 48: case 75: return IdOf(tag, &CDefineFontTag::m_FontId);
    case 13: case 62: return IdOf(tag, &CFontInfoTag::m_FontId);
    case 73: return IdOf(tag, &CDefineFontAlignZonesTag::m_FontId);
    default: return kUnsetId;
    }
}

// An id already set, such as a synthetic one, is kept.
void CLibItem::SetDefiningTag(CTag* tag)
{
    m_Tag = tag;
    if (m_ID == kUnsetId)
        m_ID = GetCharacterId(tag);
}

// The sprite's own tags fill its scene. The depth counter is raised around the recursive
// FillScene, so a sprite nested past the limit gets an empty timeline and one warning.
void CSpriteLibItem::SetTag(CTag* tag)
{
    SetDefiningTag(tag);
    const auto* sprite = dynamic_cast<const CDefineSpriteTag*>(tag);
    if (!sprite || !sprite->m_Tags)
        return;
    CLib& library = *m_Library;
    if (library.m_SpriteDepth >= CLib::kMaxSpriteNesting) {
        if (CInterface* messages = library.GetMessages())
            messages->SendWarning("Sprite #%u is nested more than 64 levels deep; its timeline is left empty.",
                                  static_cast<unsigned>(m_ID));
        return;
    }
    ++library.m_SpriteDepth;
    FillScene(m_Scene, library, sprite->m_Tags.get(), true);
    --library.m_SpriteDepth;
}

// A button takes one sound tag and one colour transform tag; a second of either, or any other tag,
// is refused, and the caller then stores it as an item of its own.
bool CButtonLibItem::AddTag(CTag* tag)
{
    CTag** slot = tag->m_TagCode == 17 ? &m_SoundTag : tag->m_TagCode == 23 ? &m_CxformTag : nullptr;
    if (!slot || *slot)
        return false;
    *slot = tag;
    return true;
}

bool CVideoStreamLibItem::AddTag(CTag* tag)
{
    if (tag->m_TagCode != 61)
        return false;
    m_Frames.push_back(tag);
    return true;
}

// A later info or zones tag replaces an earlier one.
bool CFontLibItem::AddTag(CTag* tag)
{
    switch (tag->m_TagCode) {
    case 13: case 62: m_InfoTag = tag; return true;
    case 73: m_ZonesTag = tag; return true;
    default: return false;
    }
}

CLibItem* CLib::FindByID(std::uint32_t id) const
{
    std::size_t position = 0;
    return FindByID(id, position);
}

// lower_bound needs each list sorted by id, which AddLibItemFromTag keeps by inserting at the
// position found here. For a synthetic id the position is offset by the number of character items,
// e.g. with three characters and a synthetic match at index 1 the position is 4.
CLibItem* CLib::FindByID(std::uint32_t id, std::size_t& position) const
{
    const bool synthetic = id > 0xFFFF;
    const ItemList& list = synthetic ? m_Synthetic : m_Characters;
    const auto found = std::lower_bound(list.begin(), list.end(), id,
                                        [](const std::unique_ptr<CLibItem>& item, std::uint32_t key) { return item->m_ID < key; });
    position = static_cast<std::size_t>(found - list.begin()) + (synthetic ? m_Characters.size() : 0);
    return found != list.end() && (*found)->m_ID == id ? found->get() : nullptr;
}

CLibItem* CLib::AddLibItemFromTag(CTag* tag)
{
    std::unique_ptr<CLibItem> item = MakeItem(tag->m_TagCode, this);
    const LibItemType type = item->GetType();
    // These kinds carry no character id, so they are numbered from the library's own counter
    // before SetTag, which then keeps that id.
    const bool synthetic = type == kUnknownItem || type == kStreamSoundItem || type == kActionItem || type == kLabelItem;
    if (synthetic)
        item->m_ID = m_NextSyntheticId++;
    item->SetTag(tag);
    // A definition whose id cannot be read stays in the library under an id of its own.
    if (item->m_ID == kUnsetId)
        item->m_ID = m_NextSyntheticId++;

    std::size_t position = 0;
    // A tag whose id names an existing item that accepts it joins that item, and the new item is
    // dropped.
    if (CLibItem* existing = FindByID(item->m_ID, position); existing && existing->AddTag(tag))
        return existing;
    CLibItem* kept = item.get();
    // Undoes the offset FindByID added, e.g. position 4 with three characters inserts at synthetic
    // index 1. An id already present whose item refused the tag goes in front of the older item,
    // so later lookups find the newer one.
    if (item->m_ID > 0xFFFF)
        m_Synthetic.insert(m_Synthetic.begin() + static_cast<std::ptrdiff_t>(position - m_Characters.size()), std::move(item));
    else
        m_Characters.insert(m_Characters.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
    return kept;
}

// Init actions for an id that is not a sprite are dropped; each accepted tag gets the next init
// order number.
void CLib::AddInitActions(CDoInitActionsTag* tag)
{
    auto* sprite = dynamic_cast<CSpriteLibItem*>(FindByID(tag->m_SpriteID));
    if (!sprite)
        return;
    sprite->m_InitActions = tag;
    sprite->m_InitOrder = m_NextInitOrder++;
}

void CLib::AddAsset(CAssetTag* tag)
{
    // Tag code 57 marks the names as imported.
    if (tag->m_Assets)
        AddAssets(tag->m_Assets.get(), tag->m_TagCode == 57);
}

void CLib::AddAssets(CAssetsItem* assets, bool imported)
{
    for (int i = 0; i < assets->GetSize(); ++i) {
        const auto* asset = dynamic_cast<const CAssetItem*>(assets->GetItem(i));
        if (!asset)
            continue;
        // Names for ids with no item are ignored; the text is decoded according to the movie
        // version.
        if (CLibItem* item = FindByID(asset->m_CharacterID)) {
            item->m_ExportName = Str::DecodeMovieText(asset->GetStr(), m_SwfVersion);
            item->m_Imported = imported;
        }
    }
}

void FillScene(CScene& scene, CLib& library, const CTagsItem* tags, bool isSprite)
{
    CFrameSlice slice(library);
    bool warned = false;
    // Each frame closes into the scene and the slice is cleared; a frame the scene refuses raises
    // one warning per call at most.
    const auto addSlice = [&] {
        if (!scene.AddSlice(slice) && !warned && library.GetMessages()) {
            library.GetMessages()->SendWarning("A timeline has more than 65535 frames; the frames after the 65535th are left out.");
            warned = true;
        }
        slice.Clear();
    };
    for (int i = 0; i < tags->GetSize(); ++i) {
        CTag* tag = tags->GetTag(i);
        if (tag->GetClassID() == ID_CUnKnownTag)
            continue;
        const std::uint16_t code = tag->m_TagCode;
        // Code 1 closes the current frame.
        if (code == 1)
            addSlice();
        else if (code == 59) {
            if (auto* init = dynamic_cast<CDoInitActionsTag*>(tag))
                library.AddInitActions(init);
        } else if (IsControlTag(code))
            slice.AddTag(tag);
        else if (isSprite) {
            if (code != 66)
                library.AddLibItemFromTag(tag);
        } else if (IsDefinitionTag(code))
            library.AddLibItemFromTag(tag);
        else if (code == 56 || code == 57) {
            if (auto* asset = dynamic_cast<CAssetTag*>(tag))
                library.AddAsset(asset);
        }
    }
    // A last frame without its ShowFrame counts on the main timeline; a sprite's
    // trailing tags do not.
    if (!isSprite && !slice.IsEmpty())
        addSlice();
}

} // namespace RavuRiza
