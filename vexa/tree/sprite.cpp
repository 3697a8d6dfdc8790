/*
 * Builds DefineSprite nodes over their own tag lists and ties DoInitAction tags to them. A
 * sprite's script object is made on first need and added to the movie's action pool, which owns
 * it; the sprite keeps only a pointer.
 */
#include "vexa/tree/sprite.h"

#include "vexa/tree/as/action.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/visitor.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/display/Sprites.h"

namespace vexa::tree {

namespace {

CTagsItem* tags_of(CTag* tag)
{
    auto* define = dyn_cast<CDefineSpriteTag>(tag);
    return define ? define->m_Tags.get() : nullptr;
}

} // namespace

sprite::sprite(swf& tree, CTag* tag) : sprite_impl(tree, tag, id_of(*tag), tags_of(tag)) {}

std::uint32_t sprite::id_of(const CTag& tag)
{
    auto* define = dyn_cast<const CDefineSpriteTag>(&tag);
    return define ? define->m_CharacterID : 0;
}

void sprite::add_initclip(swf& tree, CDoInitActionsTag* tag)
{
    // The lookup is among sprites already added, so an init action read before its sprite is
    // defined is dropped.
    if (sprite* target = tree.get_sprites().find(tag->m_SpriteID))
        target->force_action().set_initclip(*tag);
}

as::sprite_action& sprite::force_action()
{
    if (!m_action) {
        as::action_pool& pool = get_swf().get_actions();
        m_action = &pool.add(std::make_unique<as::sprite_action>(get_swf(), *this, pool));
    }
    return *m_action;
}

void sprite::do_accept_visitor(visitor& v) { v.visit(*this); }

} // namespace vexa::tree
