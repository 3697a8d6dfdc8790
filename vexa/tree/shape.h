/*
 * Declares the node types for static and morphing shapes; both link their bitmaps at construction
 * through image_user and read their bounds straight from their tag, null when the tag is of
 * another type.
 */
#pragma once

#include "vexa/tree/resource.h"

class CRectItem;

namespace vexa::tree {

// DefineShape, DefineShape2, DefineShape3 and DefineShape4.
class shape : public image_user {
public:
    shape(swf& tree, CTag* tag);
    static std::uint32_t id_of(const CTag& tag);
    CRectItem* get_bounds() const;

protected:
    void do_accept_visitor(visitor& v) override;
};

// DefineMorphShape and DefineMorphShape2.
class morph : public image_user {
public:
    morph(swf& tree, CTag* tag);
    static std::uint32_t id_of(const CTag& tag);
    CRectItem* get_start_bounds() const;
    CRectItem* get_end_bounds() const;

protected:
    void do_accept_visitor(visitor& v) override;
};

} // namespace vexa::tree
