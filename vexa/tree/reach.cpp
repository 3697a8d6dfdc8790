/*
 * Finds which init-clip scripts and exported symbols a script may reach through the strings it
 * holds. The constructor fills four sorted name tables, each entry pointing at a target: leaves,
 * paths and registered symbols read from each DoInitAction tag, and the export names of exported
 * characters. read gathers a script's strings into m_held, and find_held then matches them against
 * the tables and empties m_held, so the two must run in that order before another script is read.
 * The of_ methods cache their results per sprite, button, placement or init-clip tag in m_kept.
 */
#include "vexa/tree/reach.h"

#include "vexa/tree/as/action.h"
#include "vexa/tree/as/names.h"
#include "vexa/tree/as/visitor.h"
#include "vexa/tree/button.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/swf.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/Sprites.h"
#include "LowCoreBase/base/Str.h"

#include <algorithm>
#include <functional>

namespace vexa::tree {

// Names fold to lower case in movies of version 6 or older.
reach::reach(swf& tree) : m_tree(tree), m_fold(tree.get_version() <= 6)
{
    const auto& initclips = tree.get_initclips();
    m_class_names.resize(initclips.size());
    for (std::uint32_t k = 0; k < initclips.size(); ++k) {
        m_initclip_of.emplace(initclips[k].initialised, k);
        const auto* init = dyn_cast<const CDoInitActionsTag>(initclips[k].tag);
        // A tag that is not a DoInitAction keeps an empty class name and adds no entries.
        if (!init)
            continue;
        const as::defined_names names = as::read_defined_names(CActionsView(init->m_Actions.get()));
        const target to{target::initclip, k, initclips[k].frame};
        for (const std::string& leaf : names.leaves)
            add(leaves, leaf, to);
        for (const std::string& path : names.paths)
            add(paths, path, to);
        for (const std::string& symbol : names.registered)
            add(registrations, symbol, to);
        m_class_names[k] = names.class_name;
    }
    const auto& exported = tree.get_exported_characters();
    for (std::uint32_t k = 0; k < exported.size(); ++k)
        for (const swf::export_name& name : tree.get_export_names(exported[k].id))
            add(exports, tree.get_name(name), {target::exported, k, name.frame});
    // Sorting each table by key lets find binary-search it; the stable sort keeps entries of one
    // key in the order they were added.
    for (auto& names : m_tables)
        std::stable_sort(names.begin(), names.end(), [](const entry& a, const entry& b) { return a.key < b.key; });
}

reach::~reach() = default;

std::string reach::key_of(table in, const std::string& name) const
{
    // Export names fold in every version, the other tables only when m_fold is set, so "MyClip"
    // becomes "myclip".
    if (in != exports && !m_fold)
        return name;
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

void reach::add(table in, const std::string& name, const target& to)
{
    // Empty names are never entered.
    if (!name.empty())
        m_tables[in].push_back({key_of(in, name), to});
}

void reach::find(table in, const std::string& text, bool start, spans& out) const
{
    const std::vector<entry>& names = m_tables[in];
    const std::string key = key_of(in, text);
    const auto first = std::lower_bound(names.begin(), names.end(), key,
                                        [](const entry& e, const std::string& k) { return e.key < k; });
    // The matching keys at or after the lower bound, exact or by prefix, sit together in sorted
    // order, so their span ends at the first key that does not match. With keys a, ab, abc, b and
    // the text "ab", a prefix search gives the span 1 to 3 and an exact one 1 to 2.
    const auto last = std::partition_point(first, names.end(), [&key, start](const entry& e) {
        return start ? e.key.compare(0, key.size(), key) == 0 : e.key == key;
    });
    if (first != last)
        out.push_back(
            {in, static_cast<std::uint32_t>(first - names.begin()), static_cast<std::uint32_t>(last - names.begin())});
}

void reach::read(const CActionsView& actions, reached& into) const
{
    if (!actions)
        return;
    into.runs = true;
    // With every table empty no string could match, so only runs is recorded.
    if (std::all_of(std::begin(m_tables), std::end(m_tables), [](const auto& names) { return names.empty(); }))
        return;
    as::read_strings(actions, m_held, m_tree.get_version());
}

namespace {

// Whether a script of the movie may define a function or method named gotoAndStop or
// gotoAndPlay, which a frame handed to it may then reach as a name.
class goto_definitions : public as::recursive_visitor {
public:
    explicit goto_definitions(int version) : m_version(version) {}

    bool found = false;

    using recursive_visitor::visit;
    void visit(as::script& n) override
    {
        // Once one script defines goto, the rest are skipped.
        if (found)
            return;
        as::held_strings held;
        as::read_strings(n.get_actions(), held, m_version);
        found = held.defines_goto;
    }
    void visit(as::action_pool& n) override { n.accept_pooled(*this); }

private:
    int m_version;
};

} // namespace

bool reach::defines_goto() const
{
    // Computed once by visiting all the movie's scripts, then cached.
    if (!m_defines_goto) {
        goto_definitions scripts(m_tree.get_version());
        m_tree.get_actions().accept_visitor(scripts);
        m_defines_goto = scripts.found;
    }
    return *m_defines_goto;
}

void reach::find_held(reached& into) const
{
    // The frame starts join the searched starts only when some script defines gotoAndStop or
    // gotoAndPlay; otherwise they are dropped. The goto flag is also reset for the next script.
    if (!m_held.frame_starts.empty() && defines_goto())
        m_held.starts.insert(m_held.starts.end(), m_held.frame_starts.begin(), m_held.frame_starts.end());
    m_held.frame_starts.clear();
    m_held.defines_goto = false;
    // A name held many times, by one list or many, reaches its targets once.
    for (auto* strings : {&m_held.strings, &m_held.starts}) {
        std::sort(strings->begin(), strings->end());
        strings->erase(std::unique(strings->begin(), strings->end()), strings->end());
    }
    // Held strings must match a whole key, while the starts below match any key they begin.
    for (const std::string& text : m_held.strings)
        if (!text.empty())
            for (const table in : {exports, leaves, paths})
                find(in, text, false, into.found);
    // A made name finds a dotted path only where its start holds a dot, since the
    // first parts of paths ("com") begin the paths of many classes.
    for (const std::string& text : m_held.starts)
        if (!text.empty())
            for (const table in : {exports, leaves, paths})
                if (in != paths || text.find('.') != std::string::npos)
                    find(in, text, true, into.found);
    // Emptying m_held here leaves it ready for the next read.
    m_held.strings.clear();
    m_held.starts.clear();
    // Spans found twice, from different strings, are kept once.
    std::sort(into.found.begin(), into.found.end());
    into.found.erase(std::unique(into.found.begin(), into.found.end()), into.found.end());
}

reach::reached reach::of_actions(const CActionsView& actions) const
{
    reached out;
    read(actions, out);
    find_held(out);
    return out;
}

namespace {

void read_clip_events(const CPlaceObject2Tag& place, const std::function<void(const CActionsItem*)>& take)
{
    const CClipActionsItem* events = place.GetClipActions();
    const CClipActionsRecordsItem* records = events ? events->m_ClipActionsRecords.get() : nullptr;
    // Records that are not a CClipActionsRecordItem are skipped. A record's actions may be null,
    // and take must allow for that.
    for (int k = 0; records && k < records->GetSize(); ++k)
        if (const auto* record = dyn_cast<const CClipActionsRecordItem>(records->GetItem(k)))
            take(record->m_Actions.get());
}

} // namespace

const reach::reached& reach::of_sprite(const sprite& node)
{
    // A sprite already in m_kept returns its earlier result without reading again.
    const auto [at, added] = m_kept.try_emplace(&node);
    reached& out = at->second;
    if (!added)
        return out;
    const auto take = [this, &out](const CActionsItem* actions) {
        if (actions)
            read(CActionsView(actions), out);
    };
    // Scripts come from the DoAction tags and from the clip events of PlaceObject2 tags inside the
    // sprite's definition, all read before one find_held.
    if (const auto* define = dyn_cast<const CDefineSpriteTag>(node.get_tag()); define && define->m_Tags)
        for (int i = 0; i < define->m_Tags->GetSize(); ++i) {
            const CTag* tag = define->m_Tags->GetTag(i);
            if (const auto* script = dyn_cast<const CDoActionTag>(tag))
                read(script->ViewActions(), out);
            else if (const auto* place = dyn_cast<const CPlaceObject2Tag>(tag))
                read_clip_events(*place, take);
        }
    find_held(out);
    // A class is registered for a symbol by the symbol's exported name.
    for (const swf::export_name& name : m_tree.get_export_names(node.get_id()))
        find(registrations, m_tree.get_name(name), false, out.registering);
    // The sprite's several export names may find one registration more than once.
    std::sort(out.registering.begin(), out.registering.end());
    out.registering.erase(std::unique(out.registering.begin(), out.registering.end()), out.registering.end());
    return out;
}

const reach::reached& reach::of_button(const button& node)
{
    const auto [at, added] = m_kept.try_emplace(&node);
    reached& out = at->second;
    if (!added)
        return out;
    // A DefineButton has one action list; a DefineButton2 has one per condition, each read into
    // the same result.
    if (const auto* b = dyn_cast<const CDefineButtonTag>(node.get_tag())) {
        if (b->m_Actions)
            read(CActionsView(b->m_Actions.get()), out);
    } else if (const auto* b2 = dyn_cast<const CDefineButton2Tag>(node.get_tag())) {
        for (int i = 0; b2->m_Actions && i < b2->m_Actions->GetSize(); ++i)
            if (const auto* condition = dyn_cast<const CButtonCondActionItem>(b2->m_Actions->GetItem(i));
                condition && condition->m_Actions)
                read(CActionsView(condition->m_Actions.get()), out);
    }
    find_held(out);
    return out;
}

const reach::reached& reach::of_clip_actions(const CPlaceObject2Tag& place)
{
    const auto [at, added] = m_kept.try_emplace(&place);
    reached& out = at->second;
    if (added) {
        read_clip_events(place, [this, &out](const CActionsItem* actions) {
            if (actions)
                read(CActionsView(actions), out);
        });
        find_held(out);
    }
    return out;
}

const reach::reached& reach::of_initclip(std::uint32_t index)
{
    // at throws std::out_of_range for an index past the init-clip list.
    const CTag* tag = m_tree.get_initclips().at(index).tag;
    const auto [at, added] = m_kept.try_emplace(tag);
    reached& out = at->second;
    if (added) {
        if (const auto* init = dyn_cast<const CDoInitActionsTag>(tag); init && init->m_Actions)
            read(CActionsView(init->m_Actions.get()), out);
        find_held(out);
    }
    return out;
}

std::optional<std::uint32_t> reach::initclip_of(const sprite& node) const
{
    const auto found = m_initclip_of.find(&node);
    if (found == m_initclip_of.end())
        return std::nullopt;
    return found->second;
}

std::string reach::describe(const target& t) const
{
    std::uint32_t id = 0;
    std::string name;
    if (t.kind == target::initclip) {
        const sprite& owner = *m_tree.get_initclips().at(t.index).initialised;
        id = owner.get_id();
        // An init-clip with a class name is described by that name, as in class Foo (character
        // 12); others fall back to the character's first export name.
        if (!m_class_names[t.index].empty())
            return "class " + Str::DecodeMovieText(m_class_names[t.index], m_tree.get_version()) + " (character " +
                   std::to_string(id) + ")";
    } else {
        id = m_tree.get_exported_characters().at(t.index).id;
    }
    const auto& names = m_tree.get_export_names(id);
    // A character with no export name is described as an init-clip script.
    if (names.empty())
        return "the init-clip script of character " + std::to_string(id);
    return "\"" + Str::DecodeMovieText(m_tree.get_name(names.front()), m_tree.get_version()) + "\" (character " +
           std::to_string(id) + ")";
}

} // namespace vexa::tree
