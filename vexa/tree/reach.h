#pragma once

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
namespace as {
struct held_strings;
}

// Which classes and exported symbols of a movie its scripts may reach: by the names
// their strings hold, the classes that init-clip scripts define (read by
// as::read_defined_names) and the names the movie exports; by a name made as a script
// runs, those that begin with one of the strings of a script that joins strings. Made
// once a job, when a movie of one resource first asks; what the scripts of each sprite,
// button, placed instance and init clip reach is kept once asked for.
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

    // What some scripts reach.
    struct reached {
        // By the strings of the scripts, each target once, from the earliest frame.
        targets found;
        // The init-clip scripts that define a name the sprite is exported by: a class
        // they register for it.
        targets registering;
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
    // The target for a message: by the class it defines or a name it is exported by,
    // and its character id.
    std::string describe(const target& t) const;

private:
    struct entry {
        std::string key;
        target to;
        // A dotted path: a made name finds it only when its start holds a dot, since
        // the first parts of paths ("com") begin the paths of many classes.
        bool dotted;
    };

    void add(const std::string& name, const target& to, bool dotted);
    std::string key_of(const std::string& name) const;
    // Adds to `out` what `held` reaches.
    void find(const as::held_strings& held, targets& out) const;
    // Gathers the strings of a list, for find_held.
    void read(const CActionsView& actions, reached& into) const;
    // Adds what the strings gathered reach to `into`, each string once, and settles it.
    void find_held(reached& into) const;
    // What `out` holds, each target once, from its earliest frame, in the movie's order.
    static void settle(targets& out);

    swf& m_tree;
    // Names compare without case in movies of version 6 and older, as their scripts do.
    bool m_fold;
    std::vector<entry> m_entries; // by key
    std::vector<std::string> m_class_names;
    std::unordered_map<const sprite*, std::uint32_t> m_initclip_of;
    std::unordered_map<const void*, reached> m_kept;
    // The strings read and not yet looked up: of lists that do not join strings, and of
    // those that do.
    mutable std::vector<std::string> m_held[2];
};

} // namespace vexa::tree
