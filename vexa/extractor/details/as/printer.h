#pragma once

#include "vexa/tree/as/visitor.h"

#include <sstream>
#include <string>

// Printouts of a script node's subtree: a comment line per node, indented by its
// depth below the printed node, and under every script its text.
namespace vexa::extractor {

class printer : public tree::as::recursive_visitor {
public:
    explicit printer(tree::as::action_namer& namer) : m_namer(namer) {}

    using recursive_visitor::visit;
    // Containers: their line, and their children one level deeper.
    void visit(tree::as::action& n) override;
    // Scripts: their line, a blank line, the text and a line end.
    void visit(tree::as::script& n) override;
    // The pool itself gets no line: its actions print at the top level.
    void visit(tree::as::action_pool& n) override;
    void visit_out(tree::as::sprite_action& n) override;
    void visit_out(tree::as::frame_action& n) override;
    void visit_out(tree::as::button_action& n) override;
    void visit_out(tree::as::clipevent_action& n) override;

protected:
    virtual void add_text(const std::wstring& text) = 0;
    virtual void add_text(tree::as::script& n) = 0;
    virtual void newline() = 0;

private:
    void comment(tree::as::action& n);

    tree::as::action_namer& m_namer;
    unsigned m_depth = 0;
};

namespace details::as {

class printer : public extractor::printer {
public:
    using extractor::printer::printer;

    // The printout of `node` and everything below it.
    std::wstring operator()(tree::as::action& node);

protected:
    void add_text(const std::wstring& text) override;
    void add_text(tree::as::script& n) override;
    void newline() override;
    virtual std::wstring get_text(tree::as::script& n) const = 0;

private:
    std::wostringstream m_out;
};

// Scripts as decompiled ActionScript.
class actionscript_printer : public printer {
public:
    using printer::printer;

protected:
    std::wstring get_text(tree::as::script& n) const override;
};

// Scripts as p-code listings with the given listing flags.
class picode_printer : public printer {
public:
    picode_printer(tree::as::action_namer& namer, int flags) : printer(namer), m_flags(flags) {}

protected:
    std::wstring get_text(tree::as::script& n) const override;

private:
    int m_flags;
};

} // namespace details::as

} // namespace vexa::extractor
