#include "vexa/tree/button.h"

#include "vexa/tree/as/action.h"
#include "vexa/tree/sound.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/visitor.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/display/Buttons.h"

namespace vexa::tree {

namespace {

// Returns null for any other tag kind, which makes the constructor's record loop run zero times.
CButtonRecordsItem* records_of(CTag* tag)
{
    if (auto* b = dyn_cast<CDefineButtonTag>(tag))
        return b->m_Characters.get();
    if (auto* b2 = dyn_cast<CDefineButton2Tag>(tag))
        return b2->m_Characters.get();
    return nullptr;
}

} // namespace

button::button(swf& tree, CTag* tag) : placeable_user(tree, tag, id_of(*tag))
{
    CButtonRecordsItem* records = records_of(tag);
    for (int i = 0; records && i < records->GetSize(); ++i) {
        auto* record = dyn_cast<CButtonRecord>(records->GetItem(i));
        if (!record)
            continue;
        // Records whose character has not been defined yet are dropped rather than kept as null.
        placeable* node = tree.get_placeables().find(record->m_CharacterID);
        // The button is not in the pool while it is made, so a record naming its own
        // id finds an earlier definition or nothing, never the button itself.
        if (!node)
            continue;
        // For example, a record set for Up and HitTest packs to 1 | 8 = 9.
        const std::uint8_t states = static_cast<std::uint8_t>((record->m_StateUp ? UP : 0) | (record->m_StateOver ? OVER : 0) |
                                                              (record->m_StateDown ? DOWN : 0) |
                                                              (record->m_StateHitTest ? HIT : 0));
        m_records.emplace_back(node, states);
    }
    if (as::button_action::has_scripts(*tag)) {
        as::action_pool& pool = tree.get_actions();
        // The pool owns the new action; m_action only points at it.
        m_action = &pool.add(std::make_unique<as::button_action>(tree, *this, pool));
    }
}

std::uint32_t button::id_of(const CTag& tag)
{
    if (auto* b = dyn_cast<const CDefineButtonTag>(&tag))
        return b->m_CharacterID;
    if (auto* b2 = dyn_cast<const CDefineButton2Tag>(&tag))
        return b2->m_CharacterID;
    // Any other tag kind gets id 0.
    return 0;
}

void button::add_cxform(swf& tree, CTag* tag)
{
    if (button* target = tree.get_buttons().find(tag->GetCharacterId()))
        target->m_added_tags.push_back(tag);
}

void button::add_sound(swf& tree, CDefineButtonSoundTag* tag)
{
    button* target = tree.get_buttons().find(tag->m_ButtonID);
    if (!target)
        return;
    target->m_added_tags.push_back(tag);
    // The four ids line up with states[] by index: up, over, down, hit.
    const std::uint16_t ids[] = {tag->m_ButtonSoundChar0, tag->m_ButtonSoundChar1, tag->m_ButtonSoundChar2,
                                 tag->m_ButtonSoundChar3};
    const std::uint8_t states[] = {UP, OVER, DOWN, HIT};
    for (int i = 0; i < 4; ++i) {
        event_sound* sound = tree.get_event_sounds().find(ids[i]);
        if (!sound)
            continue;
        // The same sound in up and down merges into one entry with 1 | 4 = 5, keeping the position
        // of its first use.
        auto it = std::find_if(target->m_sounds.begin(), target->m_sounds.end(),
                               [sound](const auto& entry) { return entry.first == sound; });
        if (it == target->m_sounds.end())
            target->m_sounds.emplace_back(sound, states[i]);
        else
            it->second |= states[i];
    }
}

void button::do_decompile()
{
    // A DefineButton never sets flags, so m_flags stays 0 for it.
    if (auto* b2 = dyn_cast<const CDefineButton2Tag>(get_tag()))
        m_flags = b2->m_TrackAsMenu ? track_as_menu : 0;
}

std::uint8_t button::get_flags()
{
    decompile();
    return m_flags;
}

void button::do_accept_visitor(visitor& v) { v.visit(*this); }

} // namespace vexa::tree
