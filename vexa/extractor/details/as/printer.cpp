/*
 * Walks an action subtree with a recursive visitor. Each container visited prints a comment line
 * and raises the depth, and the exit hooks of sprite, frame, button and clip-event actions lower
 * it again. Scripts also print their text. The details::as printer collects all of this in one
 * wide string stream, and its subclasses choose ActionScript or p-code as the text.
 */
#include "vexa/extractor/details/as/printer.h"

#include "vexa/tree/as/action.h"

#include "pi_code/listing/pi_code.h"

namespace vexa::extractor {

void printer::comment(tree::as::action& n)
{
    // Two spaces per level: at depth 2 the line is "//" and four spaces, then the node's name.
    add_text(L"//" + std::wstring(2 * static_cast<std::size_t>(m_depth), L' ') + m_namer.get_wide_name(n));
    newline();
}

void printer::visit(tree::as::action& n)
{
    comment(n);
    ++m_depth;
}

void printer::visit(tree::as::script& n)
{
    comment(n);
    newline();
    add_text(n);
    newline();
}

void printer::visit(tree::as::action_pool& n) { n.accept_pooled(*this); }

void printer::visit_out(tree::as::sprite_action&) { --m_depth; }
void printer::visit_out(tree::as::frame_action&) { --m_depth; }
void printer::visit_out(tree::as::button_action&) { --m_depth; }
void printer::visit_out(tree::as::clipevent_action&) { --m_depth; }

namespace details::as {

std::wstring printer::operator()(tree::as::action& node)
{
    // Clearing first makes each call return only this node's printout, not what earlier calls
    // wrote.
    m_out.clear();
    node.accept_visitor(static_cast<tree::as::action_visitor&>(*this));
    return m_out.str();
}

void printer::add_text(const std::wstring& text) { m_out << text; }
void printer::add_text(tree::as::script& n) { m_out << get_text(n); }
void printer::newline() { m_out << L'\n'; }

std::wstring actionscript_printer::get_text(tree::as::script& n) const { return n.get_script(); }

std::wstring picode_printer::get_text(tree::as::script& n) const
{
    // A script without an actions view prints as an empty text.
    const CActionsView actions = n.get_actions();
    // The listing writes each record again to dump it; that leaves the list as it stands.
    return actions ? pi_code::get_pi_code(const_cast<CActionsItem&>(*actions), m_flags) : std::wstring();
}

} // namespace details::as

} // namespace vexa::extractor
