#include "vexa/tree/reach.h"

#include "vexa/tree/as/names.h"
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

reach::reach(swf& tree) : m_tree(tree), m_fold(tree.get_version() <= 6)
{
    const auto& initclips = tree.get_initclips();
    m_class_names.resize(initclips.size());
    for (std::uint32_t k = 0; k < initclips.size(); ++k) {
        m_initclip_of.emplace(initclips[k].initialised, k);
        const auto* init = dyn_cast<const CDoInitActionsTag>(initclips[k].tag);
        if (!init)
            continue;
        const as::defined_names names = as::read_defined_names(CActionsView(init->m_Actions.get()));
        const target to{target::initclip, k, initclips[k].frame};
        for (const std::string& leaf : names.leaves)
            add(leaf, to, false);
        for (const std::string& path : names.paths)
            add(path, to, true);
        m_class_names[k] = names.class_name;
    }
    const auto& exported = tree.get_exported_characters();
    for (std::uint32_t k = 0; k < exported.size(); ++k)
        for (const swf::export_name& name : tree.get_export_names(exported[k].id))
            add(tree.get_name(name), {target::exported, k, name.frame}, false);
    std::sort(m_entries.begin(), m_entries.end(), [](const entry& a, const entry& b) { return a.key < b.key; });
}

reach::~reach() = default;

std::string reach::key_of(const std::string& name) const
{
    if (!m_fold)
        return name;
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

void reach::add(const std::string& name, const target& to, bool dotted)
{
    if (!name.empty())
        m_entries.push_back({key_of(name), to, dotted});
}

void reach::find(const as::held_strings& held, targets& out) const
{
    const auto before = [](const entry& e, const std::string& key) { return e.key < key; };
    for (const std::string& text : held.strings) {
        if (text.empty())
            continue;
        const std::string key = key_of(text);
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, before);
        if (!held.joins) {
            for (; it != m_entries.end() && it->key == key; ++it)
                out.push_back(it->to);
            continue;
        }
        const bool dotted = key.find('.') != std::string::npos;
        for (; it != m_entries.end() && it->key.compare(0, key.size(), key) == 0; ++it)
            if (!it->dotted || dotted || it->key == key)
                out.push_back(it->to);
    }
}

void reach::settle(targets& out)
{
    std::sort(out.begin(), out.end(), [](const target& a, const target& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.index != b.index ? a.index < b.index : a.frame < b.frame;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const target& a, const target& b) { return a.kind == b.kind && a.index == b.index; }),
              out.end());
}

void reach::read(const CActionsView& actions, reached& into) const
{
    if (!actions)
        return;
    into.runs = true;
    if (m_entries.empty())
        return;
    // A list that joins strings makes names from its own strings: those go apart.
    as::held_strings held;
    as::read_strings(actions, held);
    auto& to = m_held[held.joins];
    to.insert(to.end(), std::make_move_iterator(held.strings.begin()), std::make_move_iterator(held.strings.end()));
}

void reach::find_held(reached& into) const
{
    // A name held many times, by one list or many, reaches its targets once.
    for (const bool joins : {false, true}) {
        as::held_strings held{std::move(m_held[joins]), joins};
        m_held[joins].clear();
        std::sort(held.strings.begin(), held.strings.end());
        held.strings.erase(std::unique(held.strings.begin(), held.strings.end()), held.strings.end());
        find(held, into.found);
    }
    settle(into.found);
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
    for (int k = 0; records && k < records->GetSize(); ++k)
        if (const auto* record = dyn_cast<const CClipActionsRecordItem>(records->GetItem(k)))
            take(record->m_Actions.get());
}

} // namespace

const reach::reached& reach::of_sprite(const sprite& node)
{
    const auto [at, added] = m_kept.try_emplace(&node);
    reached& out = at->second;
    if (!added)
        return out;
    const auto take = [this, &out](const CActionsItem* actions) {
        if (actions)
            read(CActionsView(actions), out);
    };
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
    as::held_strings names;
    for (const swf::export_name& name : m_tree.get_export_names(node.get_id()))
        names.strings.push_back(m_tree.get_name(name));
    find(names, out.registering);
    std::erase_if(out.registering, [](const target& t) { return t.kind != target::initclip; });
    settle(out.registering);
    return out;
}

const reach::reached& reach::of_button(const button& node)
{
    const auto [at, added] = m_kept.try_emplace(&node);
    reached& out = at->second;
    if (!added)
        return out;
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
        if (!m_class_names[t.index].empty())
            return "class " + Str::DecodeMovieText(m_class_names[t.index], m_tree.get_version()) + " (character " +
                   std::to_string(id) + ")";
    } else {
        id = m_tree.get_exported_characters().at(t.index).id;
    }
    const auto& names = m_tree.get_export_names(id);
    if (names.empty())
        return "the init-clip script of character " + std::to_string(id);
    return "\"" + Str::DecodeMovieText(m_tree.get_name(names.front()), m_tree.get_version()) + "\" (character " +
           std::to_string(id) + ")";
}

} // namespace vexa::tree
