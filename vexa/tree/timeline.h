#pragma once

#include "vexa/tree/pool.h"
#include "vexa/tree/resource.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CTagsItem;
struct MatrixFields;
class CCXFormItem;
class CSoundInfoItem;
class CPlaceObject2Tag;
class CPlaceObject3Tag;
class C0TrmStringItem;

namespace vexa::tree {

class event_sound;
class sprite;
class timeline;
class streaming_sound;
namespace as {
class frame_action;
}

namespace details {
class frame_slice;
}

// A placement's state as the place tags at its depth leave it, since its object was
// placed. Consecutive frames that show a depth unchanged share one; a long timeline
// holds one for every depth that changes in every frame, so it keeps the document's
// own items, never copies, and what seldom changes sits in a shared block.
class placeobject {
public:
    static constexpr std::uint32_t none = 0xFFFFFFFFu;
    enum flag_bits : std::uint8_t {
        cache_as_bitmap = 1,
        has_blend_mode = 2,
        has_filters = 4,
        has_ratio = 8,
        has_clip_depth = 16,
    };

    // What stays while the depth's object stays, the colour transform, the name, the
    // last PlaceObject3 and the last clip actions: one block shared by the place
    // objects of a depth until a place tag changes one of them, so an instance moved
    // in every frame, named or not, costs each frame its matrix alone.
    struct extras {
        identified* node = nullptr;   // a placeable, or a bitmap placed by its id
        CCXFormItem* cxform = nullptr;
        const C0TrmStringItem* name = nullptr;
        const CPlaceObject3Tag* place3 = nullptr;
        CPlaceObject2Tag* clip_actions = nullptr;
        std::uint16_t depth = 0;
        std::uint8_t blend_mode = 0;
        bool bitmap = false;
    };

    // What the depth shows: a placeable, or a bitmap that a place tag names directly,
    // which players show too. Null when no such character was defined before the
    // timeline.
    identified* get_placed() const { return m_extras ? m_extras->node : nullptr; }
    // Null also for a bitmap.
    placeable* get_placeable() const
    {
        return m_extras && !m_extras->bitmap ? static_cast<placeable*>(m_extras->node) : nullptr;
    }
    std::uint32_t get_depth() const { return m_extras ? m_extras->depth : 0; }
    const MatrixFields* get_matrix() const { return m_matrix; }
    CCXFormItem* get_color_transform() const { return m_extras ? m_extras->cxform : nullptr; }
    // Empty when no place tag named the instance.
    std::string get_name() const;
    std::uint32_t get_ratio() const { return m_flags & has_ratio ? m_ratio : none; }
    std::uint32_t get_clip_depth() const { return m_flags & has_clip_depth ? m_clip_depth : none; }
    std::uint32_t get_blend_mode() const { return m_extras ? m_extras->blend_mode : 0; }
    std::uint8_t get_flags() const { return m_flags; }
    // 0 PlaceObject, 1 PlaceObject2, 2 PlaceObject3.
    std::uint8_t get_kind() const { return m_kind; }
    // The last PlaceObject3 applied since the last PlaceObject, or null: its bitmap
    // caching, blend mode, filters and visibility are the placement's.
    const CPlaceObject3Tag* get_place3() const { return m_extras ? m_extras->place3 : nullptr; }
    // The last place tag with clip actions since the object was placed, or null.
    const CPlaceObject2Tag* get_clip_actions() const { return m_extras ? m_extras->clip_actions : nullptr; }

private:
    friend class details::frame_slice;

    const MatrixFields* m_matrix = nullptr;
    const extras* m_extras = nullptr;   // its timeline's
    std::uint16_t m_ratio = 0;
    std::uint16_t m_clip_depth = 0;
    std::uint8_t m_flags = 0;
    std::uint8_t m_kind = 0;
};

static_assert(sizeof(void*) != 8 || sizeof(placeobject) == 24, "one is kept for every changed placement");

// One frame of a timeline.
class frame : public resource {
public:
    // Consecutive frames that show a depth unchanged share its place object.
    struct placement {
        placeobject* place;   // the timeline's, of a defined placeable or bitmap

        std::uint32_t get_depth() const { return place->get_depth(); }
        identified* get_placed() const { return place->get_placed(); }
        // Null for a bitmap.
        placeable* get_placeable() const { return place->get_placeable(); }
        placeobject* get_placeobject() const { return place; }
    };

    frame(timeline& owner, std::uint32_t number);
    ~frame() override;

