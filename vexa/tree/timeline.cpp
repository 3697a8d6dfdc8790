/*
 * Cuts a timeline's tag list into frames as the library's timeline walk runs. frame_slice folds
 * each place tag into a per-depth state and holds back other tags; at each frame end it makes a
 * frame, lists the objects the display list shows, then applies the held tags as scripts, sounds,
 * labels and video. Place objects, their shared blocks and each frame's placement run live in the
 * timeline's containers, and frames only point into them. Every walk event also reports to the
 * document's receiver.
 */
#include "vexa/tree/timeline.h"

#include "vexa/tree/as/action.h"
#include "vexa/tree/image.h"
#include "vexa/tree/sound.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/video.h"
#include "vexa/tree/visitor.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/TimelineWalk.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/media/Video.h"
#include "LowCore/movie/SWF.h"

#include <algorithm>
#include <map>

namespace vexa::tree {

namespace details {

// The document's receiver may stop a long walk, as it may stop the reading; it hears
// of every step.
class ticker : public CTimelineVisitor {
public:
    explicit ticker(CSWFMessageSink* sink) : m_sink(sink) {}

    void OnTag(CTag&) override { tick(); }
    void OnPlace(CPlaceObjectTag&) override { tick(); }
    void OnPlace(CPlaceObject2Tag&) override { tick(); }
    void OnRemove(CTag&, std::uint16_t) override { tick(); }
    void OnFrame(const CTimelineWalk&, bool) override { tick(); }

protected:
    void tick()
    {
        // A document with no receiver is walked without reports.
        if (m_sink)
            m_sink->OnItem();
    }

private:
    CSWFMessageSink* m_sink;
};

// What runs on from frame to frame while the timeline walk cuts a timeline into frames:
// the state the place tags leave at every depth, folded tag by tag as they come, and
// the place object that shows it, until a place tag changes it.
class frame_slice : public ticker {
public:
    frame_slice(timeline& owner, std::vector<std::unique_ptr<frame>>& frames, std::deque<placeobject>& places,
                std::deque<placeobject::extras>& extras, placement_runs& runs)
        : ticker(owner.get_swf().get_document().m_Sink), m_owner(owner), m_frames(frames), m_places(places),
          m_extras(extras), m_runs(runs)
    {
    }

    void OnTag(CTag& tag) override
    {
        tick();
        // Held until the frame end, so scripts, sounds and labels are applied after the frame's
        // placements are listed.
        m_others.push_back(&tag);
    }
    void OnPlace(CPlaceObjectTag& tag) override
    {
        tick();
        apply(m_slots[tag.m_Depth].state, tag);
    }
    void OnPlace(CPlaceObject2Tag& tag) override
    {
        tick();
        apply(m_slots[tag.m_Depth].state, tag);
    }
    void OnRemove(CTag&, std::uint16_t depth) override
    {
        tick();
        // A place tag on the emptied depth starts from nothing.
        m_slots[depth].state = placeobject{};
    }

    void OnFrame(const CTimelineWalk& walk, bool) override
    {
        tick();
        // Frames are numbered from 0 in the order the walk ends them, so a frame's number is its
        // index.
        auto made = std::make_unique<frame>(m_owner, static_cast<std::uint32_t>(m_frames.size()));
        frame& f = *made;
        m_frames.push_back(std::move(made));
        place(f, walk.GetDisplayList());
        for (CTag* tag : m_others)
            apply(f, tag);
        m_others.clear();
    }

private:
    struct slot {
        placeobject state;
        // The place tag the shown place object was made after, and the object.
        const CTag* last = nullptr;
        placeobject* shown = nullptr;
        // The place tag whose clip events are listed already.
        const CPlaceObject2Tag* events = nullptr;
    };

