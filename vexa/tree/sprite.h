#pragma once

#include "vexa/tree/resource.h"
#include "vexa/tree/timeline.h"

class CDoInitActionsTag;

namespace vexa::tree {

namespace as {
class sprite_action;
}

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

    // Makes the DoInitAction the init-clip script of the sprite of its id; nothing when
    // the movie has defined no sprite of that id yet.
    static void add_initclip(swf& tree, CDoInitActionsTag* tag);
    // The sprite's scripts, made on first need; the script tree owns them.
    as::sprite_action& force_action();
    // Null while the sprite has no script.
    as::sprite_action* get_action() const { return m_action; }

protected:
    void do_accept_visitor(visitor& v) override;
    sprite* do_cast_to_sprite() const override { return const_cast<sprite*>(this); }

private:
    as::sprite_action* m_action = nullptr;
};

} // namespace vexa::tree
