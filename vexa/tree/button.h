#pragma once

#include "vexa/tree/resource.h"

#include <cstdint>
#include <utility>
#include <vector>

class CDefineButtonSoundTag;

namespace vexa::tree {

class event_sound;
namespace as {
class button_action;
}

// DefineButton and DefineButton2.
class button : public placeable_user {
public:
    enum state : std::uint8_t { UP = 1, OVER = 2, DOWN = 4, HIT = 8 };
    enum flag_bits : std::uint8_t { track_as_menu = 1 };

    button(swf& tree, CTag* tag);
    static std::uint32_t id_of(const CTag& tag);

    // Merges a DefineButtonSound into the button of its id; nothing when the movie
    // has defined no button of that id yet.
    static void add_sound(swf& tree, CDefineButtonSoundTag* tag);

    // What each record places and in which states, in record order.
    const std::vector<std::pair<placeable*, std::uint8_t>>& get_records() const { return m_records; }
    // The sounds the button plays and the states that play them, in order of first use.
    const std::vector<std::pair<event_sound*, std::uint8_t>>& get_sounds() const { return m_sounds; }
    // Keeps a DefineButtonCxform with the button of its id; nothing when the movie has
    // defined no button of that id yet.
    static void add_cxform(swf& tree, CTag* tag);
    // The DefineButtonCxform and DefineButtonSound tags that add to the button, in the
    // movie's order.
    const std::vector<CTag*>& get_added_tags() const { return m_added_tags; }
    std::uint8_t get_flags();
    // The button's scripts, or null when it has none; the script tree owns them.
    as::button_action* get_action() const { return m_action; }

protected:
    void do_decompile() override;
    void do_accept_visitor(visitor& v) override;

private:
    std::vector<std::pair<placeable*, std::uint8_t>> m_records;
    std::vector<std::pair<event_sound*, std::uint8_t>> m_sounds;
    std::vector<CTag*> m_added_tags;
    std::uint8_t m_flags = 0;
    as::button_action* m_action = nullptr;
};

} // namespace vexa::tree