    void place(frame& f, const CDisplayState& display)
    {
        swf& tree = m_owner.get_swf();
        m_placements.clear();
        // The cap counts over the whole movie: the frame that crosses it keeps the objects counted
        // before the crossing.
        for (const auto& [depth, entry] : display) {
            // Every object shown in every frame counts, placed or not, so that the
            // walk stays bounded however many frames show however many objects.
            if (!tree.count_placement())
                break;
            slot& s = m_slots[depth];
            // A new place object is made only when the depth has none yet or the display list
            // names another last place tag; otherwise the frame shares the earlier one. An
            // instance left alone for ten frames costs one place object.
            if (!s.shown || s.last != entry.last) {
                identified* node = nullptr;
                bool bitmap = false;
                // A placeable id is tried before an image id; with no character, the node stays
                // null and the object is counted but not listed.
                if (entry.character != CTag::kNoCharacter) {
                    node = tree.get_placeables().find(entry.character);
                    if (!node) {
                        node = tree.get_images().find(entry.character);
                        bitmap = node != nullptr;
                    }
                }
                // The block is copied only when node or depth differ, so an instance moved by a
                // matrix alone keeps sharing it.
                if (!s.state.m_extras || s.state.m_extras->node != node || s.state.m_extras->depth != depth) {
                    placeobject::extras& changed = change(s.state);
                    changed.node = node;
                    changed.bitmap = bitmap;
                    changed.depth = depth;
                }
                // A copy of the state: later place tags change only the slot's state, not the
                // object frames already point to.
                s.shown = &m_places.emplace_back(s.state);
                s.last = entry.last;
            }
            if (s.shown->get_placed())
                m_placements.push_back(frame::placement{s.shown});
            // Players run no clip events of a bitmap.
            if (s.shown->get_placeable())
                add_clipevents(f, depth, s);
        }
        const std::span<const frame::placement> kept = m_runs.keep(m_placements);
        f.m_placements = kept.data();
        f.m_placement_count = static_cast<std::uint32_t>(kept.size());
    }

    // The clip events of the last place tag at the depth that carries some, listed in
    // the frame that places them: the instance keeps its handlers while it stays, and
    // each handler is one script, not one a frame.
    void add_clipevents(frame& f, std::uint32_t depth, slot& s)
    {
        // When the handler-carrying tag is the one already listed for this depth, nothing is
        // added, so an instance that stays adds its scripts once.
        CPlaceObject2Tag* place = s.shown->m_extras ? s.shown->m_extras->clip_actions : nullptr;
        if (!place || place == s.events)
            return;
        // Marked before the count, so a tag the action pool refuses is not tried in later frames.
        s.events = place;
        const CClipActionsRecordsItem* records = place->GetClipActions()->m_ClipActionsRecords.get();
        const std::size_t count = records ? static_cast<std::size_t>(records->GetSize()) : 0;
        if (!m_owner.get_swf().get_actions().count_clipevent_scripts(count))
            return;
        auto clipevent = std::make_unique<as::clipevent_action>(m_owner.get_swf(), *place->GetClipActions());
        f.force_action().add_clipevent(std::move(clipevent), depth);
    }

    // A copy of the state's shared block, which the state takes for its own.
    placeobject::extras& change(placeobject& state)
    {
        // Older place objects may still point at the current block, so it is copied rather than
        // changed; the deque keeps earlier blocks where they are.
        placeobject::extras& changed = m_extras.emplace_back(state.m_extras ? *state.m_extras : placeobject::extras{});
        state.m_extras = &changed;
        return changed;
    }

    // A PlaceObject starts the depth's state afresh.
    void apply(placeobject& state, CPlaceObjectTag& tag)
    {
        // The reset drops the block as well, so node, name, colour transform and clip actions all
        // start over and place() makes a fresh block.
        state = placeobject{};
        state.m_matrix = tag.m_Matrix.get();
        if (CCXFormItem* cxform = tag.m_ColorTransform.get())
            change(state).cxform = cxform;
    }

    // A PlaceObject2 or PlaceObject3 changes what it carries.
    void apply(placeobject& state, CPlaceObject2Tag& tag)
    {
        // Only fields the tag carries replace the state's; ratio and clip depth keep their flags
        // until a PlaceObject or a remove resets the state.
        if (const MatrixFields* matrix = tag.GetMatrix())
            state.m_matrix = matrix;
        if (tag.m_HasRatio) {
            state.m_ratio = tag.m_Ratio;
            state.m_flags |= placeobject::has_ratio;
        }
        if (tag.m_HasClipDepth) {
            state.m_clip_depth = tag.m_ClipDepth;
            state.m_flags |= placeobject::has_clip_depth;
        }
        // The kind follows the last place tag, even a matrix-only one; with nothing for the block,
        // the shared block stays untouched.
        state.m_kind = 1;
        auto* place3 = tag.m_TagCode == SwfTag::PlaceObject3 ? dyn_cast<CPlaceObject3Tag>(&tag) : nullptr;
        CCXFormItem* cxform = tag.GetColorTransform();
        const C0TrmStringItem* name = tag.GetName();
        CPlaceObject2Tag* clip_actions = tag.GetClipActions() ? &tag : nullptr;
        if (!place3 && !cxform && !name && !clip_actions)
            return;
        placeobject::extras& changed = change(state);
        if (cxform)
            changed.cxform = cxform;
        if (name)
            changed.name = name;
        if (clip_actions)
            changed.clip_actions = clip_actions;
        if (!place3)
            return;
        state.m_kind = 2;
        changed.place3 = place3;
        // The three PlaceObject3 flags are cleared first so they tell what the last PlaceObject3
        // carries; the blend mode value stays in the block when that tag carries none.
        state.m_flags &= static_cast<std::uint8_t>(~(placeobject::cache_as_bitmap | placeobject::has_blend_mode |
                                                     placeobject::has_filters));
        if (place3->m_HasCacheAsBitmap)
            state.m_flags |= placeobject::cache_as_bitmap;
        if (place3->m_HasBlendMode) {
            state.m_flags |= placeobject::has_blend_mode;
            changed.blend_mode = static_cast<std::uint8_t>(place3->m_BlendMode);
        }
        if (place3->m_FilterList)
            state.m_flags |= placeobject::has_filters;
    }

