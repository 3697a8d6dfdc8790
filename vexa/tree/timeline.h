#pragma once

#include "vexa/tree/pool.h"
#include "vexa/tree/resource.h"

#include "LowCore/display/TimelineWalk.h"

#include <cstdint>
#include <deque>
#include <memory>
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
class frame;
class sprite;
class streaming_sound;
namespace as {
class frame_action;
}

namespace details {

class frame_slice;

// The place tags applied at one depth since its object was placed, as the timeline
// walk keeps them: a chain shared by every frame that shows the depth.
using placeinfo = CDisplayEntry;

} // namespace details

// A placement's state as its place tags leave it.
class placeobject : public details::placeinfo {
public:
    static constexpr std::uint32_t none = 0xFFFFFFFFu;
    enum flag_bits : std::uint8_t { cache_as_bitmap = 1, has_blend_mode = 2, has_filters = 4, tags_applied = 8 };

    explicit placeobject(const details::placeinfo& info) : details::placeinfo(info) {}
    placeobject(const placeobject&) = delete;
    placeobject& operator=(const placeobject&) = delete;

    // The place object of the same depth in an earlier frame whose chain of place tags
    // this one's continues: applying the tags starts from its state, so a depth moved
    // in every frame of a long timeline costs each frame only its own tags.
    void set_earlier(placeobject* earlier) { m_earlier = earlier; }

    // Applies the place tags once.
    void decompile();
    // The place tags in the order they were applied.
    std::vector<CTag*> get_tags() const { return GetTags(); }

    const MatrixFields* get_matrix() const { return m_state.matrix; }
    CCXFormItem* get_color_transform() const { return m_state.cxform; }
    // Empty when no place tag named the instance.
    std::string get_name() const;
    std::uint32_t get_ratio() const { return m_state.ratio; }
    std::uint32_t get_clip_depth() const { return m_state.clip_depth; }
    std::uint32_t get_blend_mode() const { return m_state.blend_mode; }
    std::uint8_t get_flags() const { return m_state.flags; }
    // 0 PlaceObject, 1 PlaceObject2, 2 PlaceObject3.
    std::uint8_t get_kind() const { return m_state.kind; }
    // The last PlaceObject3 applied since the last PlaceObject, or null: its bitmap
    // caching, blend mode, filters and visibility are the placement's.
    const CPlaceObject3Tag* get_place3() const { return m_state.place3; }
    // The last place tag with clip actions, or null.
    const CPlaceObject2Tag* get_clip_actions() const { return last ? last->clipActions : nullptr; }

private:
    // Applies the tags after the earlier place object's, from its state (decompiled).
    void apply_own();
    void apply(CTag* tag);

    // What the tags applied so far leave: the document's own items, never copies, as a
    // long timeline holds a place object for every depth that changes in every frame.
    struct state {
        const MatrixFields* matrix = nullptr;
        CCXFormItem* cxform = nullptr;
        const C0TrmStringItem* name = nullptr;
        std::uint32_t ratio = none;
        std::uint32_t clip_depth = none;
        std::uint32_t blend_mode = 0;
        std::uint8_t flags = 0;
        std::uint8_t kind = 0;
        const CPlaceObject3Tag* place3 = nullptr;
    };

    placeobject* m_earlier = nullptr;   // its timeline's, as this one is
    state m_state;
};

// The frames of the main movie or of one sprite.
class timeline {
public:
    timeline(swf& tree, CTagsItem* tags) : m_tree(tree), m_tags(tags) {}
    timeline(const timeline&) = delete;
    timeline& operator=(const timeline&) = delete;
    virtual ~timeline();

    // Cuts the tag list into frames, once.
    void make_frames();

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
    // The walk that cut the frames; their place objects point into its chains.
    std::unique_ptr<CTimelineWalk> m_walk;
    // The place objects the frames show, each made once and shared by the frames that
    // show its depth unchanged; a deque keeps them where they are.
    std::deque<placeobject> m_places;
    std::vector<std::unique_ptr<frame>> m_frames;
    pool_base m_frame_pool;
    std::unique_ptr<streaming_sound> m_streaming_sound;
};

// One frame of a timeline.
class frame : public resource {
public:
    // Consecutive frames that show a depth unchanged share its place object.
    struct placement {
        std::uint32_t depth;
        placeable* node;
        placeobject* place;   // the timeline's

        placeable* get_placeable() const { return node; }
        placeobject* get_placeobject() const { return place; }
    };

    frame(timeline& owner, std::uint32_t number);
    ~frame() override;

    timeline& get_timeline() const { return m_timeline; }
    // Counted from 0 within the timeline.
    std::uint32_t get_number() const { return m_number; }
    // In ascending depth.
    const std::vector<placement>& get_placements() const { return m_placements; }
    const placement* get_placement(std::uint32_t depth) const;
    // The event sounds the frame starts, in the order of their StartSound tags.
    const std::vector<std::pair<event_sound*, CSoundInfoItem*>>& get_started_sounds() const { return m_sounds; }
    const std::vector<std::string>& get_labels() const { return m_labels; }
    // The frame's scripts, made on first need under its sprite's scripts or, for the
    // main movie, under the action pool; the script tree owns them.
    as::frame_action& force_action();
    // Null while the frame has no script.
    as::frame_action* get_action() const { return m_action; }

protected:
    void do_decompile() override;
    void do_accept_visitor(visitor& v) override;

private:
    friend class details::frame_slice;

    timeline& m_timeline;
    std::uint32_t m_number;
    std::vector<placement> m_placements;
    std::vector<std::pair<event_sound*, CSoundInfoItem*>> m_sounds;
    std::vector<std::string> m_labels;
    as::frame_action* m_action = nullptr;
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
