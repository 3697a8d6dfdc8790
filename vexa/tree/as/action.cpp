/*
 * Builds the tree of script holders for a movie: frame, sprite, button and clip event action nodes
 * own the scripts read from the movie's action tags. Each script turns its tag into source text
 * through a distiller on first request and caches that text, with the decoder's complaints, until
 * forget_script drops them. The pool keeps frame, sprite and button actions in three sections and
 * lists each node as soon as it is added. On arrange it rebuilds that list ordered by frame
 * number, then sprite id, then button id. Each node class routes a visitor to the overload for its
 * own type.
 */
#include "vexa/tree/as/action.h"

#include "vexa/tree/as/visitor.h"
#include "vexa/tree/button.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/timeline.h"
#include "vexa/tree/visitor.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/display/Buttons.h"
#include "LowCoreBase/base/Interface.h"
#include "as/entry/ASDistiller.h"
#include "as/entry/ASPipeline.h"

#include <algorithm>

namespace vexa::tree::as {

void action::do_accept_visitor(visitor& v) { v.visit(*this); }
void action::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

sprite_action::sprite_action(swf& tree, tree::sprite& owner, action& parent) : action(tree, &parent), m_sprite(owner) {}

sprite_action::~sprite_action() = default;

// A second call replaces the sprite's earlier init script.
void sprite_action::set_initclip(CDoInitActionsTag& tag) { m_initclip = std::make_unique<initclip_script>(get_swf(), *this, tag); }

frame_action& sprite_action::add_frame_action(tree::frame& f)
{
    // The returned reference stays valid as more frames are added, because the vector holds
    // pointers and the frame_action itself never moves.
    m_frames.push_back(std::make_unique<frame_action>(get_swf(), f, *this));
    return *m_frames.back();
}

void sprite_action::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

frame_action::frame_action(swf& tree, tree::frame& owner, action& parent) : action(tree, &parent), m_frame(owner) {}

frame_action::~frame_action() = default;

void frame_action::add_record(CDoActionTag& tag)
{
    // The number is the record's place among this frame's scripts, counted from 0, and becomes the
    // script's event text: the third DoAction of a frame reports "2".
    const auto number = static_cast<std::uint32_t>(m_scripts.size());
    m_scripts.push_back(std::make_unique<frame_script>(get_swf(), *this, tag, number));
}

void frame_action::add_clipevent(std::unique_ptr<clipevent_action> clipevent, std::uint32_t depth)
{
    // A clip event action is built without a parent, so it takes this frame as its parent here,
    // along with its depth.
    clipevent->set_parent(this);
    clipevent->m_depth = depth;
    m_clipevents.push_back(std::move(clipevent));
}

void frame_action::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

button_action::button_action(swf& tree, tree::button& owner, action& parent) : action(tree, &parent), m_button(owner)
{
    // A DefineButton gives at most one script, with no condition. A DefineButton2 gives one per
    // condition item, skipping items of any other class. Tags of other types leave the action
    // without scripts.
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

// Tells whether a button tag carries any action entries without building scripts; tags of other
// types have none.
bool button_action::has_scripts(const CTag& tag)
{
    if (auto* b = dyn_cast<const CDefineButtonTag>(&tag))
        return b->m_Actions && b->m_Actions->GetSize() > 0;
    if (auto* b2 = dyn_cast<const CDefineButton2Tag>(&tag))
        return b2->m_Actions && b2->m_Actions->GetSize() > 0;
    return false;
}

void button_action::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

// One script per record of the item, and none if the record list is missing; the parent is set
// later by frame_action::add_clipevent.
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

namespace {

// Sort keys for each section: the frame number for frames, the character id for sprites and
// buttons.
std::uint32_t key_of(const frame_action& a) { return a.get_frame().get_number(); }
std::uint32_t key_of(const sprite_action& a) { return a.get_sprite().get_id(); }
std::uint32_t key_of(const button_action& a) { return a.get_button().get_id(); }

} // namespace

template <class T>
T& action_pool::section<T>::add(std::unique_ptr<T> node)
{
    // in_order stays true only while each key is strictly greater than the one before; an equal
    // key clears it too, so equal keys go through the sort below.
    if (!added.empty() && key_of(*added.back()) >= key_of(*node))
        in_order = false;
    added.push_back(std::move(node));
    return *added.back();
}

template <class T>
void action_pool::section<T>::arrange_into(std::vector<resource*>& out) const
{
    const std::size_t first = out.size();
    // Added last, placed first: among equal numbers a later action goes before the
    // earlier ones, and the stable sort keeps that.
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        out.push_back(it->get());
    // With strictly rising keys, reversing the copied span restores the added order, which is what
    // the sort would give.
    if (in_order) {
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
        return;
    }
    // Example: keys added as 3 (a), 1, 3 (b) are copied as b, 1, a and sort to 1, b, a.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                     [](const resource* a, const resource* b) {
                         return key_of(*static_cast<const T*>(a)) < key_of(*static_cast<const T*>(b));
                     });
}

