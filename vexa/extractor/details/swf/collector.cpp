#include "vexa/extractor/details/swf/collector.h"

#include "vexa/extractor/details/swf/store.h"
#include "vexa/tree/as/action.h"
#include "vexa/tree/button.h"
#include "vexa/tree/font.h"
#include "vexa/tree/image.h"
#include "vexa/tree/reach.h"
#include "vexa/tree/sound.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/text.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Limits.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/movie/SWF.h"

#include <algorithm>
#include <cstdio>

namespace vexa::extractor::details::swf {

void collector::operator()(tree::resource& node)
{
    if (!m_failure.empty() || !m_written.insert(&node).second)
        return;
    m_journal.push_back(&node);
    node.accept_visitor(*this);
}

void collector::store(CTag& tag)
{
    if (!m_failure.empty())
        return;
    if (!m_sink) {
        if (m_measuring)
            m_measured += size_of(tag);
        return;
    }
    if (!m_sink->store(tag))
        m_failure = "a definition it needs cannot be written";
}

void collector::visit(tree::identified& node)
{
    store(*node.get_tag());
    m_defined.insert(node.get_id());
    // The names it is exported under go with it, and count with it against the bounds.
    if (m_measuring && !m_sink)
        for (const auto& name : m_tree.get_export_names(node.get_id()))
            if (name.frame <= m_limit)
                m_measured += m_tree.get_name(name).size() + 3;
}

void collector::visit(tree::font& node)
{
    visit(static_cast<tree::identified&>(node));
    for (CTag* added : node.get_added_tags())
        store(*added);
}

void collector::visit(tree::text& node)
{
    for (tree::font* f : node.get_fonts())
        (*this)(*f);
    visit(static_cast<tree::identified&>(node));
}

void collector::visit(tree::image_user& node)
{
    for (tree::image* i : node.get_images())
        (*this)(*i);
    visit(static_cast<tree::identified&>(node));
}

namespace {

// Counts one level of sprites and buttons inside each other while it lives.
class nesting_level {
public:
    explicit nesting_level(int& depth) : m_depth(++depth) {}
    ~nesting_level() { --m_depth; }
    bool too_deep() const { return m_depth > Limits::kMaxNesting; }

private:
    int& m_depth;
};

} // namespace

void collector::too_deep()
{
    m_failure = "its sprites and buttons nest more than " + std::to_string(Limits::kMaxNesting) + " levels deep";
}

void collector::visit(tree::sprite& node)
{
    const nesting_level level(m_nesting);
    if (level.too_deep())
        return too_deep();
    // What the sprite's own tags place, start or show, whenever the movie defines it:
    // its frames know only the characters defined before the sprite, but its tag is
    // written whole.
    if (const CTagsItem* tags = node.get_tags())
        for (int i = 0; i < tags->GetSize(); ++i)
            if (const TagInfo* info = FindTagInfo(tags->GetTag(i)->m_TagCode);
                info && info->character == CharacterRole::Uses)
                collect_placed(*tags->GetTag(i));
    visit(static_cast<tree::identified&>(node));
    m_sprites.push_back(&node);
}

void collector::visit(tree::button& node)
{
    const nesting_level level(m_nesting);
    if (level.too_deep())
        return too_deep();
    // Every character of the button's records, also those the movie defines after
    // the button.
    CButtonRecordsItem* records = nullptr;
    if (auto* button = dyn_cast<CDefineButtonTag>(node.get_tag()))
        records = button->m_Characters.get();
    else if (auto* button2 = dyn_cast<CDefineButton2Tag>(node.get_tag()))
        records = button2->m_Characters.get();
    for (int i = 0; records && i < records->GetSize(); ++i)
        if (auto* record = dyn_cast<CButtonRecord>(records->GetItem(i)))
            collect_placed(record->m_CharacterID);
    // Its colour transform and sounds go with the button, so that it still shows and
    // plays them.
    for (CTag* added : node.get_added_tags())
        if (auto* sounds = dyn_cast<CDefineButtonSoundTag>(added))
            for (std::uint16_t id : {sounds->m_ButtonSoundChar0, sounds->m_ButtonSoundChar1,
                                     sounds->m_ButtonSoundChar2, sounds->m_ButtonSoundChar3})
                if (id != 0)
                    collect_placed(id);
    visit(static_cast<tree::identified&>(node));
    for (CTag* added : node.get_added_tags())
        store(*added);
    if (node.get_action())
        m_buttons.push_back(&node);
}

void collector::collect_placed(CTag& tag)
{
    if (const std::uint32_t id = tag.GetCharacterId(); id != CTag::kNoCharacter)
        collect_placed(id);
}

void collector::collect_placed(std::uint32_t id)
{
    if (tree::placeable* placed = m_tree.get_placeables().find(id))
        (*this)(*placed);
}

void collector::visit(tree::frame& node)
{
    m_frame = &node;
    // The character each depth shows: the frame's movie places each depth once, as
    // the frame shows it.
    for (const auto& placement : node.get_placements())
        (*this)(*placement.get_placed());
    for (const auto& [sound, info] : node.get_started_sounds())
        (*this)(*sound);
}

tree::identified* collector::exported(std::uint32_t id) const
{
    if (tree::placeable* placed = m_tree.get_placeables().find(id))
        return placed;
    if (tree::image* bitmap = m_tree.get_images().find(id))
        return bitmap;
    return m_tree.get_fonts().find(id);
}

std::uint64_t collector::size_of(CTag& tag)
{
    auto& sizes = m_tree.get_carried().sizes;
    const auto [at, added] = sizes.try_emplace(&tag, 0);
    if (added)
        at->second = tag_size(tag);
    return at->second;
}

void collector::write(tree::resource& node)
{
    // What the movie carries is settled first, each class and symbol measured as it
    // would be written; the movie is written afterwards, what it carries in the
    // movie's order.
    (*this)(node);
    settle();
    if (!m_failure.empty())
        return;
    m_written.clear();
    m_journal.clear();
    m_defined.clear();
    m_sprites.clear();
    m_buttons.clear();
    m_sink = &m_out;
    (*this)(node);
    if (m_runs)
        write_carried();
}

void collector::settle()
{
    // Only frames, sprites and buttons run scripts.
    if (!m_frame && m_sprites.empty() && m_buttons.empty())
        return;
    // A frame's scripts find the classes and names of the main frames up to its own;
    // a sprite's frames, at least those up to the frame that defines the sprite. A main
    // frame's own init-clip scripts run in it, scripts or not.
    const tree::sprite* owner = m_frame ? m_frame->get_timeline().cast_to_sprite() : nullptr;
    if (m_frame)
        m_limit = owner ? m_tree.get_main_frame(*owner) : m_frame->get_number();
    tree::reach& reach = m_tree.get_reach();
    const auto run = [this](const tree::reach::reached& scripts) {
        m_runs = m_runs || scripts.runs;
        queue(scripts.found);
    };
    if (m_frame) {
        if (const tree::as::frame_action* action = m_frame->get_action())
            for (const auto& script : action->get_scripts())
                run(reach.of_actions(script->get_actions()));
        for (const auto& placement : m_frame->get_placements())
            if (const CPlaceObject2Tag* events = placement.get_placeobject()->get_clip_actions())
                run(reach.of_clip_actions(*events));
        const auto& initclips = m_tree.get_initclips();
        const auto first = std::partition_point(initclips.begin(), initclips.end(),
                                                [this](const tree::swf::initclip_tag& t) { return t.frame < m_limit; });
        tree::reach::targets own;
        for (auto it = first; !owner && it != initclips.end() && it->frame == m_limit; ++it)
            own.push_back({target::initclip, static_cast<std::uint32_t>(it - initclips.begin()), it->frame});
        queue(own);
    }
    // What is written for the node, and then for what the scripts reach, runs its own
    // scripts and the init-clip script of each sprite, and a class registered for a
    // sprite by its exported name runs for it.
    std::size_t sprites = 0;
    std::size_t buttons = 0;
    while (m_failure.empty()) {
        for (; sprites < m_sprites.size(); ++sprites) {
            const tree::sprite& s = *m_sprites[sprites];
            const tree::reach::reached& scripts = reach.of_sprite(s);
            run(scripts);
            queue(scripts.registering);
            if (const auto initclip = reach.initclip_of(s))
                queue(tree::reach::targets{{target::initclip, *initclip, m_tree.get_initclips()[*initclip].frame}});
        }
        for (; buttons < m_buttons.size(); ++buttons)
            run(reach.of_button(*m_buttons[buttons]));
        if (m_queue.empty())
            break;
        std::vector<target> batch;
        batch.swap(m_queue);
        std::sort(batch.begin(), batch.end(), [](const target& a, const target& b) {
            return a.kind != b.kind ? a.kind < b.kind : a.index < b.index;
        });
        for (const target& t : batch)
            carry(t);
    }
}

void collector::consider(const target& t)
{
    if (t.frame <= m_limit && m_reached.insert(std::uint64_t{t.kind} << 32 | t.index).second)
        m_queue.push_back(t);
}

void collector::queue(const tree::reach::targets& found)
{
    for (const target& t : found)
        consider(t);
}

void collector::queue(const tree::reach::spans& found)
{
    const tree::reach& reach = m_tree.get_reach();
    for (const tree::reach::span& s : found) {
        // The names of the span not looked at yet lie between the runs it meets, which
        // join it into one.
        auto& runs = m_looked[s.in];
        auto at = runs.upper_bound(s.first);
        if (at != runs.begin() && std::prev(at)->second >= s.first)
            --at;
        std::uint32_t first = s.first;
        std::uint32_t last = s.last;
        std::uint32_t next = s.first;
        for (; at != runs.end() && at->first <= s.last; at = runs.erase(at)) {
            for (; next < at->first; ++next)
                consider(reach.target_at(s.in, next));
            next = std::max(next, at->second);
            first = std::min(first, at->first);
            last = std::max(last, at->second);
        }
        for (; next < s.last; ++next)
            consider(reach.target_at(s.in, next));
        runs.emplace(first, last);
    }
}

void collector::carry(const target& t)
{
    tree::swf::carried& job = m_tree.get_carried();
    const std::uint64_t room[] = {max_carried_bytes - m_carried, tree::swf::max_carried_bytes - job.bytes};
    const bool initclip = t.kind == target::initclip;
    const tree::swf::initclip_tag* clip = initclip ? &m_tree.get_initclips()[t.index] : nullptr;
    tree::identified* node = initclip ? clip->initialised : exported(m_tree.get_exported_characters()[t.index].id);
    if (!node)
        return;
    // What it needs at least, its own tags, already tells most that do not fit, which
    // then need no walk through all they use.
    std::uint64_t least = m_written.count(node) ? 0 : size_of(*node->get_tag());
    if (clip)
        least += size_of(*clip->tag);
    const auto leave_out = [&](int bound) {
        if (job.named < tree::swf::max_named_left_out) {
            ++job.named;
            m_left_out[bound].push_back(t);
        } else {
            ++m_unnamed[bound];
        }
    };
    if (least > room[0] || least > room[1])
        return leave_out(least > room[0] ? 0 : 1);
    const std::size_t journal = m_journal.size();
    const std::size_t sprites = m_sprites.size();
    const std::size_t buttons = m_buttons.size();
    m_measuring = true;
    m_measured = clip ? size_of(*clip->tag) : 0;
    (*this)(*node);
    m_measuring = false;
    if (!m_failure.empty())
        return;
    if (m_measured > room[0] || m_measured > room[1]) {
        for (std::size_t k = journal; k < m_journal.size(); ++k)
            m_written.erase(m_journal[k]);
        m_journal.resize(journal);
        m_sprites.resize(sprites);
        m_buttons.resize(buttons);
        return leave_out(m_measured > room[0] ? 0 : 1);
    }
    m_carried += m_measured;
    job.bytes += m_measured;
    if (!initclip) {
        m_exports.push_back(t.index);
        return;
    }
    // An init clip runs where it is carried, and its class reaches what its strings name.
    m_classes.push_back(t.index);
    m_runs = true;
    queue(m_tree.get_reach().of_initclip(t.index).found);
}

void collector::write_carried()
{
    const auto& initclips = m_tree.get_initclips();
    const auto& exports = m_tree.get_exported_characters();
    std::sort(m_classes.begin(), m_classes.end());
    std::sort(m_exports.begin(), m_exports.end());
    for (const std::uint32_t k : m_classes)
        (*this)(*initclips[k].initialised);
    for (const std::uint32_t k : m_exports)
        (*this)(*exported(exports[k].id));
    // What goes after the definitions, in the movie's order: each init-clip script
    // carried, each name exported of a character defined.
    struct later {
        std::uint32_t order;
        std::uint32_t index;
        CTag* tag;
        bool exported;
        bool operator<(const later& other) const
        {
            return order != other.order ? order < other.order : index < other.index;
        }
    };
    std::vector<later> tags;
    for (const std::uint32_t k : m_classes)
        tags.push_back({initclips[k].order, 0, initclips[k].tag, false});
    for (const std::uint32_t id : m_defined)
        for (const auto& name : m_tree.get_export_names(id))
            if (name.frame <= m_limit)
                tags.push_back({name.order, name.index, name.tag, true});
    std::sort(tags.begin(), tags.end());
    // The names of one ExportAssets go together into a copy of it.
    for (std::size_t i = 0; i < tags.size() && m_failure.empty();) {
        if (!tags[i].exported) {
            store(*tags[i++].tag);
            continue;
        }
        const auto& exports = static_cast<const CExportAssetsTag&>(*tags[i].tag);
        CExportAssetsTag kept(nullptr, 255);
        kept.m_TagCode = SwfTag::ExportAssets;
        for (const std::uint32_t order = tags[i].order; i < tags.size() && tags[i].exported && tags[i].order == order; ++i)
            kept.m_Assets->Append(exports.m_Assets->GetItem(static_cast<int>(tags[i].index))
                                      ->Copy<CSWFItem>(kept.m_Assets.get(), kept.GetItemStyle()));
        store(kept);
    }
}

std::string collector::get_left_out() const
{
    static const char* const bounds[] = {
        "past the %llu bytes one movie carries of what its scripts reach",
        "past the %llu bytes the movies of one extraction carry of what their scripts reach",
    };
    static const std::uint64_t limits[] = {max_carried_bytes, tree::swf::max_carried_bytes};
    std::string out;
    for (int b = 0; b < 2; ++b) {
        if (m_left_out[b].empty() && m_unnamed[b] == 0)
            continue;
        char reason[160];
        std::snprintf(reason, sizeof reason, bounds[b], static_cast<unsigned long long>(limits[b]));
        out += (out.empty() ? "left out, " : "; and ") + std::string(reason) + ": ";
        for (std::size_t k = 0; k < m_left_out[b].size(); ++k)
            out += (k ? ", " : "") + m_tree.get_reach().describe(m_left_out[b][k]);
        if (m_unnamed[b] > 0)
            out += (m_left_out[b].empty() ? "" : ", and ") + std::to_string(m_unnamed[b]) + " more, past the " +
                   std::to_string(tree::swf::max_named_left_out) + " the warnings of one extraction name";
    }
    return out;
}

} // namespace vexa::extractor::details::swf
