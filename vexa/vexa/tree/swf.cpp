/*
 * Builds the resource tree of one movie. Every top-level tag is read in file order and turned into
 * an owned node listed in its kind's pool. Font info, button color transforms and sounds, and init
 * actions are handed to static helpers of their target kinds instead. The main timeline is then
 * built over the same tag list. The tree owns all nodes in one list, also lists placeable kinds in
 * a shared pool, and answers by kind through get_pool.
 */
#include "tree/swf.h"

#include "tree/as/action.h"
#include "tree/button.h"
#include "tree/font.h"
#include "tree/image.h"
#include "tree/shape.h"
#include "tree/sound.h"
#include "tree/sprite.h"
#include "tree/text.h"
#include "tree/video.h"

#include "progress/progress.h"

#include "core/TagTable.h"
#include "LowCore/media/Bitmaps.h"
#include "actions/ActionTags.h"
#include "display/Buttons.h"
#include "display/DisplayList.h"
#include "text/FontInfo.h"
#include "movie/SWF.h"
#include "base/Str.h"

#include <stdexcept>

namespace vexa {

std::wstring details::utf8_to_wide(const std::string& narrow) { return Str::ConvertUtf8ToUnicode(narrow); }

namespace tree {

swf::swf(std::unique_ptr<CSWF> document, progress::progress& parent)
    : m_document(std::move(document)), m_actions(std::make_unique<as::action_pool>(*this))
{
    // Two progress steps: one after all tags are read and one after the main timeline has made its
    // frames.
    progress::progress task(parent, 2);
    CTagsItem* tags = m_document->m_Tags.get();
    // Null tags are skipped; order matters, since font info finds its font in the pool only if the
    // font came first.
    for (int i = 0; tags && i < tags->GetSize(); ++i)
        if (CTag* tag = tags->GetTag(i))
            add_tag(tag);
    task.step();
    // The main timeline is built after every definition exists, so its frames can refer to any of
    // them.
    m_main = std::make_unique<timeline>(*this, tags);
    m_main->make_frames();
    task.step();
}

swf::~swf() = default;

CHeaderItem& swf::get_header() const { return *m_document->m_Header; }

// A missing header gives version 0.
int swf::get_version() const { return m_document->m_Header ? m_document->m_Header->m_Version : 0; }

std::wstring swf::to_wide(const std::string& bytes) const
{
    // Movie text is decoded by version before the UTF-8 to wide conversion.
    return vexa::details::utf8_to_wide(Str::DecodeMovieText(bytes, get_version()));
}

// Counts every call; once the count exceeds max_placements, each further call returns false.
bool swf::count_placement() { return ++m_placements <= max_placements; }

template <class T>
T& swf::adopt(std::unique_ptr<T> node)
{
    // The reference is taken before the move; moving the unique_ptr does not move the node, so the
    // reference stays valid as long as the tree.
    T& made = *node;
    m_owned.push_back(std::move(node));
    return made;
}

template <class Pool, class T>
void swf::place_in(Pool& kind, T& node)
{
    kind.add(&node);
    // Placeable kinds are listed twice, in their own pool and in the shared placeables pool.
    m_placeables.add(&node);
}

void swf::add_tag(CTag* tag)
{
    switch (tag->m_TagCode) {
    case SwfTag::DefineShape:
    case SwfTag::DefineShape2:
    case SwfTag::DefineShape3:
    case SwfTag::DefineShape4:
        place_in(m_shapes, adopt(std::make_unique<shape>(*this, tag)));
        break;
    case SwfTag::DefineBits:
    case SwfTag::DefineBitsLossless:
    case SwfTag::DefineBitsJPEG2:
    case SwfTag::DefineBitsJPEG3:
    case SwfTag::DefineBitsLossless2:
        // Images go only to their own pool, not to the placeables.
        m_images.add(&adopt(std::make_unique<image>(*this, tag)));
        break;
    case SwfTag::DefineButton:
    case SwfTag::DefineButton2:
        place_in(m_buttons, adopt(std::make_unique<button>(*this, tag)));
        break;
    case SwfTag::JPEGTables:
        if (auto* tables = dynamic_cast<CJPEGTablesTag*>(tag))
            m_jpeg_tables = tables;
        break;
    case SwfTag::FileAttributes:
        // Only the first FileAttributes tag is kept.
        if (!m_file_attributes)
            m_file_attributes = tag;
        break;
    case SwfTag::SetBackgroundColor:
        // The last background color wins.
        if (auto* background = dynamic_cast<CSetBackGroundColorTag*>(tag))
            m_background = background;
        break;
    case SwfTag::DefineFont:
    case SwfTag::DefineFont2:
    case SwfTag::DefineFont3:
        m_fonts.add(&adopt(std::make_unique<font>(*this, tag)));
        break;
    case SwfTag::DefineText:
    case SwfTag::DefineText2:
        place_in(m_texts, adopt(std::make_unique<static_text>(*this, tag)));
        break;
    case SwfTag::DefineFontInfo:
    case SwfTag::DefineFontInfo2:
        if (auto* info = dynamic_cast<CFontInfoTag*>(tag))
            font::add_info(*this, info);
        break;
    case SwfTag::DefineSound:
        place_in(m_event_sounds, adopt(std::make_unique<event_sound>(*this, tag)));
        break;
    case SwfTag::DefineButtonCxform:
        button::add_cxform(*this, tag);
        break;
    case SwfTag::DefineButtonSound:
        if (auto* sound = dynamic_cast<CDefineButtonSoundTag*>(tag))
            button::add_sound(*this, sound);
        break;
    case SwfTag::DefineEditText:
        place_in(m_texts, adopt(std::make_unique<dynamic_text>(*this, tag)));
        break;
    case SwfTag::DefineSprite: {
        sprite& s = adopt(std::make_unique<sprite>(*this, tag));
        // The frames are cut before the sprite joins the pools: a sprite that names
        // its own id then finds an earlier definition or nothing, never itself, and
        // every chain of sprites inside sprites ends.
        s.make_frames();
        place_in(m_sprites, s);
        break;
    }
    case SwfTag::DefineMorphShape:
    case SwfTag::DefineMorphShape2:
        place_in(m_morphs, adopt(std::make_unique<morph>(*this, tag)));
        break;
    case SwfTag::DoInitAction:
        if (auto* init = dynamic_cast<CDoInitActionsTag*>(tag))
            sprite::add_initclip(*this, init);
        break;
    case SwfTag::DefineVideoStream:
        place_in(m_videos, adopt(std::make_unique<video>(*this, tag)));
        break;
    default:
        // Other tags make no node.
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
        // streaming matters only for sounds.
        if (streaming)
            return tree.get_streaming_sounds();
        return tree.get_event_sounds();
    case resource_kind::video: return tree.get_videos();
    case resource_kind::buttons: return tree.get_buttons();
    case resource_kind::sprites: return tree.get_sprites();
    case resource_kind::frames: return tree.get_main_timeline().get_frame_pool();
    case resource_kind::scripts: return tree.get_actions();
    }
    // Reached only for values outside the enum's cases.
    throw std::logic_error("bad rk");
}

} // namespace tree
} // namespace vexa