    void apply(frame& f, CTag* tag)
    {
        swf& tree = m_owner.get_swf();
        switch (tag->m_TagCode) {
        case SwfTag::DoAction:
            if (auto* script = dyn_cast<CDoActionTag>(tag))
                f.force_action().add_record(*script);
            break;
        case SwfTag::StartSound:
            if (auto* start = dyn_cast<CStartSoundTag>(tag))
                if (event_sound* sound = tree.get_event_sounds().find(start->m_SoundID)) {
                    auto& sounds = f.force_extras().sounds;
                    for (auto& started : sounds)
                        if (started.first == sound) {
                            started.second = start->m_SoundInfo.get();
                            return;
                        }
                    sounds.emplace_back(sound, start->m_SoundInfo.get());
                }
            break;
        case SwfTag::SoundStreamHead:
        case SwfTag::SoundStreamHead2:
            // Builds the timeline's single streaming sound from its whole tag list.
            streaming_sound::detect(m_owner);
            break;
        case SwfTag::FrameLabel:
            if (auto* label = dyn_cast<CFrameLabelTag>(tag))
                f.force_extras().labels.push_back(label->m_Name ? label->m_Name->GetStr() : std::string());
            break;
        case SwfTag::VideoFrame:
            if (auto* videoFrame = dyn_cast<CVideoFrameTag>(tag))
                video::add_videoframe(tree, &f, videoFrame);
            break;
        default:
            break;
        }
    }

