#pragma once

#include "vexa/tree/namer.h"

#include <string>

namespace vexa::tree::as {

class action;
class action_pool;
class sprite_action;
class frame_action;
class button_action;
class clipevent_action;
class script;
class frame_script;
class button_script;
class clipevent_script;
class initclip_script;

// One visit per script node kind. Each forwards to the visit of the kind it derives
// from (scripts to script, the others to action), so a visitor overrides only the
// kinds it cares about.
class action_visitor {
public:
    virtual ~action_visitor() = default;

    virtual void visit(action&) {}
    virtual void visit(sprite_action& n);
    virtual void visit(frame_action& n);
    virtual void visit(button_action& n);
    virtual void visit(clipevent_action& n);
    virtual void visit(script& n);
    virtual void visit(frame_script& n);
    virtual void visit(button_script& n);
    virtual void visit(clipevent_script& n);
    virtual void visit(initclip_script& n);
    virtual void visit(action_pool& n);
};

// Walks a node and everything below it: for each node whose visit_in answers true,
// the visit of its base kind, then its children in order, then visit_out. Children:
// of the pool, its pooled actions; of a sprite action, its init-clip script and then
// its frame actions; of a frame action, its frame scripts and then its clip-event
// actions; of a button or clip-event action, its scripts.
class recursive_visitor : public action_visitor {
public:
    void visit(action& n) override;
    void visit(sprite_action& n) override;
    void visit(frame_action& n) override;
    void visit(button_action& n) override;
    void visit(clipevent_action& n) override;
    void visit(script& n) override;
    void visit(frame_script& n) override;
    void visit(button_script& n) override;
    void visit(clipevent_script& n) override;
    void visit(initclip_script& n) override;
    void visit(action_pool& n) override;

    virtual bool visit_in(action&) { return true; }
    virtual bool visit_in(sprite_action&) { return true; }
    virtual bool visit_in(frame_action&) { return true; }
    virtual bool visit_in(button_action&) { return true; }
    virtual bool visit_in(clipevent_action&) { return true; }
    virtual bool visit_in(script&) { return true; }
    virtual bool visit_in(frame_script&) { return true; }
    virtual bool visit_in(button_script&) { return true; }
    virtual bool visit_in(clipevent_script&) { return true; }
    virtual bool visit_in(initclip_script&) { return true; }
    virtual bool visit_in(action_pool&) { return true; }

    virtual void visit_out(action&) {}
    virtual void visit_out(sprite_action&) {}
    virtual void visit_out(frame_action&) {}
    virtual void visit_out(button_action&) {}
    virtual void visit_out(clipevent_action&) {}
    virtual void visit_out(script&) {}
    virtual void visit_out(frame_script&) {}
    virtual void visit_out(button_script&) {}
    virtual void visit_out(clipevent_script&) {}
    virtual void visit_out(initclip_script&) {}
    virtual void visit_out(action_pool&) {}

private:
    template <class Node>
    void walk(Node& node);
};

// The names of script nodes: "Sprite 5", "Frame 0", "Button 12" for the containers
// (from the tree's namer), "Action tag #0" for frame scripts, "ClipEvent for Sprite 3
// at Layer 2" for the clip events of a placement, "On " and the event words for
// button and clip-event scripts, "InitClip"; the pool has no name.
class action_namer : public action_visitor {
public:
    explicit action_namer(namer& tree_namer) : m_namer(tree_namer) {}

    std::wstring get_wide_name(action& node);
    // The same in the system's encoding.
    std::string get_name(action& node);

    using action_visitor::visit;
    void visit(sprite_action& n) override;
    void visit(frame_action& n) override;
    void visit(button_action& n) override;
    void visit(clipevent_action& n) override;
    void visit(frame_script& n) override;
    void visit(button_script& n) override;
    void visit(clipevent_script& n) override;
    void visit(initclip_script& n) override;

private:
    namer& m_namer;
    std::wstring m_name;
};

} // namespace vexa::tree::as