void action_pool::arrange() const
{
    // The list is rebuilt only after adopt has added something since the last arrange.
    if (m_arranged)
        return;
    std::vector<resource*>& all = nodes();
    // Frames come first, then sprites, then buttons, each section sorted on its own key.
    all.clear();
    m_frames.arrange_into(all);
    m_sprites.arrange_into(all);
    m_buttons.arrange_into(all);
    m_arranged = true;
}

template <class T>
T& action_pool::adopt(section<T>& into, std::unique_ptr<T> node)
{
    T& added = into.add(std::move(node));
    // The node is listed at once, in added order; clearing the flag makes the next arrange move it
    // into place.
    nodes().push_back(&added);
    m_arranged = false;
    return added;
}

frame_action& action_pool::add(std::unique_ptr<frame_action> node) { return adopt(m_frames, std::move(node)); }
sprite_action& action_pool::add(std::unique_ptr<sprite_action> node) { return adopt(m_sprites, std::move(node)); }
button_action& action_pool::add(std::unique_ptr<button_action> node) { return adopt(m_buttons, std::move(node)); }

bool action_pool::count_clipevent_scripts(std::size_t count)
{
    // Comparing count with the room left keeps the sum from overflowing. Once a request is
    // refused, every later one is refused too, even a smaller one that would fit.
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

script::script(swf& tree, action& parent, CActionsItem* actions) : action(tree, &parent), m_actions(actions) {}

namespace {

// Keeps what the decompiler says of one script when it writes the error comment.
class heard_warnings : public CNullInterface {
public:
    // Only the format string reaches lines; the variable arguments are never read.
    void SendWarning(const char* format, ...) override { lines.Heard(format); }

    AS::NotDecodedLines lines;
};

} // namespace

const std::wstring& script::get_script()
{
    // Distilled once; later calls return the cached text until forget_script clears it. The
    // warning collector lives only for this call.
    if (!m_made) {
        heard_warnings heard;
        auto made = std::make_unique<script::made>();
        made->text = vexa::details::utf8_to_wide(do_get_script(heard));
        // A script written as the error comment keeps why, which the comment does not tell.
        made->failure = heard.lines.Lines();
        m_made = std::move(made);
    }
    return m_made->text;
}

const std::vector<std::string>& script::get_failure() const
{
    static const std::vector<std::string> none;
    // Before get_script has run, or after forget_script, the shared empty list is returned.
    return m_made ? m_made->failure : none;
}

void script::forget_script()
{
    m_made.reset();
}

// Each call makes a new distiller that reports to the given interface and knows the movie's SWF
// version.
AS::Distiller script::get_distiller(CInterface& reports) const
{
    AS::Distiller distiller;
    distiller.m_Interface = &reports;
    distiller.m_SwfVersion = get_swf().get_version();
    return distiller;
}

void script::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

// No actions pointer is passed on; do_get_actions views the actions through the tag instead.
frame_script::frame_script(swf& tree, frame_action& parent, CDoActionTag& tag, std::uint32_t number)
    : script(tree, parent, nullptr), m_tag(tag), m_number(number)
{
}

std::string frame_script::do_get_event() const { return std::to_string(m_number); }

CActionsView frame_script::do_get_actions() const { return m_tag.ViewActions(); }

std::string frame_script::do_get_script(CInterface& reports) const
{
    return get_distiller(reports).DistillDoAction(&m_tag);
}

void frame_script::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

button_script::button_script(swf& tree, button_action& parent, CButtonCondActionItem& condition)
    : script(tree, parent, condition.m_Actions.get()), m_condition(&condition)
{
}

button_script::button_script(swf& tree, button_action& parent, CActionsItem& actions) : script(tree, parent, &actions) {}

// A script from a plain DefineButton has no condition and reports the event "press".
std::string button_script::do_get_event() const { return m_condition ? AS::GetButtonCondition(m_condition) : "press"; }

std::string button_script::do_get_script(CInterface& reports) const
{
    const AS::Distiller distiller = get_distiller(reports);
    // A condition item is distilled as a whole record; otherwise only the action list is.
    return m_condition ? distiller.DistillButtonRecord(m_condition) : distiller.DistillButtonAction(get_actions().get());
}

void button_script::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

clipevent_script::clipevent_script(swf& tree, clipevent_action& parent, CClipActionsRecordItem& record)
    : script(tree, parent, record.m_Actions.get()), m_record(record)
{
}

std::string clipevent_script::do_get_event() const { return AS::GetClipEventCondition(&m_record); }

std::string clipevent_script::do_get_script(CInterface& reports) const
{
    return get_distiller(reports).DistillClipEventRecord(&m_record);
}

void clipevent_script::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

initclip_script::initclip_script(swf& tree, sprite_action& parent, CDoInitActionsTag& tag)
    : script(tree, parent, tag.m_Actions.get()), m_tag(tag)
{
}

std::string initclip_script::do_get_script(CInterface& reports) const
{
    return get_distiller(reports).DistillDoInitActions(&m_tag, 0);
}

void initclip_script::do_accept_action_visitor(action_visitor& v) { v.visit(*this); }

} // namespace vexa::tree::as
