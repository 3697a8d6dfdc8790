#include "vexa/tree/timeline.h"

#include "vexa/tree/as/action.h"
#include "vexa/tree/sound.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/video.h"
#include "vexa/tree/visitor.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/media/Video.h"

#include <map>

namespace vexa::tree {

namespace details {

// What runs on from frame to frame while the timeline walk cuts a timeline into frames:
// the place object of every depth shown, until its chain of place tags changes.
class frame_slice : public CTimelineVisitor {
public:
    frame_slice(timeline& owner, std::vector<std::unique_ptr<frame>>& frames, std::deque<placeobject>& places)
        : m_owner(owner), m_frames(frames), m_places(places), m_sink(owner.get_swf().get_document().m_Sink)
    {
    }

    void OnTag(CTag& tag) override
    {
        tick();
        m_others.push_back(&tag);
    }
    void OnPlace(CPlaceObjectTag&) override { tick(); }
    void OnPlace(CPlaceObject2Tag&) override { tick(); }
    void OnRemove(CTag&, std::uint16_t) override { tick(); }

    void OnFrame(const CTimelineWalk& walk, bool) override
    {
        tick();
        auto made = std::make_unique<frame>(m_owner, static_cast<std::uint32_t>(m_frames.size()));
        frame& f = *made;
        m_frames.push_back(std::move(made));
        place(f, walk.GetDisplayList());
        for (CTag* tag : m_others)
            apply(f, tag);
        m_others.clear();
    }

private:
    // The document's receiver may stop this long walk, as it may stop the reading.
    void tick()
    {
        if (m_sink)
            m_sink->OnItem();
    }

    struct slot {
        const CPlacementLink* last = nullptr;
        placeobject* place = nullptr;
        placeable* node = nullptr;
        // The place tag whose clip events are listed already.
        const CPlaceObject2Tag* events = nullptr;
    };

    void place(frame& f, const CDisplayState& display)
    {
        swf& tree = m_owner.get_swf();
        for (const auto& [depth, entry] : display) {
            // Every object shown in every frame counts, placed or not, so that the
            // walk stays bounded however many frames show however many objects.
            if (!tree.count_placement())
                return;
            slot& s = m_slots[depth];
            if (!s.place || s.last != entry.last) {
                placeobject& made = m_places.emplace_back(entry);
                // Only a place object a frame holds is worth starting from.
                if (s.node && continues(entry.last, s.last))
                    made.set_earlier(s.place);
                s.node = entry.character == CTag::kNoCharacter ? nullptr : tree.get_placeables().find(entry.character);
                s.last = entry.last;
                s.place = &made;
            }
            if (s.node) {
                f.m_placements.push_back(frame::placement{depth, s.node, s.place});
                add_clipevents(f, depth, entry, s);
            }
        }
    }

    // Whether the chain that ends at `last` holds `earlier`: the links looked at are
    // those added since, or those of a chain started afresh, so each is looked at once.
    static bool continues(const CPlacementLink* last, const CPlacementLink* earlier)
    {
        for (const CPlacementLink* link = last; link; link = link->previous)
            if (link == earlier)
                return true;
        return false;
    }

    // The clip events of the last place tag at the depth that carries some, listed in
    // the frame that places them: the instance keeps its handlers while it stays, and
    // each handler is one script, not one a frame.
    void add_clipevents(frame& f, std::uint32_t depth, const CDisplayEntry& entry, slot& s)
    {
        CPlaceObject2Tag* place = entry.last ? entry.last->clipActions : nullptr;
        if (!place || place == s.events)
            return;
        s.events = place;
        const CClipActionsRecordsItem* records = place->GetClipActions()->m_ClipActionsRecords.get();
        const std::size_t count = records ? static_cast<std::size_t>(records->GetSize()) : 0;
        if (!m_owner.get_swf().get_actions().count_clipevent_scripts(count))
            return;
        auto clipevent = std::make_unique<as::clipevent_action>(m_owner.get_swf(), *place->GetClipActions());
        f.force_action().add_clipevent(std::move(clipevent), depth);
    }

    void apply(frame& f, CTag* tag)
    {
        swf& tree = m_owner.get_swf();
        switch (tag->m_TagCode) {
        case SwfTag::DoAction:
            if (auto* script = dynamic_cast<CDoActionTag*>(tag))
                f.force_action().add_record(*script);
            break;
        case SwfTag::StartSound:
            if (auto* start = dynamic_cast<CStartSoundTag*>(tag))
                if (event_sound* sound = tree.get_event_sounds().find(start->m_SoundID)) {
                    for (auto& started : f.m_sounds)
                        if (started.first == sound) {
                            started.second = start->m_SoundInfo.get();
                            return;
                        }
                    f.m_sounds.emplace_back(sound, start->m_SoundInfo.get());
                }
            break;
        case SwfTag::SoundStreamHead:
        case SwfTag::SoundStreamHead2:
            streaming_sound::detect(m_owner);
            break;
        case SwfTag::FrameLabel:
            if (auto* label = dynamic_cast<CFrameLabelTag*>(tag))
                f.m_labels.push_back(label->m_Name ? label->m_Name->GetStr() : std::string());
            break;
        case SwfTag::VideoFrame:
            if (auto* videoFrame = dynamic_cast<CVideoFrameTag*>(tag))
                video::add_videoframe(tree, &f, videoFrame);
            break;
        default:
            break;
        }
    }

