#pragma once

#include "vexa/tree/visitor.h"

#include <cstdint>
#include <string>

class CRectItem;
class CTag;

namespace vexa::tree {
class placeobject;
}

namespace vexa::extractor::details::swf {

class movie_out;

// Writes the display tags that show one resource in its own movie: the resource is
// placed at depth 1 (a video at depth 0), a morph runs through its ratios, a sound
// starts, a bitmap is shown by a rectangle filled with it and a font by a text of all
// its glyphs, a frame by its place tags, scripts and sounds. It writes the frames
// these take but the last one, whose ShowFrame closes every movie.
class builder : private tree::visitor {
public:
    // `stage` is the frame rectangle of the movie being written.
    builder(movie_out& out, tree::swf& tree, const CRectItem& stage) : m_out(out), m_tree(tree), m_stage(stage) {}

    void build(tree::resource& node) { node.accept_visitor(*this); }
    // The ShowFrame tags written.
    std::uint32_t get_frames() const { return m_frames; }
    // Empty while everything was written, else why not.
    const std::string& get_failure() const { return m_failure; }

private:
    using tree::visitor::visit;
    void visit(tree::shape& node) override;
    void visit(tree::text& node) override;
    void visit(tree::sprite& node) override;
    void visit(tree::button& node) override;
    void visit(tree::morph& node) override;
    void visit(tree::event_sound& node) override;
    void visit(tree::streaming_sound& node) override;
    void visit(tree::video& node) override;
    void visit(tree::frame& node) override;
    void visit(tree::image& node) override;
    void visit(tree::font& node) override;

    // Writes a tag the builder made, under `code`.
    void emit(CTag& tag, std::uint16_t code);
    // Writes a tag of the movie as it is.
    void store(CTag& tag);
    void show_frame();
    void place(std::uint32_t id, std::int32_t x, std::int32_t y);
    void move_to_ratio(std::uint16_t depth, std::uint16_t ratio);
    // One place tag that shows the character `id` at `depth` as `shown` leaves it.
    void place_as_shown(std::uint32_t depth, std::uint32_t id, const tree::placeobject& shown);
    // The background's colour with red in the low byte, then green and blue, or -1
    // when the movie sets none.
    int background() const;

    movie_out& m_out;
    tree::swf& m_tree;
    const CRectItem& m_stage;
    std::uint32_t m_frames = 0;
    std::string m_failure;
};

} // namespace vexa::extractor::details::swf
