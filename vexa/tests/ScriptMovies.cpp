/*
 * Builds SWF tag records whose scripts are written in the test assembler's syntax and assembled
 * into action bytes, reads exported script files back as UTF-8, and prints the outline of a script
 * tree. Each tag builder writes its fields with BitWriter and returns the tag code with that body.
 * ReadScript and outline turn exported output back into text that tests can compare.
 */
#include "vexa/tests/ScriptMovies.h"

#include "vexa/tree/as/action.h"
#include "vexa/tree/as/visitor.h"

#include "testing/helpers/PcodeAssembler.h"

#include "LowCoreBase/base/Str.h"

namespace script_movies {

namespace {

Bytes assembled(const std::string& pcode) { return testing_support::AssemblePcode(pcode).bytes; }

} // namespace

TagRecord do_action(const std::string& pcode) { return {12, assembled(pcode)}; }

TagRecord do_init(std::uint16_t sprite, const std::string& pcode)
{
    // The sprite id comes first, then the assembled actions.
    return {59, movie_builder::BitWriter().u16(sprite).bytes(assembled(pcode)).done()};
}

TagRecord export_assets(const std::vector<std::pair<std::uint16_t, std::string>>& names)
{
    movie_builder::BitWriter w;
    // A count of pairs comes first, then each id with its name.
    w.u16(static_cast<std::uint16_t>(names.size()));
    for (const auto& [id, name] : names)
        w.u16(id).str(name);
    return {56, w.done()};
}

TagRecord button1(std::uint16_t id, const std::string& pcode)
{
    // The zero byte ends the empty list of records before the script.
    return {7, movie_builder::BitWriter().u16(id).u8(0).bytes(assembled(pcode)).done()};
}

TagRecord button2(std::uint16_t id, const std::vector<Condition>& conditions)
{
    movie_builder::BitWriter w;
    // No records: the offset to the conditions passes only the closing byte.
    w.u16(id).u8(0).u16(conditions.empty() ? 0 : 3).u8(0);
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const Bytes script = assembled(conditions[i].pcode);
        const bool last = i + 1 == conditions.size();
        // Each offset counts its own 4 header bytes plus the script, so a 5-byte script gives 9.
        // The last condition gets 0.
        w.u16(last ? 0 : static_cast<std::uint16_t>(4 + script.size())).u16(conditions[i].bits).bytes(script);
    }
    return {34, w.done()};
}

TagRecord place_clip(std::uint16_t depth, std::uint16_t id, const std::vector<ClipEvent>& events)
{
    movie_builder::BitWriter w;
    std::uint32_t all = 0;
    // The header carries the union of the events of all records.
    for (const ClipEvent& e : events)
        all |= e.events;
    w.u8(0x82).u16(depth).u16(id).u16(0).u32(all);
    for (const ClipEvent& e : events) {
        const Bytes script = assembled(e.pcode);
        // Only key-press records carry the key byte, and the record's size counts it: a 7-byte
        // script gives 8.
        const bool key = e.events & (1u << 17);
        w.u32(e.events).u32(static_cast<std::uint32_t>(script.size() + (key ? 1 : 0)));
        if (key)
            w.u8(e.key);
        w.bytes(script);
    }
    // A zero in place of the next record's events ends the list.
    return {26, w.u32(0).done()};
}

std::string ReadScript(const std::filesystem::path& file)
{
    const Bytes bytes = testing_support::ReadBytes(file);
    // Returning a message instead of throwing makes the caller's comparison fail and show the
    // path.
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE || bytes.size() % 2 != 0)
        return "not UTF-16LE with its mark: " + file.string();
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    std::wstring wide;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        wide.push_back(static_cast<wchar_t>(c));
    }
    return Str::ConvertUnicodeToUtf8(wide);
}


namespace {

class outliner : public vexa::tree::as::recursive_visitor {
public:
    // m_tree_namer is declared before m_names, so it is built before m_names uses it.
    outliner() : m_names(m_tree_namer) {}
    std::string text;

    using recursive_visitor::visit;
    void visit(vexa::tree::as::action& n) override
    {
        // Each node is written indented two spaces per level, and the level then deepens until the
        // matching visit_out below.
        text += std::string(2 * m_depth, ' ') + Str::ConvertUnicodeToUtf8(m_names.get_wide_name(n)) + "\n";
        ++m_depth;
    }
    void visit(vexa::tree::as::action_pool& n) override { n.accept_pooled(*this); }
    void visit_out(vexa::tree::as::sprite_action&) override { --m_depth; }
    void visit_out(vexa::tree::as::frame_action&) override { --m_depth; }
    void visit_out(vexa::tree::as::button_action&) override { --m_depth; }
    void visit_out(vexa::tree::as::clipevent_action&) override { --m_depth; }
    void visit_out(vexa::tree::as::script&) override { --m_depth; }

private:
    vexa::tree::namer m_tree_namer;
    vexa::tree::as::action_namer m_names;
    std::size_t m_depth = 0;
};

} // namespace

std::string outline(vexa::tree::as::action& node)
{
    outliner o;
    node.accept_visitor(static_cast<vexa::tree::as::action_visitor&>(o));
    return o.text;
}

} // namespace script_movies
