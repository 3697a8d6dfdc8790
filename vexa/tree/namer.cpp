/*
 * Names nodes for export by visiting them. Each visit sets a kind word and, where one applies, a
 * number; concat_wide joins the two with a space ("Image 12") or leaves the word alone ("Streaming
 * sound"). group_namer gives the folder name of each export group from a fixed table.
 */
#include "vexa/tree/namer.h"

#include "vexa/tree/button.h"
#include "vexa/tree/font.h"
#include "vexa/tree/image.h"
#include "vexa/tree/shape.h"
#include "vexa/tree/sound.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/text.h"
#include "vexa/tree/timeline.h"
#include "vexa/tree/video.h"

#include "LowCoreBase/base/Str.h"

#include <stdexcept>

namespace vexa::tree {

std::wstring namer::get_wide_name(resource& node)
{
    // Both fields are reset first, so a kind without a number does not keep the last node's
    // number.
    m_kind.clear();
    m_number = no_number;
    node.accept_visitor(*this);
    return concat_wide();
}

std::string namer::get_name(resource& node)
{
    // The wide text is discarded; concat rebuilds it from the fields the visit just set.
    get_wide_name(node);
    return concat();
}

std::wstring namer::concat_wide() const
{
    if (m_number == no_number)
        return m_kind;
    return m_kind + L" " + std::to_wstring(m_number);
}

std::string namer::concat() const { return Str::ConvertUnicodeToSystem(concat_wide()); }

void namer::visit(identified& n) { m_number = n.get_id(); }


void namer::visit(image& n) { name_as(n, L"Image"); }

void namer::visit(font& n) { name_as(n, L"Font"); }

void namer::visit(shape& n) { name_as(n, L"Shape"); }

void namer::visit(morph& n) { name_as(n, L"Morph"); }

void namer::visit(static_text& n) { name_as(n, L"Static text"); }

void namer::visit(dynamic_text& n) { name_as(n, L"Dynamic text"); }

void namer::visit(video& n) { name_as(n, L"Video"); }

void namer::visit(sprite& n) { name_as(n, L"Sprite"); }

void namer::visit(button& n) { name_as(n, L"Button"); }

void namer::visit(event_sound& n) { name_as(n, L"Sound"); }

void namer::visit(streaming_sound& n)
{
    m_kind = L"Streaming sound";
    // Only a sound on a sprite's timeline gets the sprite's id. On any other timeline the number
    // stays unset and the name is the word alone.
    if (const sprite* owner = n.get_timeline().cast_to_sprite())
        m_number = owner->get_id();
}

void namer::visit(frame& n)
{
    m_kind = L"Frame";
    m_number = n.get_number();
}

std::string group_namer::do_get_name(resource_kind kind) const
{
    return Str::ConvertUnicodeToSystem(do_get_wide_name(kind));
}

std::wstring group_namer::do_get_wide_name(resource_kind kind) const
{
    static const wchar_t* const names[resource_kind_count] = {
        L"Images", L"Shapes", L"Moprhs", L"Fonts",   L"Texts",   L"Sounds",
        L"Videos", L"Buttons", L"Sprites", L"Frames", L"Scripts",
    };
    const std::size_t index = index_of(kind);
    // A kind outside the eleven groups throws std::logic_error.
    if (index >= resource_kind_count)
        throw std::logic_error("bad rk");
    return names[index];
}

} // namespace vexa::tree
