#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vexa::tree {

class resource;

// An ordered sequence of nodes it does not own.
class pool_base {
public:
    using const_iterator = std::vector<resource*>::const_iterator;

    pool_base() = default;
    pool_base(const pool_base&) = delete;
    pool_base& operator=(const pool_base&) = delete;
    virtual ~pool_base() = default;

    const_iterator begin() const
    {
        arrange();
        return m_nodes.begin();
    }
    const_iterator end() const
    {
        arrange();
        return m_nodes.end();
    }
    std::size_t size() const { return m_nodes.size(); }
    bool empty() const { return m_nodes.empty(); }
    resource* get(std::size_t index) const
    {
        arrange();
        return m_nodes[index];
    }

    void insert(std::size_t position, resource* node) { m_nodes.insert(m_nodes.begin() + position, node); }

protected:
    // Puts the nodes in the pool's order before they are read.
    virtual void arrange() const {}
    std::vector<resource*>& nodes() const { return m_nodes; }

private:
    // Arranging on first read keeps a pool cheap to fill in any order.
    mutable std::vector<resource*> m_nodes;
};

// Nodes of one kind, in the order of their character ids. Among nodes of one id
// the later definition comes first, and a lookup finds the latest definition.
template <class T>
class pool : public pool_base {
public:
    void add(T* node)
    {
        auto& all = nodes();
        if (!all.empty() && static_cast<T*>(all.back())->get_id() >= node->get_id())
            m_arranged = false;
        all.push_back(node);
        m_defined.push_back(node);
        m_latest[node->get_id()] = node;
    }

    T* find(std::uint32_t id) const
    {
        const auto it = m_latest.find(id);
        return it == m_latest.end() ? nullptr : it->second;
    }

    T* node(std::size_t index) const { return static_cast<T*>(get(index)); }

    // Calls `f` with every node, in order, as its own kind.
    template <class F>
    void for_each(F&& f) const
    {
        for (resource* r : *this)
            f(*static_cast<T*>(r));
    }

protected:
    void arrange() const override
    {
        if (m_arranged)
            return;
        // Reversed definition order sorted stably by id puts later definitions of
        // one id before earlier ones.
        auto& all = nodes();
        all.assign(m_defined.rbegin(), m_defined.rend());
        std::stable_sort(all.begin(), all.end(), [](const resource* a, const resource* b) {
            return static_cast<const T*>(a)->get_id() < static_cast<const T*>(b)->get_id();
        });
        m_arranged = true;
    }

private:
    std::vector<T*> m_defined;
    std::unordered_map<std::uint32_t, T*> m_latest;
    mutable bool m_arranged = true;
};

} // namespace vexa::tree
