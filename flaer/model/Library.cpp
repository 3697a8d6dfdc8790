/*
 * Builds a movie's library from its tags and fills scenes from timelines. CSceneFiller receives
 * the timeline walk's callbacks. Place, remove and control tags go into the current frame slice,
 * definitions become library items through AddLibItemFromTag, and each frame end hands the slice
 * to the scene. Items live in two lists sorted by id: m_Characters for ids up to 0xFFFF and
 * m_Synthetic for larger ones. FindByID reports one combined position over both lists, which
 * AddLibItemFromTag uses to insert in order. A sprite definition fills its own scene recursively,
 * bounded by m_SpriteDepth.
 */
#include "flaer/model/Library.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/display/TimelineWalk.h"
#include "LowCore/media/Bitmaps.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/media/Video.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCore/text/EditText.h"
#include "LowCore/text/FontAlignZones.h"
#include "LowCore/text/FontInfo.h"
#include "LowCore/text/Fonts.h"
#include "LowCore/text/Texts.h"
#include "LowCoreBase/base/Interface.h"
#include "LowCoreBase/base/Str.h"

#include <algorithm>

namespace RavuRiza {

namespace {

std::unique_ptr<CLibItem> MakeItem(std::uint16_t code, CLib* library)
{
    // The tag family decides the item class. A tag of the Other family, and every script tag
    // except DoAction, becomes an unknown item.
    switch (FamilyOf(code)) {
    case TagFamily::Shape: return std::make_unique<CShapeLibItem>(library);
    case TagFamily::Morph: return std::make_unique<CMorphLibItem>(library);
    case TagFamily::Sprite: return std::make_unique<CSpriteLibItem>(library);
    case TagFamily::Text: return std::make_unique<CTextLibItem>(library);
    case TagFamily::Button: return std::make_unique<CButtonLibItem>(library);
    case TagFamily::Bitmap: return std::make_unique<CImageLibItem>(library);
    case TagFamily::Stream: return std::make_unique<CStreamSoundLibItem>(library);
    case TagFamily::Sound: return std::make_unique<CSoundLibItem>(library);
    case TagFamily::Video: return std::make_unique<CVideoStreamLibItem>(library);
    case TagFamily::Font: return std::make_unique<CFontLibItem>(library);
    case TagFamily::Label: return std::make_unique<CLabelLibItem>(library);
    case TagFamily::Script:
        // Initialisation actions join their sprite instead (CLib::AddInitActions).
        if (code == SwfTag::DoAction)
            return std::make_unique<CActionLibItem>(library);
        break;
    case TagFamily::Other: break;
    }
    return std::make_unique<CUnknownLibItem>(library);
}

// The tags of a frame's slice besides the place and remove tags, which the timeline
// walk hands over itself: scripts, labels and sounds.
bool IsControlTag(std::uint16_t code)
{
    const TagFamily family = FamilyOf(code);
    // The Stream and Label families are taken whole, while DoAction and StartSound are picked by
    // their codes.
    return family == TagFamily::Stream || family == TagFamily::Label || code == SwfTag::DoAction ||
           code == SwfTag::StartSound;
}

// The tags the library takes on the main timeline: those of the objects it holds.
bool IsDefinitionTag(std::uint16_t code)
{
    switch (FamilyOf(code)) {
    case TagFamily::Shape: case TagFamily::Morph: case TagFamily::Bitmap: case TagFamily::Font: case TagFamily::Text:
    case TagFamily::Sound: case TagFamily::Video: case TagFamily::Button: case TagFamily::Sprite:
        return true;
    case TagFamily::Stream: case TagFamily::Script: case TagFamily::Label: case TagFamily::Other:
        return false;
    }
    // Reached only for a family value outside the listed enumerators.
    return false;
}

} // namespace

void CLibItem::SetDefiningTag(CTag* tag)
{
    m_Tag = tag;
    // An id already set, such as a synthetic one given by AddLibItemFromTag, is kept; otherwise
    // the tag's character id is read.
    if (m_ID == kUnsetId)
        m_ID = tag->GetCharacterId();
}

void CSpriteLibItem::SetTag(CTag* tag)
{
    SetDefiningTag(tag);
    const auto* sprite = dyn_cast<const CDefineSpriteTag>(tag);
    // A tag that is not a sprite, or a sprite without a tag list, leaves the scene empty.
    if (!sprite || !sprite->m_Tags)
        return;
    CLib& library = *m_Library;
    // m_SpriteDepth counts the sprites being filled along the current recursion path. The
    // increment and decrement around FillScene keep it balanced, since nested sprite definitions
    // reach this method again from inside FillScene.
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

bool CButtonLibItem::AddTag(CTag* tag)
{
    // Each of the two extra button tags fills its slot once. A second one of the same kind, or any
    // other tag, is refused, and AddLibItemFromTag then keeps it in a new item.
    CTag** slot = tag->m_TagCode == SwfTag::DefineButtonSound    ? &m_SoundTag
                  : tag->m_TagCode == SwfTag::DefineButtonCxform ? &m_CxformTag
                                                                 : nullptr;
    if (!slot || *slot)
        return false;
    *slot = tag;
    return true;
}

bool CVideoStreamLibItem::AddTag(CTag* tag)
{
    if (tag->m_TagCode != SwfTag::VideoFrame)
        return false;
    // Frames are kept in the order their tags arrive.
    m_Frames.push_back(tag);
    return true;
}

bool CFontLibItem::AddTag(CTag* tag)
{
    switch (tag->m_TagCode) {
    // A later info or zones tag replaces the earlier one.
    case SwfTag::DefineFontInfo: case SwfTag::DefineFontInfo2: m_InfoTag = tag; return true;
    case SwfTag::DefineFontAlignZones: m_ZonesTag = tag; return true;
    default: return false;
    }
}

CLibItem* CLib::FindByID(std::uint32_t id) const
{
    std::size_t position = 0;
    return FindByID(id, position);
}

CLibItem* CLib::FindByID(std::uint32_t id, std::size_t& position) const
{
    // Ids above 0xFFFF are searched in m_Synthetic and the rest in m_Characters; lower_bound needs
    // each list sorted by id.
    const bool synthetic = id > 0xFFFF;
    const ItemList& list = synthetic ? m_Synthetic : m_Characters;
    const auto found = std::lower_bound(list.begin(), list.end(), id,
                                        [](const std::unique_ptr<CLibItem>& item, std::uint32_t key) { return item->m_ID < key; });
    // Synthetic items follow all character items in the combined position. Example: with 10
    // character items, a synthetic id at index 3 of m_Synthetic gives a position of 13.
    position = static_cast<std::size_t>(found - list.begin()) + (synthetic ? m_Characters.size() : 0);
    return found != list.end() && (*found)->m_ID == id ? found->get() : nullptr;
}

CLibItem* CLib::AddLibItemFromTag(CTag* tag)
{
    std::unique_ptr<CLibItem> item = MakeItem(tag->m_TagCode, this);
    const LibItemType type = item->GetType();
    // Unknown, stream sound, action and label items get the next synthetic id before SetTag, which
    // then keeps it.
    const bool synthetic = type == kUnknownItem || type == kStreamSoundItem || type == kActionItem || type == kLabelItem;
    if (synthetic)
        item->m_ID = m_NextSyntheticId++;
    item->SetTag(tag);
    // A definition whose id cannot be read stays in the library under an id of its own.
    if (item->m_ID == kUnsetId)
        item->m_ID = m_NextSyntheticId++;

    std::size_t position = 0;
    // A tag whose id matches an existing item is first offered to that item, as button sound or
    // cxform, video frame and font info tags are; the new item is inserted only when the offer is
    // refused.
    if (CLibItem* existing = FindByID(item->m_ID, position); existing && existing->AddTag(tag))
        return existing;
    CLibItem* kept = item.get();
    // The combined position becomes an index into m_Synthetic by subtracting the count of
    // character items.
    if (item->m_ID > 0xFFFF)
        m_Synthetic.insert(m_Synthetic.begin() + static_cast<std::ptrdiff_t>(position - m_Characters.size()), std::move(item));
    else
        m_Characters.insert(m_Characters.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
    return kept;
}

void CLib::AddInitActions(CDoInitActionsTag* tag)
{
    auto* sprite = dyn_cast<CSpriteLibItem>(FindByID(tag->m_SpriteID));
    // Init actions for an id that is not a sprite in the library are dropped.
    if (!sprite)
        return;
    sprite->m_InitActions = tag;
    // Sprites are numbered in the order their init actions arrive. A second DoInitAction for the
    // same sprite replaces the tag and takes a new number.
    sprite->m_InitOrder = m_NextInitOrder++;
}

void CLib::AddAsset(CAssetTag* tag)
{
    if (tag->m_Assets)
        AddAssets(tag->m_Assets.get(), tag->m_TagCode == SwfTag::ImportAssets);
}

void CLib::AddAssets(CAssetsItem* assets, bool imported)
{
    for (int i = 0; i < assets->GetSize(); ++i) {
        const auto* asset = dyn_cast<const CAssetItem>(assets->GetItem(i));
        // Entries that are not asset items, and ids missing from the library, are skipped.
        if (!asset)
            continue;
        if (CLibItem* item = FindByID(asset->m_CharacterID)) {
            // Names are decoded by the movie's SWF version; an asset listed twice keeps the last
            // name and import flag.
            item->m_ExportName = Str::DecodeMovieText(asset->GetStr(), m_SwfVersion);
            item->m_Imported = imported;
        }
    }
}

namespace {

// Fills a scene from the timeline walk: the slice from the tags of each frame, the
// library from the definitions among them.
class CSceneFiller : public CTimelineVisitor {
public:
    CSceneFiller(CScene& scene, CLib& library, bool isSprite)
        : m_Scene(scene), m_Library(library), m_Slice(library), m_IsSprite(isSprite)
    {
    }

    void OnPlace(CPlaceObjectTag& tag) override { m_Slice.AddPlaceObject(&tag); }
    void OnPlace(CPlaceObject2Tag& tag) override { m_Slice.AddPlaceObject(&tag); }
    void OnRemove(CTag&, std::uint16_t depth) override { m_Slice.RemoveAtDepth(depth); }

    void OnTag(CTag& tag) override
    {
        // Tags of unknown class are ignored on every timeline.
        if (tag.GetClassID() == ID_CUnKnownTag)
            return;
        const std::uint16_t code = tag.m_TagCode;
        if (code == SwfTag::DoInitAction) {
            if (auto* init = dyn_cast<CDoInitActionsTag>(&tag))
                m_Library.AddInitActions(init);
        } else if (IsControlTag(code)) {
            m_Slice.AddTag(&tag);
        } else if (m_IsSprite) {
            if (code != SwfTag::SetTabIndex)
                m_Library.AddLibItemFromTag(&tag);
        } else if (IsDefinitionTag(code)) {
            m_Library.AddLibItemFromTag(&tag);
        } else if (code == SwfTag::ExportAssets || code == SwfTag::ImportAssets) {
            if (auto* asset = dyn_cast<CAssetTag>(&tag))
                m_Library.AddAsset(asset);
        }
    }

    void OnFrame(const CTimelineWalk&, bool trailing) override
    {
        // A last frame without its ShowFrame counts on the main timeline; a sprite's
        // trailing tags do not.
        if (trailing && (m_IsSprite || m_Slice.IsEmpty()))
            return;
        // AddSlice refusing a slice drops that frame. The warning is sent once per filler, which
        // means once per timeline.
        if (!m_Scene.AddSlice(m_Slice) && !m_Warned && m_Library.GetMessages()) {
            m_Library.GetMessages()->SendWarning("A timeline has more than 65535 frames; the frames after the 65535th are left out.");
            m_Warned = true;
        }
        // The slice is cleared whether or not the scene took it.
        m_Slice.Clear();
    }

private:
    CScene& m_Scene;
    CLib& m_Library;
    CFrameSlice m_Slice;
    bool m_IsSprite;
    bool m_Warned = false;
};

} // namespace

void FillScene(CScene& scene, CLib& library, const CTagsItem* tags, bool isSprite)
{
    // tags must not be null; CSpriteLibItem::SetTag checks this before calling.
    CSceneFiller filler(scene, library, isSprite);
    CTimelineWalk().Walk(*tags, filler);
}

} // namespace RavuRiza
