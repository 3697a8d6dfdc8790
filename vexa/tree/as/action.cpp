#include "vexa/tree/as/action.h"

#include "vexa/tree/as/visitor.h"
#include "vexa/tree/button.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/timeline.h"
#include "vexa/tree/visitor.h"

#include "as/entry/ASDistiller.h"
#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCoreBase/base/Interface.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/core/ClassCast.h"

namespace vexa::tree::as {

void action::do_accept_visitor(visitor& v) { v.visit(*this); }
void action::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

sprite_action::sprite_action(swf& tree, tree::sprite& owner, action& parent) : action(tree, &parent), m_sprite(owner) {}

sprite_action::~sprite_action() = default;

void sprite_action::set_initclip(CDoInitActionsTag& tag) { m_initclip = std::make_unique<initclip_script>(get_swf(), *this, tag); }

frame_action& sprite_action::add_frame_action(tree::frame& f)
{
    m_frames.push_back(std::make_unique<frame_action>(get_swf(), f, *this));
    return *m_frames.back();
}

void sprite_action::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

frame_action::frame_action(swf& tree, tree::frame& owner, action& parent) : action(tree, &parent), m_frame(owner) {}

frame_action::~frame_action() = default;

void frame_action::add_record(CDoActionTag& tag)
{
    const auto number = static_cast<std::uint32_t>(m_scripts.size());
    m_scripts.push_back(std::make_unique<frame_script>(get_swf(), *this, tag, number));
}

void frame_action::add_clipevent(std::unique_ptr<clipevent_action> clipevent, std::uint32_t depth)
{
    clipevent->set_parent(this);
    clipevent->m_depth = depth;
    m_clipevents.push_back(std::move(clipevent));
}

void frame_action::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

button_action::button_action(swf& tree, tree::button& owner, action& parent) : action(tree, &parent), m_button(owner)
{
    CTag* tag = owner.get_tag();
    if (auto* b = dyn_cast<CDefineButtonTag>(tag)) {
        if (b->m_Actions)
            m_scripts.push_back(std::make_unique<button_script>(tree, *this, *b->m_Actions));
    } else if (auto* b2 = dyn_cast<CDefineButton2Tag>(tag)) {
        for (int i = 0; b2->m_Actions && i < b2->m_Actions->GetSize(); ++i)
            if (auto* condition = dyn_cast<CButtonCondActionItem>(b2->m_Actions->GetItem(i)))
                m_scripts.push_back(std::make_unique<button_script>(tree, *this, *condition));
    }
}

button_action::~button_action() = default;

bool button_action::has_scripts(const CTag& tag)
{
    if (auto* b = dyn_cast<const CDefineButtonTag>(&tag))
        return b->m_Actions && b->m_Actions->GetSize() > 0;
    if (auto* b2 = dyn_cast<const CDefineButton2Tag>(&tag))
        return b2->m_Actions && b2->m_Actions->GetSize() > 0;
    return false;
}

void button_action::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

clipevent_action::clipevent_action(swf& tree, CClipActionsItem& clip_actions) : action(tree)
{
    CClipActionsRecordsItem* records = clip_actions.m_ClipActionsRecords.get();
    for (int i = 0; records && i < records->GetSize(); ++i)
        if (auto* record = dyn_cast<CClipActionsRecordItem>(records->GetItem(i)))
            m_scripts.push_back(std::make_unique<clipevent_script>(tree, *this, *record));
}

clipevent_action::~clipevent_action() = default;

void clipevent_action::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

action_pool::~action_pool() = default;

template <class T, class Key>
T& action_pool::insert_sorted(std::unique_ptr<T> node, std::size_t first, std::size_t& count, Key key)
{
    std::size_t position = first;
    while (position < first + count && key(*static_cast<T*>(get(position))) < key(*node))
        ++position;
    T& added = *node;
    insert(position, node.get());
    m_owned.push_back(std::move(node));
    ++count;
    return added;
}

frame_action& action_pool::add(std::unique_ptr<frame_action> node)
{
    return insert_sorted(std::move(node), 0, m_frame_count,
                         [](const frame_action& a) { return a.get_frame().get_number(); });
}

sprite_action& action_pool::add(std::unique_ptr<sprite_action> node)
{
    return insert_sorted(std::move(node), m_frame_count, m_sprite_count,
                         [](const sprite_action& a) { return a.get_sprite().get_id(); });
}

button_action& action_pool::add(std::unique_ptr<button_action> node)
{
    return insert_sorted(std::move(node), m_frame_count + m_sprite_count, m_button_count,
                         [](const button_action& a) { return a.get_button().get_id(); });
}

bool action_pool::count_clipevent_scripts(std::size_t count)
{
    if (m_clipevents_capped || count > max_clipevent_scripts - m_clipevent_scripts) {
        m_clipevents_capped = true;
        return false;
    }
    m_clipevent_scripts += count;
    return true;
}

void action_pool::accept_pooled(action_visitor& v)
{
    for (resource* pooled : *this)
        static_cast<action*>(pooled)->accept_visitor(v);
}

void action_pool::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

script::script(swf& tree, action& parent, CActionsItem* actions, std::string event)
    : action(tree, &parent), m_actions(actions), m_event(std::move(event))
{
}

const std::wstring& script::get_script()
{
    if (!m_cached) {
        m_text = vexa::details::utf8_to_wide(do_get_script());
        m_cached = true;
    }
    return m_text;
}

AS::Distiller script::get_distiller() const
{
    // Decompiler reports reach nobody: a script that fails shows the error comment.
    static CNullInterface quiet;
    AS::Distiller distiller;
    distiller.m_Interface = &quiet;
    distiller.m_SwfVersion = get_swf().get_version();
    return distiller;
}

void script::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

frame_script::frame_script(swf& tree, frame_action& parent, CDoActionTag& tag, std::uint32_t number)
    : script(tree, parent, tag.m_Actions.get(), std::to_string(number)), m_tag(tag), m_number(number)
{
}

std::string frame_script::do_get_script() const { return get_distiller().DistillDoAction(&m_tag); }

void frame_script::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

button_script::button_script(swf& tree, button_action& parent, CButtonCondActionItem& condition)
    : script(tree, parent, condition.m_Actions.get(), AS::GetButtonCondition(&condition)), m_condition(&condition)
{
}

button_script::button_script(swf& tree, button_action& parent, CActionsItem& actions)
    : script(tree, parent, &actions, "press")
{
}

std::string button_script::do_get_script() const
{
    const AS::Distiller distiller = get_distiller();
    return m_condition ? distiller.DistillButtonRecord(m_condition) : distiller.DistillButtonAction(get_actions());
}

void button_script::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

clipevent_script::clipevent_script(swf& tree, clipevent_action& parent, CClipActionsRecordItem& record)
    : script(tree, parent, record.m_Actions.get(), AS::GetClipEventCondition(&record)), m_record(record)
{
}

std::string clipevent_script::do_get_script() const { return get_distiller().DistillClipEventRecord(&m_record); }

void clipevent_script::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

initclip_script::initclip_script(swf& tree, sprite_action& parent, CDoInitActionsTag& tag)
    : script(tree, parent, tag.m_Actions.get(), "initclip"), m_tag(tag)
{
}

std::string initclip_script::do_get_script() const { return get_distiller().DistillDoInitActions(&m_tag, 0); }

void initclip_script::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

} // namespace vexa::tree::as
