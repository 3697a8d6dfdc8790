/*
 * Turns script nodes into text files: each node prints either as ActionScript source or as a
 * p-code listing whose flags depend on the chosen format, and the printout is written at the
 * node's path with a .as or .txt suffix added. as_extractor walks the script tree and gives each
 * node a folder path below the scripts group name. A parent's folder is made the first time a
 * child needs it, and each node's path is cached so it is worked out once. Failed writes are
 * counted and reported as warnings.
 */
#include "extractor/script.h"

#include "extractor/details/as/printer.h"
#include "extractor/details/output.h"
#include "extractor/details/write.h"
#include "extractor/extract_all.h"
#include "progress/progress.h"
#include "tree/as/action.h"
#include "tree/kinds.h"

#include "pi_code/pi_code.h"

#include "base/Interface.h"

namespace vexa::extractor {

namespace {

// The listing flags of each p-code format.
int picode_flags(std::int32_t format)
{
    // Formats without a p-code listing, such as script_actionscript, get no flags.
    switch (format) {
    case script_pcode: return pi_code::listing | pi_code::indent_blocks | pi_code::pool_indexes;
    case script_hex: return pi_code::hex_dump;
    case script_pcode_hex: return pi_code::listing | pi_code::hex_dump | pi_code::indent_blocks | pi_code::pool_indexes;
    default: return 0;
    }
}

// Runs as a two-step subtask, stepping once the text is built and again once it is written; only
// whether the write succeeded is returned.
template <class Make>
bool write_printout(progress::progress& parent, const std::filesystem::path& file, Make make)
{
    progress::progress task(parent, 2);
    const std::wstring text = make();
    task.step();
    const bool written = details::write_text(text, file);
    task.step();
    return written;
}

// Appends the suffix to the whole file name instead of replacing one, so a/b.c with .as becomes
// a/b.c.as.
std::filesystem::path with_extension(const std::filesystem::path& path, const char* extension)
{
    return path.parent_path() / (path.filename().string() + extension);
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
                          const std::filesystem::path& path)
{
    return write_printout(parent, with_extension(path, ".as"), [&] { return extract_actionscript(node, namer); });
}

bool extract_picode(tree::as::action& node, int flags, tree::as::action_namer& namer, progress::progress& parent,
                    const std::filesystem::path& path)
{
    return write_printout(parent, with_extension(path, ".txt"), [&] { return extract_picode(node, flags, namer); });
}

as_extractor::as_extractor(tree::as::action_pool& pool, details::output& output, std::int32_t format,
                           CInterface& interface)
    : m_output(output), m_action_namer(m_namer), m_format(format), m_interface(interface)
{
    // Seeds the cache with the pool itself as a named root, so a node whose parent is the pool
    // stops its climb here and builds on the group name.
    entry& root = m_paths[&pool];
    root.named = true;
    root.path = tree::group_namer().get_name(tree::resource_kind::scripts);
}

as_extractor::entry& as_extractor::get_path_impl(tree::as::action& node)
{
    entry& e = m_paths[&node];
    // named is set before recursing, so a node's path is worked out only once and later calls
    // return the cached entry.
    if (e.named)
        return e;
    e.named = true;
    tree::as::action* parent = node.get_parent();
    // A node without a parent keeps an empty path, which visit takes as a sign to skip it.
    if (!parent)
        return e;
    entry& above = get_path_impl(*parent);
    // The parent's folder is created lazily, once, just before its first child is given a path
    // under it.
    if (!above.folder_made) {
        m_output.make_folder(above.path);
        above.folder_made = true;
    }
    e.path = above.path + "/" + m_output.unique_stem(above.path, m_action_namer.get_name(node));
    return e;
}

void as_extractor::visit(tree::as::action& node)
{
    const entry& e = get_path_impl(node);
    if (e.path.empty())
        return;
    send_extracting(m_interface, e.path);
    // Script files do not move the job's bar: the driver counts each top-level node.
    progress::null_handler_t quiet;
    progress::progress ignored(quiet);
    const std::filesystem::path path = m_output.full(e.path);
    bool written = true;
    // An unknown format writes nothing and counts no failure.
    switch (m_format) {
    case script_actionscript:
        written = extract_actionscript(node, m_action_namer, ignored, path);
        break;
    case script_pcode:
    case script_hex:
    case script_pcode_hex:
        written = extract_picode(node, picode_flags(m_format), m_action_namer, ignored, path);
        break;
    default:
        return;
    }
    if (!written) {
        ++m_failures;
        m_interface.SendWarning("%s was not written.", e.path.c_str());
    }
}

} // namespace vexa::extractor
