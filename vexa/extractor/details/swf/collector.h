#pragma once

#include "vexa/tree/visitor.h"

#include <cstdint>
#include <string>
#include <unordered_set>

class CTag;

namespace vexa::extractor::details::swf {

class movie_out;

// Writes the definitions a resource needs, each once and before whatever uses it,
// then the resource's own definition.
class collector : private tree::visitor {
public:
    collector(movie_out& out, tree::swf& tree) : m_out(out), m_tree(tree) {}

    // Writes the node's definitions unless they are written already. A node is marked
    // before its dependencies are followed, so a sprite that shows itself, or sprites
    // that show each other, end.
    void operator()(tree::resource& node);
    // Empty while everything was written, else why not.
    const std::string& get_failure() const { return m_failure; }

private:
    using tree::visitor::visit;
    void visit(tree::identified& node) override;
    void visit(tree::font& node) override;
    void visit(tree::text& node) override;
    void visit(tree::image_user& node) override;
    void visit(tree::sprite& node) override;
    void visit(tree::button& node) override;
    void visit(tree::frame& node) override;

    void store(CTag& tag);
    // The init-clip scripts of the main frames up to `frame`, each with its sprite and
    // what that needs, and the characters exported up to it with what they need,
    // then in the movie's order the ExportAssets tags, each with the names of what
    // this movie defines, and the init-clip scripts: a frame's scripts run with the
    // classes and names they would find in the movie.
    void write_classes(std::uint32_t frame);
    // Whether the main frame `frame` holds an init-clip script that runs.
    bool holds_initclip(std::uint32_t frame) const;
    // The character `id` as the movie defines it, whatever its kind.
    void collect_exported(std::uint32_t id);
    // Fails the movie: sprites and buttons inside each other past the cap.
    void too_deep();
    // The node a tag that places, starts or shows a character names (or the node of
    // `id`), when the movie defines one that can be placed.
    void collect_placed(CTag& tag);
    void collect_placed(std::uint32_t id);

    movie_out& m_out;
    tree::swf& m_tree;
    std::unordered_set<const tree::resource*> m_written;
    // The character ids of the definitions written.
    std::unordered_set<std::uint32_t> m_defined;
    // Init-clip scripts wait for write_classes rather than follow their sprites.
    bool m_defer_initclips = false;
    // Whether a definition written may run code: every sprite, a button with scripts.
    bool m_runs_code = false;
    int m_nesting = 0;
    std::string m_failure;
};

} // namespace vexa::extractor::details::swf