    timeline& get_timeline() const { return m_timeline; }
    // Counted from 0 within the timeline.
    std::uint32_t get_number() const { return m_number; }
    // In ascending depth.
    std::span<const placement> get_placements() const { return {m_placements, m_placement_count}; }
    const placement* get_placement(std::uint32_t depth) const;
    // The event sounds the frame starts, in the order of their StartSound tags.
    const std::vector<std::pair<event_sound*, CSoundInfoItem*>>& get_started_sounds() const;
    const std::vector<std::string>& get_labels() const;
    // The frame's scripts, made on first need under its sprite's scripts or, for the
    // main movie, under the action pool; the script tree owns them.
    as::frame_action& force_action();
    // Null while the frame has no script.
    as::frame_action* get_action() const { return m_action; }

protected:
    // The place objects hold their state from the start.
    void do_decompile() override {}
    void do_accept_visitor(visitor& v) override;

private:
    friend class details::frame_slice;

    // What few frames of a long timeline have: sounds and labels. (A movie may have a
    // script in every frame: the frame holds its scripts itself.)
    struct extras {
        std::vector<std::pair<event_sound*, CSoundInfoItem*>> sounds;
        std::vector<std::string> labels;
    };
    extras& force_extras();

    timeline& m_timeline;
    std::uint32_t m_number;
    std::uint32_t m_placement_count = 0;
    const placement* m_placements = nullptr;   // its timeline's
    std::unique_ptr<extras> m_extras;
    as::frame_action* m_action = nullptr;      // the script tree's
};

namespace details {

// The placements of a timeline's frames, each frame's run whole in one block: a long
// timeline keeps a run for every frame, which would otherwise cost an allocation each.
class placement_runs {
public:
    // A lasting copy of `run`.
    std::span<const frame::placement> keep(std::span<const frame::placement> run);

private:
    std::vector<std::unique_ptr<frame::placement[]>> m_blocks;
    std::size_t m_used = 0;
    std::size_t m_capacity = 0;
};

} // namespace details

// The frames of the main movie or of one sprite.
class timeline {
public:
    timeline(swf& tree, CTagsItem* tags) : m_tree(tree), m_tags(tags) {}
    timeline(const timeline&) = delete;
    timeline& operator=(const timeline&) = delete;
    virtual ~timeline();

    // Cuts the tag list into frames, once.
    void make_frames();
    // Walks the tag list as the cutting does, telling the document's receiver of each
    // step, and keeps nothing.
    void walk_tags();

    const std::vector<std::unique_ptr<frame>>& get_frames() const { return m_frames; }
    // The same frames as a pool, for the walks over export groups.
    const pool_base& get_frame_pool() const { return m_frame_pool; }
    swf& get_swf() const { return m_tree; }
    CTagsItem* get_tags() const { return m_tags; }
    // Null when the timeline has no streaming sound.
    streaming_sound* get_streaming_sound() const { return m_streaming_sound.get(); }
    // Null for the main movie.
    sprite* cast_to_sprite() const { return do_cast_to_sprite(); }

protected:
    virtual sprite* do_cast_to_sprite() const { return nullptr; }

private:
    friend class streaming_sound;

    swf& m_tree;
    CTagsItem* m_tags;
    // The place objects the frames show, each made once and shared by the frames that
    // show its depth unchanged, and the blocks they share; a deque keeps them where
    // they are.
    std::deque<placeobject> m_places;
    std::deque<placeobject::extras> m_extras;
    details::placement_runs m_placements;
    std::vector<std::unique_ptr<frame>> m_frames;
    pool_base m_frame_pool;
    std::unique_ptr<streaming_sound> m_streaming_sound;
};

// The streaming sound of a timeline: its SoundStreamHead and every SoundStreamBlock.
class streaming_sound : public resource, public sound {
public:
    explicit streaming_sound(timeline& owner);

    // The timeline's streaming sound, made when its tags hold a head and a block;
    // null otherwise. A timeline has at most one.
    static streaming_sound* detect(timeline& owner);
    // Reads the sound from the timeline's whole tag list again.
    void reparse();

    timeline& get_timeline() const { return m_timeline; }
    // The number of frames before the frame of the sound's head.
    std::uint32_t get_head_frame() const { return m_head_frame; }

protected:
    void do_decompile() override {}
    void do_accept_visitor(visitor& v) override;
    resource& do_cast_to_resource() override { return *this; }

private:
    timeline& m_timeline;
    std::uint32_t m_head_frame = 0;
};

// Streaming sounds: the main movie's first, then by the id of the sprite whose
// timeline holds them.
class streaming_sound_pool : public pool_base {
public:
    void add(streaming_sound* node);
};

} // namespace vexa::tree
