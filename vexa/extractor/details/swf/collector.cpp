#include "vexa/extractor/details/swf/collector.h"

#include "vexa/extractor/details/swf/store.h"
#include "vexa/tree/as/action.h"
#include "vexa/tree/button.h"
#include "vexa/tree/font.h"
#include "vexa/tree/image.h"
#include "vexa/tree/sound.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/text.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Limits.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/movie/SWF.h"

#include <algorithm>

namespace vexa::extractor::details::swf {

void collector::operator()(tree::resource& node)
{
    if (!m_failure.empty() || !m_written.insert(&node).second)
        return;
    node.accept_visitor(*this);
}

void collector::store(CTag& tag)
{
    if (m_failure.empty() && !m_out.store(tag))
        m_failure = "a definition it needs cannot be written";
}

void collector::visit(tree::identified& node)
{
    store(*node.get_tag());
    m_defined.insert(node.get_id());
}

void collector::visit(tree::font& node)
{
    visit(static_cast<tree::identified&>(node));
    for (CTag* added : node.get_added_tags())
        store(*added);
}

void collector::visit(tree::text& node)
{
    for (tree::font* f : node.get_fonts())
        (*this)(*f);
    visit(static_cast<tree::identified&>(node));
}

void collector::visit(tree::image_user& node)
{
    for (tree::image* i : node.get_images())
        (*this)(*i);
    visit(static_cast<tree::identified&>(node));
}

namespace {

// Counts one level of sprites and buttons inside each other while it lives.
class nesting_level {
public:
    explicit nesting_level(int& depth) : m_depth(++depth) {}
    ~nesting_level() { --m_depth; }
    bool too_deep() const { return m_depth > Limits::kMaxNesting; }

private:
    int& m_depth;
};

} // namespace

void collector::too_deep()
{
    m_failure = "its sprites and buttons nest more than " + std::to_string(Limits::kMaxNesting) + " levels deep";
}

void collector::visit(tree::sprite& node)
{
    const nesting_level level(m_nesting);
    if (level.too_deep())
        return too_deep();
    // What the sprite's own tags place, start or show, whenever the movie defines it:
    // its frames know only the characters defined before the sprite, but its tag is
    // written whole.
    if (const CTagsItem* tags = node.get_tags())
        for (int i = 0; i < tags->GetSize(); ++i)
            if (const TagInfo* info = FindTagInfo(tags->GetTag(i)->m_TagCode);
                info && info->character == CharacterRole::Uses)
                collect_placed(*tags->GetTag(i));
    visit(static_cast<tree::identified&>(node));
    // Its own scripts, or those of a class that an init-clip script registers for it.
    m_runs_code = true;
    const tree::as::sprite_action* action = node.get_action();
    if (!action)
        return;
    if (const tree::as::initclip_script* initclip = action->get_initclip(); initclip && !m_defer_initclips)
        store(initclip->get_tag());
}

void collector::visit(tree::button& node)
{
    const nesting_level level(m_nesting);
    if (level.too_deep())
        return too_deep();
    // Every character of the button's records, also those the movie defines after
    // the button.
    CButtonRecordsItem* records = nullptr;
    if (auto* button = dyn_cast<CDefineButtonTag>(node.get_tag()))
        records = button->m_Characters.get();
    else if (auto* button2 = dyn_cast<CDefineButton2Tag>(node.get_tag()))
        records = button2->m_Characters.get();
    for (int i = 0; records && i < records->GetSize(); ++i)
        if (auto* record = dyn_cast<CButtonRecord>(records->GetItem(i)))
            collect_placed(record->m_CharacterID);
    // Its colour transform and sounds go with the button, so that it still shows and
    // plays them.
    for (CTag* added : node.get_added_tags())
        if (auto* sounds = dyn_cast<CDefineButtonSoundTag>(added))
            for (std::uint16_t id : {sounds->m_ButtonSoundChar0, sounds->m_ButtonSoundChar1,
                                     sounds->m_ButtonSoundChar2, sounds->m_ButtonSoundChar3})
                if (id != 0)
                    collect_placed(id);
    visit(static_cast<tree::identified&>(node));
    for (CTag* added : node.get_added_tags())
        store(*added);
    if (node.get_action())
        m_runs_code = true;
}

void collector::collect_placed(CTag& tag)
{
    if (const std::uint32_t id = tag.GetCharacterId(); id != CTag::kNoCharacter)
        collect_placed(id);
}

void collector::collect_placed(std::uint32_t id)
{
    if (tree::placeable* placed = m_tree.get_placeables().find(id))
        (*this)(*placed);
}

void collector::visit(tree::frame& node)
{
    m_defer_initclips = true;
    // The character each depth shows: the frame's movie places each depth once, as
    // the frame shows it.
    for (const auto& placement : node.get_placements())
        (*this)(*placement.get_placed());
    for (const auto& [sound, info] : node.get_started_sounds())
        (*this)(*sound);
    // Scripts of ActionScript 2 call classes that init-clip scripts define, often of
    // sprites the frame never shows, and a class may be registered for a sprite the
    // frame shows. A sprite's frame finds at least the classes defined up to the
    // sprite. A main frame's own init-clip scripts run in it, scripts or not.
    const tree::sprite* owner = node.get_timeline().cast_to_sprite();
    const std::uint32_t frame = owner ? m_tree.get_main_frame(*owner) : node.get_number();
    if (!node.get_action() && !m_runs_code && (owner || !holds_initclip(frame)))
        return;
    write_classes(frame);
}

bool collector::holds_initclip(std::uint32_t frame) const
{
    const auto& initclips = m_tree.get_initclips();
    const auto first = std::partition_point(initclips.begin(), initclips.end(),
                                            [frame](const tree::swf::initclip_tag& t) { return t.frame < frame; });
    return first != initclips.end() && first->frame == frame;
}

void collector::collect_exported(std::uint32_t id)
{
    if (tree::placeable* placed = m_tree.get_placeables().find(id))
        (*this)(*placed);
    else if (tree::image* bitmap = m_tree.get_images().find(id))
        (*this)(*bitmap);
    else if (tree::font* f = m_tree.get_fonts().find(id))
        (*this)(*f);
}

void collector::write_classes(std::uint32_t frame)
{
    const auto& initclips = m_tree.get_initclips();
    const auto end = std::partition_point(initclips.begin(), initclips.end(),
                                          [frame](const tree::swf::initclip_tag& t) { return t.frame <= frame; });
    for (auto it = initclips.begin(); it != end; ++it)
        (*this)(*it->initialised);
    // Scripts attach clips, sounds and bitmaps by the names the movie exports, names
    // often made as the script runs: every character exported up to the frame goes
    // with what it needs.
    const auto& exported = m_tree.get_exported_characters();
    const auto exported_end = std::partition_point(
        exported.begin(), exported.end(), [frame](const tree::swf::exported_character& c) { return c.frame <= frame; });
    for (auto it = exported.begin(); it != exported_end; ++it)
        collect_exported(it->id);
    // What goes after the definitions, in the movie's order: each init-clip script of
    // a sprite written, each name exported of a character defined.
    struct later {
        std::uint32_t order;
        std::uint32_t index;
        CTag* tag;
        bool exported;
        bool operator<(const later& other) const
        {
            return order != other.order ? order < other.order : index < other.index;
        }
    };
    std::vector<later> tags;
    for (auto it = initclips.begin(); it != end; ++it)
        if (m_written.count(it->initialised))
            tags.push_back({it->order, 0, it->tag, false});
    for (const std::uint32_t id : m_defined)
        for (const auto& name : m_tree.get_export_names(id))
            if (name.frame <= frame)
                tags.push_back({name.order, name.index, name.tag, true});
    if (!m_tree.count_class_tags(tags.size())) {
        m_failure = "the movies of the frames would carry more than " + std::to_string(tree::swf::max_class_tags) +
                    " init-clip scripts and exported names together";
        return;
    }
    std::sort(tags.begin(), tags.end());
    // The names of one ExportAssets go together into a copy of it.
    for (std::size_t i = 0; i < tags.size() && m_failure.empty();) {
        if (!tags[i].exported) {
            store(*tags[i++].tag);
            continue;
        }
        const auto& exports = static_cast<const CExportAssetsTag&>(*tags[i].tag);
        CExportAssetsTag kept(nullptr, 255);
        kept.m_TagCode = SwfTag::ExportAssets;
        for (const std::uint32_t order = tags[i].order; i < tags.size() && tags[i].exported && tags[i].order == order; ++i)
            kept.m_Assets->Append(exports.m_Assets->GetItem(static_cast<int>(tags[i].index))
                                      ->Copy<CSWFItem>(kept.m_Assets.get(), kept.GetItemStyle()));
        store(kept);
    }
}

} // namespace vexa::extractor::details::swf
