#include "vexa/extractor/script.h"

#include "vexa/extractor/details/as/printer.h"
#include "vexa/extractor/details/output.h"
#include "vexa/extractor/details/write.h"

#include "vexa/extractor/extract_all.h"
#include "vexa/progress/progress.h"
#include "vexa/tree/as/action.h"
#include "vexa/tree/kinds.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/swf.h"

#include "pi_code/listing/pi_code.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Interface.h"
#include "as/support/ASStringStream.h"
#include "as2/classes/AS2Definition.h"
#include "as2/classes/AS2Distiller.h"

#include <cerrno>
#include <set>

namespace vexa::extractor {

namespace {

// The listing flags of each p-code format.
int picode_flags(std::int32_t format)
{
    switch (format) {
    case script_pcode: return pi_code::listing | pi_code::indent_blocks | pi_code::pool_indexes;
    case script_hex: return pi_code::hex_dump;
    case script_pcode_hex: return pi_code::listing | pi_code::hex_dump | pi_code::indent_blocks | pi_code::pool_indexes;
    default: return 0;
    }
}

template <class Make>
bool write_printout(progress::progress& parent, const OutputPath& file, Make make)
{
    progress::progress task(parent, 2);
    const std::wstring text = make();
    task.step();
    const bool written = details::write_text(text, file);
    task.step();
    return written;
}

// The compiler puts each ActionScript 2 class into a sprite exported under this
// prefix and the class's dotted name.
constexpr char packages_prefix[] = "__Packages.";

// The ids of the sprites a movie exports as ActionScript 2 packages.
std::set<std::uint32_t> package_sprites(const CSWF& document)
{
    std::set<std::uint32_t> ids;
    for (int i = 0; document.m_Tags && i < document.m_Tags->GetSize(); ++i) {
        const auto* tag = dyn_cast<const CExportAssetsTag>(document.m_Tags->GetItem(i));
        for (int k = 0; tag && tag->m_Assets && k < tag->m_Assets->GetSize(); ++k)
            if (const auto* asset = dyn_cast<const CAssetItem>(tag->m_Assets->GetItem(k)))
                if (asset->GetStr().rfind(packages_prefix, 0) == 0)
                    ids.insert(asset->m_CharacterID);
    }
    return ids;
}

} // namespace

std::wstring extract_actionscript(tree::as::action& node, tree::as::action_namer& namer)
{
    return details::as::actionscript_printer(namer)(node);
}

std::wstring extract_picode(tree::as::action& node, int flags, tree::as::action_namer& namer)
{
    return details::as::picode_printer(namer, flags)(node);
}

bool extract_actionscript(tree::as::action& node, tree::as::action_namer& namer, progress::progress& parent,
                          const OutputPath& file)
{
    return write_printout(parent, file, [&] { return extract_actionscript(node, namer); });
}

bool extract_picode(tree::as::action& node, int flags, tree::as::action_namer& namer, progress::progress& parent,
                    const OutputPath& file)
{
    return write_printout(parent, file, [&] { return extract_picode(node, flags, namer); });
}

as_extractor::as_extractor(tree::as::action_pool& pool, details::output& output, std::int32_t format,
                           CInterface& interface)
    : m_output(output), m_pool(pool), m_action_namer(m_namer), m_format(format), m_interface(interface)
{
    entry& root = m_paths[&pool];
    root.named = true;
    root.path = tree::group_namer().get_name(tree::resource_kind::scripts);
}

void as_extractor::write(tree::as::action& top)
{
    top.accept_visitor(static_cast<tree::as::action_visitor&>(*this));
    const auto written = m_paths.find(&top);
    if (written != m_paths.end() && !written->second.path.empty())
        m_output.forget_names_below(written->second.path);
    for (auto it = m_paths.begin(); it != m_paths.end();)
        it = it->first == &m_pool ? std::next(it) : m_paths.erase(it);
}

as_extractor::entry& as_extractor::get_path_impl(tree::as::action& node)
{
    entry& e = m_paths[&node];
    if (e.named)
        return e;
    tree::as::action* parent = node.get_parent();
    if (!parent) {
        e.named = true;
        return e;
    }
    // Named only once its folder stands: a node whose folder was refused has no path,
    // and its own children are refused with it rather than written at the top.
    entry& above = get_path_impl(*parent);
    if (!above.folder_made) {
        m_output.make_folder(above.path);
        above.folder_made = true;
    }
    e.path = above.path + "/" + m_output.unique_stem(above.path, m_action_namer.get_name(node));
    e.named = true;
    return e;
}

void as_extractor::visit(tree::as::action& node)
{
    const entry* found = nullptr;
    try {
        found = &get_path_impl(node);
    } catch (const details::folder_error& refused) {
        refused.report(m_interface);
        ++m_failures;
        return;
    }
    const entry& e = *found;
    if (e.path.empty())
        return;
    send_extracting(m_interface, e.path);
    // Script files do not move the job's bar: the driver counts each top-level node.
    progress::null_handler_t quiet;
    progress::progress ignored(quiet);
    const format_row* row = formats_of(tree::resource_kind::scripts).find(m_format);
    if (row != nullptr)
        write(e.path, [&](const OutputPath& path) {
            const OutputPath file = path + row->extension;
            if (m_format == script_actionscript)
                return extract_actionscript(node, m_action_namer, ignored, file);
            return extract_picode(node, picode_flags(m_format), m_action_namer, ignored, file);
        });
    // The node's own file is the last to show its text: the files of the nodes above
    // it were written before it. A script not decompiled is named once, at its own file,
    // with what the decompiler said of it when it made the text for the first of them.
    if (auto* script = dynamic_cast<tree::as::script*>(&node)) {
        for (const std::string& line : script->get_failure())
            m_interface.SendWarning("%s: %s", e.path.c_str(), line.c_str());
        script->forget_script();
    }
}

void as_extractor::write(const std::string& relative,
                         const std::function<bool(const OutputPath&)>& writer)
{
    errno = 0;
    if (writer(m_output.full(relative))) {
        ++m_written;
        m_output.note_written(relative);
        return;
    }
    ++m_failures;
    m_interface.SendWarning("%s was not written: %s.", relative.c_str(), details::write_failure().c_str());
}

void as_extractor::write_classes(tree::swf& movie)
{
    if (m_format != script_actionscript)
        return;
    const std::set<std::uint32_t> exported = package_sprites(movie.get_document());
    if (exported.empty())
        return;
    const AS2::Distiller distiller{AS::Tuning(), &CNullInterface::Instance(), movie.get_version()};
    AS2::OopInfo classes;
    std::map<std::size_t, tree::as::sprite_action*> sources;
    for (tree::resource* pooled : movie.get_actions()) {
        auto* sprite = dynamic_cast<tree::as::sprite_action*>(pooled);
        if (!sprite || !sprite->get_initclip() || !exported.count(sprite->get_sprite().get_id()))
            continue;
        const std::uint32_t id = sprite->get_sprite().get_id();
        if (distiller.Distill(classes, &sprite->get_initclip()->get_tag(), static_cast<int>(id)))
            sources[id] = sprite;
    }
    if (classes.IsEmpty())
        return;
    const std::string& group = m_paths[&movie.get_actions()].path;
    const std::string root = group + "/" + m_output.unique_stem(group, "Classes");
    // Made first, so that a refusal is told once for every class below it.
    try {
        m_output.make_folder(root);
    } catch (const details::folder_error& refused) {
        refused.report(m_interface);
        m_failures += classes.GetSize();
        return;
    }
    // Each package's folder, by its dotted name, so that the classes of one package
    // share it and packages whose names sanitise alike do not.
    std::map<std::string, std::string> packages;
    for (std::size_t id = 0; id < classes.GetSize(); ++id) {
        const AS2::Definition* definition = classes.Get(id);
        if (!definition)
            continue;
        const std::string& name = definition->m_Name;
        std::string folder = root;
        std::size_t start = 0;
        for (std::size_t dot; (dot = name.find('.', start)) != std::string::npos; start = dot + 1) {
            auto [package, added] = packages.try_emplace(name.substr(0, dot));
            if (added)
                package->second = folder + "/" + m_output.unique_stem(folder, name.substr(start, dot - start));
            folder = package->second;
        }
        const std::string relative = folder + "/" + m_output.unique_stem(folder, name.substr(start));
        send_extracting(m_interface, relative);
        AS::StringStream source(AS::Tuning().look, 0);
        definition->WriteImpl(source);
        // What the class is rebuilt from holds the whole script: say where it is.
        const std::wstring text = L"// Rebuilt from the init-clip script of " + m_action_namer.get_wide_name(*sources[id])
                                  + L"\n" + vexa::details::utf8_to_wide(source.str() + "\n");
        try {
            m_output.make_folder(folder);
        } catch (const details::folder_error& refused) {
            refused.report(m_interface);
            ++m_failures;
            continue;
        }
        write(relative, [&](const OutputPath& path) { return details::write_text(text, path + ".as"); });
    }
}

} // namespace vexa::extractor
