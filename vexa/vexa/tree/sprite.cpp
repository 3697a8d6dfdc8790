/*
 * Builds a sprite node from a DefineSprite tag, taking its id and the nested tag list that feeds
 * its own timeline.
 */
#include "tree/sprite.h"

#include "tree/visitor.h"

#include "display/Sprites.h"

namespace vexa::tree {

namespace {

CTagsItem* tags_of(CTag* tag)
{
    // Other tags give no tag list and id 0.
    auto* define = dynamic_cast<CDefineSpriteTag*>(tag);
    return define ? define->m_Tags.get() : nullptr;
}

} // namespace

sprite::sprite(swf& tree, CTag* tag) : sprite_impl(tree, tag, id_of(*tag), tags_of(tag)) {}

std::uint32_t sprite::id_of(const CTag& tag)
{
    auto* define = dynamic_cast<const CDefineSpriteTag*>(&tag);
    return define ? define->m_CharacterID : 0;
}

void sprite::do_accept_visitor(visitor& v) { v.visit(*this); }

} // namespace vexa::tree
