/*
 * Builds the resource tree of one movie in a single pass over its top-level tags, then makes and
 * cuts the main timeline. add_tag sorts each tag by its family: defining tags become nodes the swf
 * owns through m_owned and lists in per-kind pools, placeable ones also in m_placeables; other
 * tags amend an earlier node, record exports and init clips, or keep movie-wide settings. The
 * frame counter passed along counts the ShowFrame tags seen so far. get_pool maps a resource kind
 * to its pool.
 */
#include "vexa/tree/swf.h"

#include "vexa/tree/as/action.h"
#include "vexa/tree/button.h"
#include "vexa/tree/font.h"
#include "vexa/tree/image.h"
#include "vexa/tree/reach.h"
#include "vexa/tree/shape.h"
#include "vexa/tree/sound.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/text.h"
#include "vexa/tree/video.h"

#include "vexa/progress/progress.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/media/Bitmaps.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Str.h"

#include <stdexcept>

namespace vexa {

std::wstring details::utf8_to_wide(const std::string& narrow) { return Str::ConvertUtf8ToUnicode(narrow); }

namespace tree {

swf::swf(std::unique_ptr<CSWF> document, progress::progress& parent, timelines cutting)
    : m_document(std::move(document)), m_actions(std::make_unique<as::action_pool>(*this)), m_cutting(cutting)
{
    // Two steps: reading the tags, then cutting the main timeline.
    progress::progress task(parent, 2);
    CTagsItem* tags = m_document->m_Tags.get();
    std::uint32_t frame = 0;
    // Null tags are skipped but still use up an index, so order stays the tag's position in the
    // list.
    for (int i = 0; tags && i < tags->GetSize(); ++i)
        if (CTag* tag = tags->GetTag(i)) {
            add_tag(tag, frame, static_cast<std::uint32_t>(i));
            // The frame is raised after the tag is added, so a ShowFrame and every tag before it
            // belong to the frame it ends; the first frame is 0.
            if (tag->m_TagCode == SwfTag::ShowFrame)
                ++frame;
        }
    task.step();
    m_main = std::make_unique<timeline>(*this, tags);
    cut(*m_main);
    task.step();
}

swf::~swf() = default;

CHeaderItem& swf::get_header() const { return *m_document->m_Header; }

// 0 when the header is missing.
int swf::get_version() const { return m_document->m_Header ? m_document->m_Header->m_Version : 0; }

std::wstring swf::to_wide(const std::string& bytes) const
{
    // The bytes are first decoded by DecodeMovieText with the movie's version, then widened from
    // UTF-8.
    return vexa::details::utf8_to_wide(Str::DecodeMovieText(bytes, get_version()));
}

void swf::cut(timeline& t)
{
    if (m_cutting == timelines::cut)
        t.make_frames();
    else
        t.walk_tags();
}

// Counts every call, so once past max_placements every later call returns false too; nothing here
// resets the count.
bool swf::count_placement() { return ++m_placements <= max_placements; }

reach& swf::get_reach()
{
    if (!m_reach)
        m_reach = std::make_unique<reach>(*this);
    return *m_reach;
}

std::string swf::get_name(const export_name& name) const
{
    // A failed cast or a missing asset list gives an empty name instead of an error.
    const auto* exports = dyn_cast<const CExportAssetsTag>(name.tag);
    const CSWFItem* asset =
        exports && exports->m_Assets ? exports->m_Assets->GetItem(static_cast<int>(name.index)) : nullptr;
    const auto* named = dyn_cast<const CAssetItem>(asset);
    return named ? named->GetStr() : std::string();
}

template <class T>
T& swf::adopt(std::unique_ptr<T> node)
{
    // The reference is taken before the move, since node is empty afterwards; the object itself
    // stays put, so the reference stays valid.
    T& made = *node;
    m_owned.push_back(std::move(node));
    return made;
}

template <class Pool, class T>
void swf::place_in(Pool& kind, T& node)
{
    kind.add(&node);
    m_placeables.add(&node);
}

std::uint32_t swf::get_main_frame(const sprite& node) const
{
    // 0 for a sprite this map does not hold, which cannot be told apart from one defined in frame
    // 0.
    const auto found = m_sprite_frames.find(&node);
    return found == m_sprite_frames.end() ? 0 : found->second;
}

const std::vector<swf::export_name>& swf::get_export_names(std::uint32_t id) const
{
    static const std::vector<export_name> none;
    const auto found = m_export_names.find(id);
    return found == m_export_names.end() ? none : found->second;
}

void swf::add_export_name(const CAssetItem& asset, const export_name& name)
{
    // A movie may export a name again in every frame: the first time is the one that
    // counts, and a long movie keeps one.
    if (!m_exported.insert(std::to_string(asset.m_CharacterID) + ":" + asset.GetStr()).second)
        return;
    std::vector<export_name>& names = m_export_names[asset.m_CharacterID];
    // A character joins m_exported_characters on its first name only, with the frame of that
    // export.
    if (names.empty())
        m_exported_characters.push_back({name.frame, asset.m_CharacterID});
    names.push_back(name);
}

void swf::add_tag(CTag* tag, std::uint32_t frame, std::uint32_t order)
{
    const TagInfo* info = FindTagInfo(tag->m_TagCode);
    // Tags with no table entry make nothing and are recorded nowhere.
    if (!info)
        return;
    // A tag that makes no object of its own adds to one an earlier tag made.
    const bool makes = info->character == CharacterRole::Defines;
    switch (info->family) {
    case TagFamily::Shape: place_in(m_shapes, adopt(std::make_unique<shape>(*this, tag))); break;
    case TagFamily::Morph: place_in(m_morphs, adopt(std::make_unique<morph>(*this, tag))); break;
    // Images go into their own pool but not into m_placeables, unlike shapes and morphs.
    case TagFamily::Bitmap: m_images.add(&adopt(std::make_unique<image>(*this, tag))); break;
    case TagFamily::Sound: place_in(m_event_sounds, adopt(std::make_unique<event_sound>(*this, tag))); break;
    case TagFamily::Sprite: {
        sprite& s = adopt(std::make_unique<sprite>(*this, tag));
        // The frames are cut before the sprite joins the pools: a sprite that names
        // its own id then finds an earlier definition or nothing, never itself, and
        // every chain of sprites inside sprites ends.
        cut(s);
        place_in(m_sprites, s);
        m_sprite_frames.emplace(&s, frame);
        break;
    }
    case TagFamily::Text:
        if (info->code == SwfTag::DefineEditText)
            place_in(m_texts, adopt(std::make_unique<dynamic_text>(*this, tag)));
        else
            place_in(m_texts, adopt(std::make_unique<static_text>(*this, tag)));
        break;
    case TagFamily::Font:
        if (makes)
            m_fonts.add(&adopt(std::make_unique<font>(*this, tag)));
        else
            font::add_tag(*this, tag);
        break;
    case TagFamily::Button:
        // Of the non-defining button tags only DefineButtonCxform and DefineButtonSound are used;
        // any other is dropped.
        if (makes)
            place_in(m_buttons, adopt(std::make_unique<button>(*this, tag)));
        else if (info->code == SwfTag::DefineButtonCxform)
            button::add_cxform(*this, tag);
        else if (auto* sound = dyn_cast<CDefineButtonSoundTag>(tag))
            button::add_sound(*this, sound);
        break;
    case TagFamily::Video:
        // Its frames are gathered from the timelines that show them.
        if (makes)
            place_in(m_videos, adopt(std::make_unique<video>(*this, tag)));
        break;
    case TagFamily::Script:
        // Frame actions belong to the timelines; initialisation actions to their sprite.
        if (auto* init = dyn_cast<CDoInitActionsTag>(tag)) {
            sprite::add_initclip(*this, init);
            // Of the init-clip scripts of one sprite, the first has run before any later frame.
            if (sprite* initialised = m_sprites.find(init->m_SpriteID); initialised && m_initialised.insert(initialised).second)
                m_initclips.push_back({frame, order, tag, initialised});
        }
        break;
    case TagFamily::Stream: case TagFamily::Label: break;
    case TagFamily::Other:
        if (auto* exports = dyn_cast<CExportAssetsTag>(tag); exports && exports->m_Assets) {
            for (int k = 0; k < exports->m_Assets->GetSize(); ++k)
                if (auto* asset = dyn_cast<const CAssetItem>(exports->m_Assets->GetItem(k)))
                    add_export_name(*asset, {frame, order, tag, static_cast<std::uint32_t>(k)});
        } else {
            keep_setting(tag);
        }
        break;
    }
}

void swf::keep_setting(CTag* tag)
{
    // Later JPEGTables and SetBackgroundColor tags replace earlier ones, while only the first
    // FileAttributes is kept.
    switch (tag->m_TagCode) {
    case SwfTag::JPEGTables:
        if (auto* tables = dyn_cast<CJPEGTablesTag>(tag))
            m_jpeg_tables = tables;
        break;
    case SwfTag::FileAttributes:
        if (!m_file_attributes)
            m_file_attributes = tag;
        break;
    case SwfTag::SetBackgroundColor:
        if (auto* background = dyn_cast<CSetBackGroundColorTag>(tag))
            m_background = background;
        break;
    default:
        break;
    }
}

const pool_base& get_pool(swf& tree, resource_kind kind, bool streaming)
{
    switch (kind) {
    case resource_kind::images: return tree.get_images();
    case resource_kind::shapes: return tree.get_shapes();
    case resource_kind::morphs: return tree.get_morphs();
    case resource_kind::fonts: return tree.get_fonts();
    case resource_kind::texts: return tree.get_texts();
    case resource_kind::sounds:
        // Sounds need the flag, since event and streaming sounds sit in separate pools.
        if (streaming)
            return tree.get_streaming_sounds();
        return tree.get_event_sounds();
    case resource_kind::video: return tree.get_videos();
    case resource_kind::buttons: return tree.get_buttons();
    case resource_kind::sprites: return tree.get_sprites();
    case resource_kind::frames: return tree.get_main_timeline().get_frame_pool();
    case resource_kind::scripts: return tree.get_actions();
    }
    // Reached only for a value outside the enum, such as one cast from an integer.
    throw std::logic_error("bad rk");
}

} // namespace tree
} // namespace vexa
