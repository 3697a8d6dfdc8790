#pragma once

#include "vexa/tree/resource.h"

namespace vexa::tree {

class font;
class shape;
class morph;
class text;
class static_text;
class dynamic_text;
class video;
class placeable_user;
class sprite;
class button;
class event_sound;
class streaming_sound;
class frame;
namespace as {
class action;
}

// One visit per node kind. Each visit forwards to the visit of the kind it derives
// from, so a visitor overrides only the kinds it cares about.
class visitor {
public:
    virtual ~visitor() = default;

    virtual void visit(resource&) {}
    virtual void visit(image&);
    virtual void visit(font&);
    virtual void visit(identified&);
    virtual void visit(image_user&);
    virtual void visit(showable&);
    virtual void visit(placeable&);
    virtual void visit(shape&);
    virtual void visit(morph&);
    virtual void visit(text&);
    virtual void visit(static_text&);
    virtual void visit(dynamic_text&);
    virtual void visit(video&);
    virtual void visit(placeable_user&);
    virtual void visit(sprite&);
    virtual void visit(button&);
    virtual void visit(event_sound&);
    virtual void visit(streaming_sound&);
    virtual void visit(frame&);
    virtual void visit(as::action&);
};

// Tells whether a node is of kind T (or derives from it).
template <class T>
class resource_is : public visitor {
public:
    using visitor::visit;
    void visit(T&) override { m_is = true; }
    bool is() const { return m_is; }

private:
    bool m_is = false;
};

template <class T>
bool is_a(resource& node)
{
    resource_is<T> test;
    node.accept_visitor(test);
    return test.is();
}

} // namespace vexa::tree
