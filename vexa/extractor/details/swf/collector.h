#pragma once

#include "vexa/tree/reach.h"
#include "vexa/tree/visitor.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

class CTag;

namespace vexa::extractor::details::swf {

class movie_out;

// Writes the definitions a resource needs, each once and before whatever uses it,
// then the resource's own definition. Where something in the movie runs a script (a
// frame script, the clip events, button actions or frames' scripts of what it shows,
// an init clip), the classes and exported symbols those scripts reach by name go with
// it, and what those reach in turn, within a bound in bytes; then, in the movie's
// order, their init-clip scripts and the names the movie exports of what was written.
class collector : private tree::visitor {
public:
    // The most bytes one movie carries of the classes and symbols its scripts reach,
    // beside what it shows.
    static constexpr std::uint64_t max_carried_bytes = std::uint64_t{4} << 20;

    collector(movie_out& out, tree::swf& tree) : m_out(out), m_tree(tree) {}

    void write(tree::resource& node);
    // Empty while everything was written, else why not.
    const std::string& get_failure() const { return m_failure; }
    // What the bounds left out, each by its class or exported name and its character
    // id, and why; empty when nothing was.
    std::string get_left_out() const;

private:
    using target = tree::reach::target;
    using tree::visitor::visit;
    void visit(tree::identified& node) override;
    void visit(tree::font& node) override;
    void visit(tree::text& node) override;
    void visit(tree::image_user& node) override;
    void visit(tree::sprite& node) override;
    void visit(tree::button& node) override;
    void visit(tree::frame& node) override;

    // Writes the node's definitions unless they are written already. A node is marked
    // before its dependencies are followed, so a sprite that shows itself, or sprites
    // that show each other, end.
    void operator()(tree::resource& node);
    void store(CTag& tag);
    // Which classes and symbols the movie carries: what the scripts of the node reach,
    // and those of what is written for it, as the written grows.
    void settle();
    // Queues what is reached from main frames up to the limit, each target once, and
    // each name of the spans looked at once.
    void queue(const tree::reach::targets& found);
    void queue(const tree::reach::spans& found);
    void consider(const target& t);
    // Measures the target as written with what it needs and not written yet, and
    // carries it when it fits under the bounds.
    void carry(const target& t);
    // Writes what settle chose, then the init-clip scripts and exported names.
    void write_carried();
    // The character `id` as the movie defines it, whatever its kind; null for none.
    tree::identified* exported(std::uint32_t id) const;
    // The bytes the tag takes when written, measured once a job.
    std::uint64_t size_of(CTag& tag);
    // Fails the movie: sprites and buttons inside each other past the cap.
    void too_deep();
    // The node a tag that places, starts or shows a character names (or the node of
    // `id`), when the movie defines one that can be placed.
    void collect_placed(CTag& tag);
    void collect_placed(std::uint32_t id);

    movie_out& m_out;
    tree::swf& m_tree;
    // Null while what is carried is being settled: then stores are only measured.
    movie_out* m_sink = nullptr;
    std::unordered_set<const tree::resource*> m_written;
    // The nodes written in the order they were, so that a target that does not fit
    // can be taken back.
    std::vector<const tree::resource*> m_journal;
    // The character ids of the definitions written.
    std::unordered_set<std::uint32_t> m_defined;
    // The sprites and the buttons with scripts written, in order.
    std::vector<const tree::sprite*> m_sprites;
    std::vector<const tree::button*> m_buttons;
    // The frame written, if the node is one.
    const tree::frame* m_frame = nullptr;
    // The main frame whose classes and names count: a main frame's own, a sprite's
    // frame's sprite's; any for a sprite or button of its own, which may run whenever
    // the movie shows it.
    std::uint32_t m_limit = 0xFFFFFFFFu;
    // Whether a script runs in the movie.
    bool m_runs = false;
    bool m_measuring = false;
    std::uint64_t m_measured = 0;
    std::uint64_t m_carried = 0;
    std::unordered_set<std::uint64_t> m_reached;
    // The names of each table looked at, as disjoint runs [first, last) by first.
    std::map<std::uint32_t, std::uint32_t> m_looked[tree::reach::tables];
    std::vector<target> m_queue;
    // The indexes of the init clips and exported characters carried.
    std::vector<std::uint32_t> m_classes;
    std::vector<std::uint32_t> m_exports;
    // What each bound left out, the movie's and the job's: named, and counted past
    // what the job's warnings name.
    std::vector<target> m_left_out[2];
    std::uint64_t m_unnamed[2] = {0, 0};
    int m_nesting = 0;
    std::string m_failure;
};

} // namespace vexa::extractor::details::swf
