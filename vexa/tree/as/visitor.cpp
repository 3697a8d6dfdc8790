/*
 * Implements the kind-by-kind visits for the three script-node visitors. Each action_visitor visit
 * passes its node on as its base kind, and the call goes through the virtual table, so a
 * subclass's override of that base kind runs. recursive_visitor's walk wraps this pass in
 * visit_in/visit_out and visits the children in between. action_namer fills one string member per
 * call and returns it.
 */
#include "vexa/tree/as/visitor.h"

#include "vexa/tree/as/action.h"
#include "vexa/tree/button.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/timeline.h"

#include "LowCoreBase/base/Str.h"

namespace vexa::tree::as {

void action_visitor::visit(sprite_action& n) { visit(static_cast<action&>(n)); }
void action_visitor::visit(frame_action& n) { visit(static_cast<action&>(n)); }
void action_visitor::visit(button_action& n) { visit(static_cast<action&>(n)); }
void action_visitor::visit(clipevent_action& n) { visit(static_cast<action&>(n)); }
void action_visitor::visit(script& n) { visit(static_cast<action&>(n)); }
void action_visitor::visit(frame_script& n) { visit(static_cast<script&>(n)); }
void action_visitor::visit(button_script& n) { visit(static_cast<script&>(n)); }
void action_visitor::visit(clipevent_script& n) { visit(static_cast<script&>(n)); }
void action_visitor::visit(initclip_script& n) { visit(static_cast<script&>(n)); }
void action_visitor::visit(action_pool& n) { visit(static_cast<action&>(n)); }

namespace {

template <class Visitor, class Children>
void accept_all(Visitor& v, const Children& children)
{
    for (const auto& child : children)
        child->accept_visitor(v);
}

// Scripts have no children, so walking a script ends after its own visits.
void visit_children(recursive_visitor&, script&) {}

void visit_children(recursive_visitor& v, sprite_action& n)
{
    // The init-clip script is visited before the frame actions, so a visitor sees it first.
    if (n.get_initclip())
        n.get_initclip()->accept_visitor(static_cast<action_visitor&>(v));
    accept_all(v, n.get_frame_actions());
}

void visit_children(recursive_visitor& v, frame_action& n)
{
    accept_all(v, n.get_scripts());
    accept_all(v, n.get_clipevents());
}

void visit_children(recursive_visitor& v, button_action& n) { accept_all(v, n.get_scripts()); }

void visit_children(recursive_visitor& v, clipevent_action& n) { accept_all(v, n.get_scripts()); }

// The pool hands out its own actions, so their order is whatever accept_pooled uses.
void visit_children(recursive_visitor& v, action_pool& n) { n.accept_pooled(v); }

} // namespace

// If visit_in answers false, the node's children and its visit_out are both skipped.
template <class Node>
void recursive_visitor::walk(Node& node)
{
    if (!visit_in(node))
        return;
    // The qualified call passes the node up to its base kind, and that kind's override walks it
    // too. For a frame_script the calls run: visit_in(frame_script), visit_in(script),
    // visit_in(action), visit_out(action), visit_out(script), visit_out(frame_script).
    action_visitor::visit(node);
    visit_children(*this, node);
    visit_out(node);
}

// Every walked node ends here, as the innermost in/out pair, because every kind passes down to
// action.
void recursive_visitor::visit(action& n)
{
    if (visit_in(n))
        visit_out(n);
}

void recursive_visitor::visit(sprite_action& n) { walk(n); }
void recursive_visitor::visit(frame_action& n) { walk(n); }
void recursive_visitor::visit(button_action& n) { walk(n); }
void recursive_visitor::visit(clipevent_action& n) { walk(n); }
void recursive_visitor::visit(script& n) { walk(n); }
void recursive_visitor::visit(frame_script& n) { walk(n); }
void recursive_visitor::visit(button_script& n) { walk(n); }
void recursive_visitor::visit(clipevent_script& n) { walk(n); }
void recursive_visitor::visit(initclip_script& n) { walk(n); }
void recursive_visitor::visit(action_pool& n) { walk(n); }

std::wstring action_namer::get_wide_name(action& node)
{
    // Cleared first because kinds with no override here leave the name empty. These are the pool,
    // a plain action and a plain script, whose visits reach the empty
    // action_visitor::visit(action&).
    m_name.clear();
    node.accept_visitor(*this);
    return m_name;
}

std::string action_namer::get_name(action& node) { return Str::ConvertUnicodeToSystem(get_wide_name(node)); }

void action_namer::visit(sprite_action& n) { m_name = m_namer.get_wide_name(n.get_sprite()); }
void action_namer::visit(frame_action& n) { m_name = m_namer.get_wide_name(n.get_frame()); }
void action_namer::visit(button_action& n) { m_name = m_namer.get_wide_name(n.get_button()); }

void action_namer::visit(clipevent_action& n)
{
    std::wstring placed;
    // With no owning frame action, or no placement at that depth, placed stays empty and the name
    // reads "ClipEvent for  at Layer 2".
    if (const frame_action* owner = n.get_frame_action())
        if (const frame::placement* p = owner->get_frame().get_placement(n.get_depth()))
            placed = m_namer.get_wide_name(*p->get_placed());
    m_name = L"ClipEvent for " + placed + L" at Layer " + std::to_wstring(n.get_depth());
}

void action_namer::visit(frame_script& n) { m_name = L"Action tag #" + std::to_wstring(n.get_number()); }

// Event texts are UTF-8 (a key's character may lie beyond ASCII).
void action_namer::visit(button_script& n) { m_name = L"On " + Str::ConvertUtf8ToUnicode(n.get_event()); }
void action_namer::visit(clipevent_script& n) { m_name = L"On " + Str::ConvertUtf8ToUnicode(n.get_event()); }

void action_namer::visit(initclip_script&) { m_name = L"InitClip"; }

} // namespace vexa::tree::as
