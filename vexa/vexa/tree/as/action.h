#pragma once

#include "tree/pool.h"
#include "tree/resource.h"

#include <cstddef>
#include <memory>
#include <vector>

// The script tree: every action list of the movie under one root, the action pool.
namespace vexa::tree::as {

// Base of the script nodes.
class action : public resource {
public:
    // A node under the root (`parent` null) or under another script node.
    action(swf& tree, action* parent) : resource(tree), m_parent(parent) {}

    action* get_parent() const { return m_parent; }
    void set_parent(action* parent) { m_parent = parent; }

protected:
    void do_decompile() override {}
    void do_accept_visitor(visitor& v) override;

private:
    action* m_parent;
};

// The root of the script tree; it owns the top-level script nodes and lists them in
// its pool order.
class action_pool : public action, public pool_base {
public:
    explicit action_pool(swf& tree) : action(tree, nullptr) {}

    // Takes a top-level node and lists it at `position`.
    void adopt(std::size_t position, std::unique_ptr<action> node)
    {
        insert(position, node.get());
        m_owned.push_back(std::move(node));
    }

private:
    std::vector<std::unique_ptr<action>> m_owned;
};

} // namespace vexa::tree::as
