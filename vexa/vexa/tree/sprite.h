#pragma once

#include "tree/resource.h"
#include "tree/timeline.h"

namespace vexa::tree {

namespace details {

// A sprite is a placeable and has a timeline of its own.
class sprite_impl : public placeable_user, public timeline {
public:
    sprite_impl(swf& tree, CTag* tag, std::uint32_t id, CTagsItem* tags)
        : placeable_user(tree, tag, id), timeline(tree, tags)
    {
    }
    using placeable_user::get_swf;
};

} // namespace details

// DefineSprite.
class sprite : public details::sprite_impl {
public:
    sprite(swf& tree, CTag* tag);
    static std::uint32_t id_of(const CTag& tag);

protected:
    void do_accept_visitor(visitor& v) override;
    sprite* do_cast_to_sprite() const override { return const_cast<sprite*>(this); }
};

} // namespace vexa::tree
