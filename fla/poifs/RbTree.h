#pragma once

#include <deque>

// A red-black tree that only grows: the directory of a compound file is one such tree of
// stream entries, whose shape and colours are stored in the file.
template <class T>
class RbTree {
public:
    struct RbNode {
        T m_Value;
        RbNode* m_Parent;
        RbNode* m_Left;
        RbNode* m_Right;
        bool m_Red;
    };

    RbTree() { m_Nil = RbNode{T(), &m_Nil, &m_Nil, &m_Nil, false}; }
    RbTree(const RbTree&) = delete;
    RbTree& operator=(const RbTree&) = delete;

    void Clear()
    {
        m_Nodes.clear();
        m_Root = &m_Nil;
    }

    bool IsNil(const RbNode* node) const { return node == &m_Nil; }
    // The root node, or nil when the tree is empty.
    const RbNode* GetRoot() const { return m_Root; }

    // The node equal to `value` (neither is smaller), or nil.
    const RbNode* Find(const T& value) const
    {
        const RbNode* node = m_Root;
        while (node != &m_Nil) {
            if (value < node->m_Value)
                node = node->m_Left;
            else if (node->m_Value < value)
                node = node->m_Right;
            else
                return node;
        }
        return &m_Nil;
    }

    // Adds a red node and restores the tree's balance; equal values go left.
    RbNode* Insert(const T& value)
    {
        m_Nodes.push_back(RbNode{value, &m_Nil, &m_Nil, &m_Nil, true});
        RbNode* node = &m_Nodes.back();
        RbNode* parent = &m_Nil;
        for (RbNode* at = m_Root; at != &m_Nil;) {
            parent = at;
            at = (at->m_Value < value) ? at->m_Right : at->m_Left;
        }
        node->m_Parent = parent;
        if (parent == &m_Nil)
            m_Root = node;
        else if (parent->m_Value < value)
            parent->m_Right = node;
        else
            parent->m_Left = node;
        FixUp(node);
        return node;
    }

private:
    void RotateLeft(RbNode* x)
    {
        RbNode* y = x->m_Right;
        x->m_Right = y->m_Left;
        if (y->m_Left != &m_Nil)
            y->m_Left->m_Parent = x;
        Replace(x, y);
        y->m_Left = x;
        x->m_Parent = y;
    }

    void RotateRight(RbNode* x)
    {
        RbNode* y = x->m_Left;
        x->m_Left = y->m_Right;
        if (y->m_Right != &m_Nil)
            y->m_Right->m_Parent = x;
        Replace(x, y);
        y->m_Right = x;
        x->m_Parent = y;
    }

    // Puts y where x hangs from x's parent.
    void Replace(RbNode* x, RbNode* y)
    {
        y->m_Parent = x->m_Parent;
        if (x->m_Parent == &m_Nil)
            m_Root = y;
        else if (x == x->m_Parent->m_Left)
            x->m_Parent->m_Left = y;
        else
            x->m_Parent->m_Right = y;
    }

    void FixUp(RbNode* z)
    {
        while (z->m_Parent->m_Red) {
            RbNode* parent = z->m_Parent;
            RbNode* grand = parent->m_Parent;
            const bool parentIsLeft = parent == grand->m_Left;
            RbNode* uncle = parentIsLeft ? grand->m_Right : grand->m_Left;
            if (uncle->m_Red) {
                parent->m_Red = false;
                uncle->m_Red = false;
                grand->m_Red = true;
                z = grand;
                continue;
            }
            if (parentIsLeft) {
                if (z == parent->m_Right) {
                    z = parent;
                    RotateLeft(z);
                }
                z->m_Parent->m_Red = false;
                grand->m_Red = true;
                RotateRight(grand);
            } else {
                if (z == parent->m_Left) {
                    z = parent;
                    RotateRight(z);
                }
                z->m_Parent->m_Red = false;
                grand->m_Red = true;
                RotateLeft(grand);
            }
        }
        m_Root->m_Red = false;
    }

    RbNode m_Nil;
    RbNode* m_Root = &m_Nil;
    std::deque<RbNode> m_Nodes;
};
