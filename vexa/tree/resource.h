#pragma once

#include <cstdint>
#include <span>
#include <vector>

class CTag;
class CSoundParametersItem;
class CSoundDataItem;

// The resource tree: an index of everything the Extract job can write out of one
// movie. Nodes are made while the tree is built and live as long as the tree; what
// they decode from their tags is worked out on first use.
namespace vexa::tree {

class swf;
class visitor;
class image;

// Base of every node.
class resource {
public:
    explicit resource(swf& tree) : m_tree(tree) {}
    resource(const resource&) = delete;
    resource& operator=(const resource&) = delete;
    virtual ~resource() = default;

    // Works out the node's decoded data once; readers call it before they read it.
    void decompile();
    void accept_visitor(visitor& v) { do_accept_visitor(v); }
    swf& get_swf() const { return m_tree; }

protected:
    virtual void do_decompile() = 0;
    virtual void do_accept_visitor(visitor& v);

private:
    swf& m_tree;
    bool m_decompiled = false;
};

// A node made from one definition tag of the movie.
class identified : public resource {
public:
    identified(swf& tree, CTag* tag, std::uint32_t id) : resource(tree), m_tag(tag), m_id(id) {}

    CTag* get_tag() const { return m_tag; }
    std::uint32_t get_id() const { return m_id; }

protected:
    // Most definitions have nothing to decode beyond what their tag holds.
    void do_decompile() override {}
    void do_accept_visitor(visitor& v) override;

private:
    CTag* m_tag;
    std::uint32_t m_id;
};

// A node that frames and buttons can place or start.
class placeable : public identified {
public:
    using identified::identified;

protected:
    void do_accept_visitor(visitor& v) override;
};

// A placeable with a visual form.
class showable : public placeable {
public:
    using placeable::placeable;

protected:
    void do_accept_visitor(visitor& v) override;
};

// A node whose fill styles use bitmaps: shapes and morphs.
class image_user : public showable {
public:
    // The bitmaps named by `bitmap_ids` that the movie defines before this node.
    image_user(swf& tree, CTag* tag, std::uint32_t id, const std::vector<std::uint32_t>& bitmap_ids);

    // In the order of their ids.
    const std::vector<image*>& get_images() const { return m_images; }

protected:
    void do_accept_visitor(visitor& v) override;

private:
    std::vector<image*> m_images;
};

// A node that places other placeables: buttons and sprites.
class placeable_user : public showable {
public:
    using showable::showable;

protected:
    void do_accept_visitor(visitor& v) override;
};

// What event and streaming sounds share: their format and their data.
class sound {
public:
    sound() = default;
    sound(const sound&) = delete;
    sound& operator=(const sound&) = delete;
    virtual ~sound() = default;

    // Null until the sound's format is known.
    CSoundParametersItem* get_parameters() const { return m_parameters; }
    // The sample bytes: one block for an event sound, one per frame's block for a
    // streaming sound.
    const std::vector<std::span<const std::uint8_t>>& get_data() const { return m_data; }
    std::uint64_t get_data_size() const { return m_data_size; }
    // The event or streaming sound node this is part of.
    resource& cast_to_resource() { return do_cast_to_resource(); }

protected:
    void set_parameters(CSoundParametersItem* parameters) { m_parameters = parameters; }
    void clear_data();
    void add_data(std::span<const std::uint8_t> data);
    virtual resource& do_cast_to_resource() = 0;

private:
    CSoundParametersItem* m_parameters = nullptr;
    std::vector<std::span<const std::uint8_t>> m_data;
    std::uint64_t m_data_size = 0;
};

} // namespace vexa::tree
