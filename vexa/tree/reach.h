#pragma once

#include "vexa/tree/as/names.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CActionsView;
class CPlaceObject2Tag;

namespace vexa::tree {

class button;
class sprite;
class swf;

// Which classes and exported symbols of a movie its scripts may reach: by the names
// their strings hold, the classes that init-clip scripts define (read by
// as::read_defined_names) and the names the movie exports; by a name made as a script
// runs, those that begin with a string that may start such a name (as::read_strings
// tells which: every string but those whose every use starts none). The player
// finds an export by its name whatever its case, a class by its name in the case it
// was given from version 7 on. Made once a job, when a movie of one resource first
// asks; what the scripts of each sprite, button, placed instance and init clip reach
// is kept once asked for, as runs of the sorted names, which many scripts share.
class reach {
public:
    struct target {
        enum kind_t : std::uint8_t { initclip, exported };
        kind_t kind;
        // Into swf::get_initclips() or swf::get_exported_characters(), so that the
        // order of targets of one kind is the movie's.
        std::uint32_t index;
        // The main frame from which a name reaches it.
        std::uint32_t frame;
    };
    using targets = std::vector<target>;

    // The names, sorted, of one kind: each with what it reaches.
    enum table : std::uint8_t {
        exports,
        // What init clips define: the last members of the paths they set, the paths
        // whole, the symbols they register classes for.
        leaves,
        paths,
        registrations,
        tables,
    };
    // The names [first, last) of a table, which one string reaches.
    struct span {
        table in;
        std::uint32_t first;
        std::uint32_t last;
        auto operator<=>(const span&) const = default;
    };
    using spans = std::vector<span>;

    // What some scripts reach.
    struct reached {
        // By the strings of the scripts, each span once; a target may lie in several,
        // from different frames.
        spans found;
        // The init-clip scripts that register a class for the sprite by a name it is
        // exported by.
        spans registering;
        // Whether there are scripts.
        bool runs = false;
    };

    explicit reach(swf& tree);
    reach(const reach&) = delete;
    reach& operator=(const reach&) = delete;
    ~reach();

    // What one action list reaches; not kept.
    reached of_actions(const CActionsView& actions) const;
    // What the scripts of a sprite's own frames and the clip events of what they place
    // reach (nested sprites answer for themselves), with the init clips that register a
    // class for it by name.
    const reached& of_sprite(const sprite& node);
    const reached& of_button(const button& node);
    // The clip events of one place tag.
    const reached& of_clip_actions(const CPlaceObject2Tag& place);
    const reached& of_initclip(std::uint32_t index);
    // The first init clip of a sprite, the one swf::get_initclips() lists.
    std::optional<std::uint32_t> initclip_of(const sprite& node) const;
    // What the name at `index` of a table reaches.
    const target& target_at(table in, std::uint32_t index) const { return m_tables[in][index].to; }
    // The target for a message: by the class it defines or a name it is exported by,
    // and its character id.
    std::string describe(const target& t) const;

private:
    struct entry {
        std::string key;
        target to;
    };

    void add(table in, const std::string& name, const target& to);
    // The name as the table compares it: an export's without case, a class's without
    // case in movies of version 6 and older, as their scripts compare names.
    std::string key_of(table in, const std::string& name) const;
    // Adds to `out` the runs of names equal to `text`, or beginning with it.
    void find(table in, const std::string& text, bool start, spans& out) const;
    // Gathers the strings of a list, for find_held.
    void read(const CActionsView& actions, reached& into) const;
    // Adds what the strings gathered reach to `into`, each string once, each span once.
    void find_held(reached& into) const;
    // Whether a script of the movie may define a function or method named gotoAndStop
    // or gotoAndPlay: asked once, the first time a frame handed to either could start
    // a name.
    bool defines_goto() const;

    swf& m_tree;
    bool m_fold;
    std::vector<entry> m_tables[tables]; // each by key
    std::vector<std::string> m_class_names;
    std::unordered_map<const sprite*, std::uint32_t> m_initclip_of;
    std::unordered_map<const void*, reached> m_kept;
    // The strings read and not yet looked up.
    mutable as::held_strings m_held;
    mutable std::optional<bool> m_defines_goto;
};

} // namespace vexa::tree
