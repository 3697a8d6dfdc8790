#pragma once

#include "vexa/tree/resource.h"

namespace vexa::tree {

// DefineSound: its format and its one data item.
class event_sound : public placeable, public sound {
public:
    event_sound(swf& tree, CTag* tag);
    static std::uint32_t id_of(const CTag& tag);

protected:
    void do_accept_visitor(visitor& v) override;
    resource& do_cast_to_resource() override { return *this; }
};

} // namespace vexa::tree
