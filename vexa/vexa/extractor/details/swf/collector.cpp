/*
 * Walks a node and everything it depends on and writes each definition tag through store_tag.
 * Fonts, images, placed characters and sounds are reached before the tag of the node that uses
 * them. Each node is handled once, tracked by address. After the first failure, which is kept as a
 * message in m_failure, nothing more is visited or stored. Sprites and buttons count their nesting
 * and fail past Limits::kMaxNesting.
 */
#include "extractor/details/swf/collector.h"

#include "extractor/details/swf/store.h"
#include "tree/as/action.h"
#include "tree/button.h"
#include "tree/font.h"
#include "tree/image.h"
#include "tree/sound.h"
#include "tree/sprite.h"
#include "tree/swf.h"
#include "tree/text.h"

#include "actions/ActionTags.h"
#include "core/Limits.h"

namespace vexa::extractor::details::swf {

void collector::operator()(tree::resource& node)
{
    // The node is marked before its visit, so a node reached again through its own dependencies
    // returns here instead of looping.
    if (!m_failure.empty() || !m_written.insert(&node).second)
        return;
    node.accept_visitor(*this);
}

void collector::store(CTag& tag)
{
    if (m_failure.empty() && !store_tag(tag, m_out))
        m_failure = "a definition it needs cannot be written";
}

void collector::visit(tree::identified& node)
{
    store(*node.get_tag());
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
    // Holds the caller's counter, raised here and lowered on scope exit, so every return path of a
    // visit restores it.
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
    // For example, with a limit of 3, a fourth sprite or button inside the others fails, and none
    // of its frames are walked.
    if (level.too_deep())
        return too_deep();
    for (const auto& f : node.get_frames())
        (*this)(*f);
    visit(static_cast<tree::identified&>(node));
    // Stored after the sprite's own definition, since the initclip tag names that sprite by id.
    if (const tree::as::sprite_action* action = node.get_action())
        if (const tree::as::initclip_script* initclip = action->get_initclip())
            store(initclip->get_tag());
}

void collector::visit(tree::button& node)
{
    const nesting_level level(m_nesting);
    if (level.too_deep())
        return too_deep();
    for (const auto& [placed, states] : node.get_records())
        (*this)(*placed);
    for (const auto& [sound, states] : node.get_sounds())
        (*this)(*sound);
    visit(static_cast<tree::identified&>(node));
}

void collector::collect_placed(CTag& tag)
{
    const std::uint32_t id = tag.GetCharacterId();
    // A tag that names no character adds nothing; an id with no matching placeable is skipped as
    // well.
    if (id == CTag::kNoCharacter)
        return;
    if (tree::placeable* placed = m_tree.get_placeables().find(id))
        (*this)(*placed);
}

void collector::visit(tree::frame& node)
{
    // Every character the frame's place tags name, not only the one each depth shows
    // at the end: a tag that places a new character at a depth comes after the one
    // that placed the old character there, and both are written.
    for (const auto& placement : node.get_placements()) {
        for (CTag* tag : placement.get_placeobject()->get_tags())
            collect_placed(*tag);
        (*this)(*placement.get_placeable());
    }
    for (const auto& [sound, info] : node.get_started_sounds())
        (*this)(*sound);
}

} // namespace vexa::extractor::details::swf
