#pragma once

#include "vexa/tree/pool.h"
#include "vexa/tree/resource.h"

#include "LowCore/actions/ActionTags.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CButtonCondActionItem;
class CClipActionsItem;
class CClipActionsRecordItem;
class CDoInitActionsTag;
class CInterface;

namespace AS {
struct Distiller;
}

namespace vexa::tree {
class button;
class frame;
class sprite;
} // namespace vexa::tree

// The script tree: every action list of the movie under one root, the action pool,
// grouped by the frame, sprite, button or placed instance it belongs to. Nodes are
// resources of the tree and also accept an action visitor of their own.
namespace vexa::tree::as {

class action_visitor;
class frame_action;
class clipevent_action;
class frame_script;
class button_script;
class clipevent_script;
class initclip_script;

// Base of the script nodes.
class action : public resource {
public:
    // `parent` is null for the action pool and for a node not yet adopted.
    explicit action(swf& tree, action* parent = nullptr) : resource(tree), m_parent(parent) {}

    action* get_parent() const { return m_parent; }
    using resource::accept_visitor;
    void accept_visitor(action_visitor& v) { do_accept_action_visitor(v); }

protected:
    void do_decompile() override {}
    void do_accept_visitor(visitor& v) override;
    virtual void do_accept_action_visitor(action_visitor& v);
    void set_parent(action* parent) { m_parent = parent; }

private:
    friend class frame_action;
    action* m_parent;
};

// The scripts of one sprite: its init-clip script, then one frame action per frame
// with scripts.
class sprite_action : public action {
public:
    sprite_action(swf& tree, tree::sprite& owner, action& parent);
    ~sprite_action() override;

    tree::sprite& get_sprite() const { return m_sprite; }
    // Null when the sprite has no DoInitAction.
    initclip_script* get_initclip() const { return m_initclip.get(); }
    const std::vector<std::unique_ptr<frame_action>>& get_frame_actions() const { return m_frames; }

    // A later DoInitAction for the same sprite replaces the earlier one.
    void set_initclip(CDoInitActionsTag& tag);
    frame_action& add_frame_action(tree::frame& f);

protected:
    void do_accept_action_visitor(action_visitor& v) override;

private:
    tree::sprite& m_sprite;
    std::vector<std::unique_ptr<frame_action>> m_frames;
    std::unique_ptr<initclip_script> m_initclip;
};

// The scripts of one frame: its DoAction tags in tag order, then the clip events of
// the instances it shows.
class frame_action : public action {
public:
    frame_action(swf& tree, tree::frame& owner, action& parent);
    ~frame_action() override;

    tree::frame& get_frame() const { return m_frame; }
    const std::vector<std::unique_ptr<frame_script>>& get_scripts() const { return m_scripts; }
    const std::vector<std::unique_ptr<clipevent_action>>& get_clipevents() const { return m_clipevents; }

    // A frame script numbered by the scripts already there.
    void add_record(CDoActionTag& tag);
    void add_clipevent(std::unique_ptr<clipevent_action> clipevent, std::uint32_t depth);

protected:
    void do_accept_action_visitor(action_visitor& v) override;

private:
    tree::frame& m_frame;
    std::vector<std::unique_ptr<frame_script>> m_scripts;
    std::vector<std::unique_ptr<clipevent_action>> m_clipevents;
};

// The scripts of one button: one for a DefineButton's action list, or one per
// condition record of a DefineButton2.
class button_action : public action {
public:
    button_action(swf& tree, tree::button& owner, action& parent);
    ~button_action() override;

    // Whether the button's tag holds a script: a DefineButton with actions, or a
    // DefineButton2 with condition records.
    static bool has_scripts(const CTag& tag);

    tree::button& get_button() const { return m_button; }
    const std::vector<std::unique_ptr<button_script>>& get_scripts() const { return m_scripts; }

protected:
    void do_accept_action_visitor(action_visitor& v) override;

private:
    tree::button& m_button;
    std::vector<std::unique_ptr<button_script>> m_scripts;
};

// The clip-event handlers of one placed instance, one script per clip-actions record.
class clipevent_action : public action {
public:
    static constexpr std::uint32_t no_depth = 0xFFFFFFFFu;

    clipevent_action(swf& tree, CClipActionsItem& clip_actions);
    ~clipevent_action() override;

    // The depth of the placement, once a frame action has taken the node.
    std::uint32_t get_depth() const { return m_depth; }
    // Null until a frame action has taken the node.
    frame_action* get_frame_action() const { return static_cast<frame_action*>(get_parent()); }
    const std::vector<std::unique_ptr<clipevent_script>>& get_scripts() const { return m_scripts; }

protected:
    void do_accept_action_visitor(action_visitor& v) override;

private:
    friend class frame_action;
    std::uint32_t m_depth = no_depth;
    std::vector<std::unique_ptr<clipevent_script>> m_scripts;
};

// The root. Its pooled actions stand in three sections: the frame actions of the main
// movie by frame number, then the sprite actions by sprite id, then the button
// actions by button id; within a section, among actions of one number the later
// comes first. It owns every pooled action.
class action_pool : public action, public pool_base {
public:
    // Every frame that shows an instance lists its clip events again; a crafted movie
    // could show thousands of handlers in thousands of frames. Past this many clip-event
    // scripts in all, frames list no more of them.
    static constexpr std::size_t max_clipevent_scripts = std::size_t{1} << 17;