    timeline& m_owner;
    std::vector<std::unique_ptr<frame>>& m_frames;
    std::deque<placeobject>& m_places;
    std::deque<placeobject::extras>& m_extras;
    placement_runs& m_runs;
    std::map<std::uint32_t, slot> m_slots;
    std::vector<CTag*> m_others;
    std::vector<frame::placement> m_placements;
};

std::span<const frame::placement> placement_runs::keep(std::span<const frame::placement> run)
{
    // An empty run needs no storage.
    if (run.empty())
        return {};
    // When the current block lacks room, a new one starts and the old block's rest stays unused;
    // old blocks are kept, so spans already handed out stay valid. Example: with 4000 of 4096
    // used, a run of 200 starts a new 4096 block; a run of 5000 gets a block of exactly 5000.
    if (m_capacity - m_used < run.size()) {
        // Blocks of a few thousand: a short timeline keeps little more than its runs.
        constexpr std::size_t block = 4096;
        m_capacity = std::max(block, run.size());
        m_blocks.push_back(std::make_unique_for_overwrite<frame::placement[]>(m_capacity));
        m_used = 0;
    }
    frame::placement* at = m_blocks.back().get() + m_used;
    std::copy(run.begin(), run.end(), at);
    m_used += run.size();
    return {at, run.size()};
}

} // namespace details

std::string placeobject::get_name() const
{
    return m_extras && m_extras->name ? m_extras->name->GetStr() : std::string();
}

timeline::~timeline() = default;

void timeline::make_frames()
{
    // Runs once: a timeline that already has frames, or has no tags, is left as it is.
    if (!m_frames.empty() || !m_tags || m_tags->GetSize() == 0)
        return;
    details::frame_slice slice(*this, m_frames, m_places, m_extras, m_placements);
    CTimelineWalk().Walk(*m_tags, slice);
    for (const auto& f : m_frames)
        m_frame_pool.insert(m_frame_pool.size(), f.get());
}

void timeline::walk_tags()
{
    if (!m_tags || m_tags->GetSize() == 0)
        return;
    // The receiver hears of the same steps as in cutting, but no frames are made.
    details::ticker steps(m_tree.get_document().m_Sink);
    CTimelineWalk().Walk(*m_tags, steps);
}

frame::frame(timeline& owner, std::uint32_t number) : resource(owner.get_swf()), m_timeline(owner), m_number(number) {}

frame::~frame() = default;

const frame::placement* frame::get_placement(std::uint32_t depth) const
{
    const std::span<const placement> all = get_placements();
    // Binary search, so it relies on placements in ascending depth. Example: depths 1, 4, 9 and a
    // query for 4 finds the second; a query for 5 stops at 9 and gives null.
    auto it = std::lower_bound(all.begin(), all.end(), depth,
                               [](const placement& p, std::uint32_t d) { return p.get_depth() < d; });
    return it != all.end() && it->get_depth() == depth ? &*it : nullptr;
}

const std::vector<std::pair<event_sound*, CSoundInfoItem*>>& frame::get_started_sounds() const
{
    static const std::vector<std::pair<event_sound*, CSoundInfoItem*>> none;
    // A frame without sounds or labels has no extras block and returns a shared empty list.
    return m_extras ? m_extras->sounds : none;
}

const std::vector<std::string>& frame::get_labels() const
{
    static const std::vector<std::string> none;
    return m_extras ? m_extras->labels : none;
}

frame::extras& frame::force_extras()
{
    if (!m_extras)
        m_extras = std::make_unique<extras>();
    return *m_extras;
}

as::frame_action& frame::force_action()
{
    as::frame_action*& action = m_action;
    // Made once and cached: a sprite frame's script goes under the sprite's own script node, a
    // main-timeline frame's into the movie's action pool, which owns it.
    if (!action) {
        if (sprite* owner = m_timeline.cast_to_sprite()) {
            action = &owner->force_action().add_frame_action(*this);
        } else {
            as::action_pool& pool = get_swf().get_actions();
            action = &pool.add(std::make_unique<as::frame_action>(get_swf(), *this, pool));
        }
    }
    return *action;
}

void frame::do_accept_visitor(visitor& v) { v.visit(*this); }

streaming_sound::streaming_sound(timeline& owner) : resource(owner.get_swf()), m_timeline(owner) {}

streaming_sound* streaming_sound::detect(timeline& owner)
{
    // Every head of a timeline reads the same whole list, so one node stands for
    // them all.
    if (owner.m_streaming_sound)
        return owner.m_streaming_sound.get();
    // A new node reads the whole tag list; without parameters or block data it is discarded and
    // null returned, so a later head of the timeline tries again.
    auto made = std::make_unique<streaming_sound>(owner);
    made->reparse();
    if (!made->get_parameters() || made->get_data().empty())
        return nullptr;
    owner.m_streaming_sound = std::move(made);
    owner.get_swf().get_streaming_sounds().add(owner.m_streaming_sound.get());
    return owner.m_streaming_sound.get();
}

void streaming_sound::reparse()
{
    // Starts empty, so reading again does not double the data.
    set_parameters(nullptr);
    clear_data();
    CTagsItem* tags = m_timeline.get_tags();
    std::uint32_t frames = 0;
    for (int i = 0; tags && i < tags->GetSize(); ++i) {
        CTag* tag = tags->GetTag(i);
        if (!tag)
            continue;
        switch (tag->m_TagCode) {
        // The last head in the list wins; its frame is the count of ShowFrames before it. Example:
        // head, block, ShowFrame, block gives head frame 0 and the bytes of both blocks.
        case SwfTag::ShowFrame:
            ++frames;
            break;
        case SwfTag::SoundStreamHead:
        case SwfTag::SoundStreamHead2:
            if (auto* head = dyn_cast<CDefineSoundStreamHeadTag>(tag)) {
                set_parameters(head->m_SoundParameters.get());
                m_head_frame = frames;
            }
            break;
        case SwfTag::SoundStreamBlock:
            if (auto* block = dyn_cast<CSoundStreamBlockTag>(tag))
                add_data(block->GetBytes());
            break;
        default:
            break;
        }
    }
}

void streaming_sound::do_accept_visitor(visitor& v) { v.visit(*this); }

void streaming_sound_pool::add(streaming_sound* node)
{
    // The main movie orders before every sprite; sprites by their ids.
    auto key = [](const resource* r) -> std::int64_t {
        const sprite* owner = static_cast<const streaming_sound*>(r)->get_timeline().cast_to_sprite();
        return owner ? std::int64_t{owner->get_id()} : -1;
    };
    // Linear scan to the first sound whose key is not less, so the new one goes before equal keys.
    // Example: keys -1, 4, 9 and a sprite of id 7 insert at 2.
    const std::int64_t k = key(node);
    std::size_t at = 0;
    while (at < size() && key(get(at)) < k)
        ++at;
    insert(at, node);
}

} // namespace vexa::tree