    timeline& m_owner;
    std::vector<std::unique_ptr<frame>>& m_frames;
    std::deque<placeobject>& m_places;
    CSWFMessageSink* m_sink;
    std::map<std::uint32_t, slot> m_slots;
    std::vector<CTag*> m_others;
};

} // namespace details

void placeobject::decompile()
{
    if (m_state.flags & tags_applied)
        return;
    // Earlier place objects not yet applied go first, oldest first; a loop, since a
    // depth may change in every one of many thousand frames.
    std::vector<placeobject*> pending = {this};
    while (pending.back()->m_earlier && !(pending.back()->m_earlier->m_state.flags & tags_applied))
        pending.push_back(pending.back()->m_earlier);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        (*it)->apply_own();
}

void placeobject::apply_own()
{
    const CPlacementLink* from = nullptr;
    if (m_earlier) {
        m_state = m_earlier->m_state;
        from = m_earlier->last;
        // Its state is copied: this one needs it no more.
        m_earlier = nullptr;
    }
    m_state.flags |= tags_applied;
    std::vector<CTag*> tags;
    for (const CPlacementLink* link = last; link && link != from; link = link->previous)
        tags.push_back(link->tag);
    for (auto it = tags.rbegin(); it != tags.rend(); ++it)
        apply(*it);
}

std::string placeobject::get_name() const { return m_state.name ? m_state.name->GetStr() : std::string(); }

void placeobject::apply(CTag* tag)
{
    if (auto* place = dynamic_cast<CPlaceObjectTag*>(tag)) {
        m_state.matrix = place->m_Matrix.get();
        m_state.cxform = place->m_ColorTransform.get();
        m_state.name = nullptr;
        m_state.ratio = none;
        m_state.clip_depth = none;
        m_state.kind = 0;
        m_state.flags &= static_cast<std::uint8_t>(~(cache_as_bitmap | has_blend_mode | has_filters));
        m_state.place3 = nullptr;
        return;
    }
    auto* place2 = dynamic_cast<CPlaceObject2Tag*>(tag);
    if (!place2)
        return;
    if (const MatrixFields* matrix = place2->GetMatrix())
        m_state.matrix = matrix;
    if (place2->GetColorTransform())
        m_state.cxform = place2->GetColorTransform();
    if (place2->GetName())
        m_state.name = place2->GetName();
    if (place2->m_HasRatio)
        m_state.ratio = place2->m_Ratio;
    if (place2->m_HasClipDepth)
        m_state.clip_depth = place2->m_ClipDepth;
    m_state.kind = 1;
    if (auto* place3 = dynamic_cast<CPlaceObject3Tag*>(tag)) {
        m_state.kind = 2;
        m_state.place3 = place3;
        m_state.flags &= static_cast<std::uint8_t>(~(cache_as_bitmap | has_blend_mode | has_filters));
        if (place3->m_HasCacheAsBitmap)
            m_state.flags |= cache_as_bitmap;
        if (place3->m_HasBlendMode) {
            m_state.flags |= has_blend_mode;
            m_state.blend_mode = place3->m_BlendMode;
        }
        if (place3->m_FilterList)
            m_state.flags |= has_filters;
    }
}

timeline::~timeline() = default;

void timeline::make_frames()
{
    if (!m_frames.empty() || !m_tags || m_tags->GetSize() == 0)
        return;
    m_walk = std::make_unique<CTimelineWalk>();
    details::frame_slice slice(*this, m_frames, m_places);
    m_walk->Walk(*m_tags, slice);
    for (const auto& f : m_frames)
        m_frame_pool.insert(m_frame_pool.size(), f.get());
}

frame::frame(timeline& owner, std::uint32_t number) : resource(owner.get_swf()), m_timeline(owner), m_number(number) {}

frame::~frame() = default;

const frame::placement* frame::get_placement(std::uint32_t depth) const
{
    auto it = std::lower_bound(m_placements.begin(), m_placements.end(), depth,
                               [](const placement& p, std::uint32_t d) { return p.depth < d; });
    return it != m_placements.end() && it->depth == depth ? &*it : nullptr;
}

as::frame_action& frame::force_action()
{
    if (!m_action) {
        if (sprite* owner = m_timeline.cast_to_sprite()) {
            m_action = &owner->force_action().add_frame_action(*this);
        } else {
            as::action_pool& pool = get_swf().get_actions();
            m_action = &pool.add(std::make_unique<as::frame_action>(get_swf(), *this, pool));
        }
    }
    return *m_action;
}

void frame::do_decompile()
{
    for (placement& p : m_placements)
        p.place->decompile();
}

void frame::do_accept_visitor(visitor& v) { v.visit(*this); }

streaming_sound::streaming_sound(timeline& owner) : resource(owner.get_swf()), m_timeline(owner) {}

streaming_sound* streaming_sound::detect(timeline& owner)
{
    // Every head of a timeline reads the same whole list, so one node stands for
    // them all.
    if (owner.m_streaming_sound)
        return owner.m_streaming_sound.get();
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
    set_parameters(nullptr);
    clear_data();
    CTagsItem* tags = m_timeline.get_tags();
    std::uint32_t frames = 0;
    for (int i = 0; tags && i < tags->GetSize(); ++i) {
        CTag* tag = tags->GetTag(i);
        if (!tag)
            continue;
        switch (tag->m_TagCode) {
        case SwfTag::ShowFrame:
            ++frames;
            break;
        case SwfTag::SoundStreamHead:
        case SwfTag::SoundStreamHead2:
            if (auto* head = dynamic_cast<CDefineSoundStreamHeadTag*>(tag)) {
                set_parameters(head->m_SoundParameters.get());
                m_head_frame = frames;
            }
            break;
        case SwfTag::SoundStreamBlock:
            if (auto* block = dynamic_cast<CSoundStreamBlockTag*>(tag); block && block->m_SoundData)
                add_data(block->m_SoundData.get());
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
    const std::int64_t k = key(node);
    std::size_t at = 0;
    while (at < size() && key(get(at)) < k)
        ++at;
    insert(at, node);
}

} // namespace vexa::tree