    explicit action_pool(swf& tree) : action(tree) {}
    ~action_pool() override;

    frame_action& add(std::unique_ptr<frame_action> node);
    sprite_action& add(std::unique_ptr<sprite_action> node);
    button_action& add(std::unique_ptr<button_action> node);
    // Lets every pooled action accept `v`, in pool order.
    void accept_pooled(action_visitor& v);
    // Counts `count` more clip-event scripts; false once they pass the cap.
    bool count_clipevent_scripts(std::size_t count);
    bool clipevents_capped() const { return m_clipevents_capped; }

protected:
    void do_accept_action_visitor(action_visitor& v) override;
    void arrange() const override;

private:
    // The actions of one section in the order they were added. Frames come in
    // frame order and ids mostly rise, so a section is sorted only when an action
    // came out of order, once, when the pool is first read.
    template <class T>
    struct section {
        std::vector<std::unique_ptr<T>> added;
        bool in_order = true;

        T& add(std::unique_ptr<T> node);
        void arrange_into(std::vector<resource*>& out) const;
    };

    template <class T>
    T& adopt(section<T>& into, std::unique_ptr<T> node);

    section<frame_action> m_frames;
    section<sprite_action> m_sprites;
    section<button_action> m_buttons;
    std::size_t m_clipevent_scripts = 0;
    bool m_clipevents_capped = false;
    mutable bool m_arranged = true;
};

// One action list that can be decompiled.
class script : public action {
public:
    script(swf& tree, action& parent, CActionsItem* actions);

    // The action list, read afresh for as long as the view lives when its tag keeps
    // it as bytes.
    CActionsView get_actions() const { return do_get_actions(); }
    // What starts the script, as UTF-8: a frame script's number, "initclip", or the
    // events of a button condition or clip-actions record ("press", "load, ...").
    std::string get_event() const { return do_get_event(); }
    // The decompiled ActionScript, made on first use and kept.
    const std::wstring& get_script();
    // What the decompiler said of the script when it wrote the error comment in its
    // place, one line each (the bound that refused it first, when one did), made and
    // kept with the text; empty for a script it decompiled.
    const std::vector<std::string>& get_failure() const;
    // Lets the kept text, and what was said of it, go; the next get_script makes them
    // again.
    void forget_script();
    // The decompiler for this script: default options, reports to `reports`, the
    // movie's version.
    AS::Distiller get_distiller(CInterface& reports) const;

protected:
    // The decompiled text as UTF-8.
    virtual std::string do_get_script(CInterface& reports) const = 0;
    virtual std::string do_get_event() const = 0;
    virtual CActionsView do_get_actions() const { return CActionsView(m_actions); }
    void do_accept_action_visitor(action_visitor& v) override;

private:
    struct made {
        std::wstring text;
        std::vector<std::string> failure;
    };
    // A long movie has a script node for every frame: each keeps what it needs alone.
    CActionsItem* m_actions;
    std::unique_ptr<made> m_made; // null until made
};

// One DoAction tag of a frame.
class frame_script : public script {
public:
    frame_script(swf& tree, frame_action& parent, CDoActionTag& tag, std::uint32_t number);

    CDoActionTag& get_tag() const { return m_tag; }
    std::uint32_t get_number() const { return m_number; }

protected:
    std::string do_get_script(CInterface& reports) const override;
    std::string do_get_event() const override;
    CActionsView do_get_actions() const override;
    void do_accept_action_visitor(action_visitor& v) override;

private:
    CDoActionTag& m_tag;
    std::uint32_t m_number;
};

// The script of a DefineButton (a press handler) or of one DefineButton2 condition.
class button_script : public script {
public:
    button_script(swf& tree, button_action& parent, CButtonCondActionItem& condition);
    button_script(swf& tree, button_action& parent, CActionsItem& actions);

    // Null for a DefineButton's script.
    CButtonCondActionItem* get_condition() const { return m_condition; }

protected:
    std::string do_get_script(CInterface& reports) const override;
    std::string do_get_event() const override;
    void do_accept_action_visitor(action_visitor& v) override;

private:
    CButtonCondActionItem* m_condition = nullptr;
};

// One clip-actions record of a placement.
class clipevent_script : public script {
public:
    clipevent_script(swf& tree, clipevent_action& parent, CClipActionsRecordItem& record);

    CClipActionsRecordItem& get_record() const { return m_record; }

protected:
    std::string do_get_script(CInterface& reports) const override;
    std::string do_get_event() const override;
    void do_accept_action_visitor(action_visitor& v) override;

private:
    CClipActionsRecordItem& m_record;
};

// A sprite's DoInitAction.
class initclip_script : public script {
public:
    initclip_script(swf& tree, sprite_action& parent, CDoInitActionsTag& tag);

    CDoInitActionsTag& get_tag() const { return m_tag; }

protected:
    std::string do_get_script(CInterface& reports) const override;
    std::string do_get_event() const override { return "initclip"; }
    void do_accept_action_visitor(action_visitor& v) override;

private:
    CDoInitActionsTag& m_tag;
};

} // namespace vexa::tree::as
