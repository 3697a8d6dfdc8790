/*
 * Gives the tree's node bases their once-only decoding, their visitor dispatch, the bitmap links
 * of shapes and morphs, and the sound data list. Each do_accept_visitor calls the visitor overload
 * for its own class, so a visitor sees the most derived kind that overrides it.
 */
#include "vexa/tree/resource.h"

#include "vexa/tree/swf.h"
#include "vexa/tree/visitor.h"

#include "LowCore/media/Sounds.h"

namespace vexa::tree {

void resource::decompile()
{
    if (m_decompiled)
        return;
    // Set first, so a node whose decoding reads itself does not start over.
    m_decompiled = true;
    do_decompile();
}

void resource::do_accept_visitor(visitor& v) { v.visit(*this); }
void identified::do_accept_visitor(visitor& v) { v.visit(*this); }
void placeable::do_accept_visitor(visitor& v) { v.visit(*this); }
void showable::do_accept_visitor(visitor& v) { v.visit(*this); }
void image_user::do_accept_visitor(visitor& v) { v.visit(*this); }
void placeable_user::do_accept_visitor(visitor& v) { v.visit(*this); }

image_user::image_user(swf& tree, CTag* tag, std::uint32_t id, const std::vector<std::uint32_t>& bitmap_ids)
    : showable(tree, tag, id)
{
    // Ids whose find gives null are dropped silently, so the list can be shorter than bitmap_ids;
    // it keeps their order.
    for (std::uint32_t bid : bitmap_ids)
        if (image* bitmap = tree.get_images().find(bid))
            m_images.push_back(bitmap);
}

void sound::clear_data()
{
    m_data.clear();
    m_data_size = 0;
}

void sound::add_data(std::span<const std::uint8_t> data)
{
    m_data.push_back(data);
    // m_data_size matches the total of get_data() only while every change goes through these two
    // methods.
    m_data_size += data.size();
}

} // namespace vexa::tree
