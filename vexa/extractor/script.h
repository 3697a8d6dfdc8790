#pragma once

#include "LowCoreBase/base/AtomicFile.h"
#include "vexa/extractor/formats.h"

#include "vexa/tree/as/visitor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CInterface;

namespace progress {
class progress;
}
namespace vexa::tree {
class swf;
namespace as {
class action_pool;
}
}

namespace vexa::extractor {

namespace details {
class output;
}

// The printout of a node's subtree with decompiled scripts, or with p-code listings
// of the given listing flags.
std::wstring extract_actionscript(tree::as::action& node, tree::as::action_namer& namer);
std::wstring extract_picode(tree::as::action& node, int flags, tree::as::action_namer& namer);

// The same written as UTF-16LE text with its byte-order mark to `file`; true when the
// file was written. Counts two steps of a subtask of `parent`.
bool extract_actionscript(tree::as::action& node, tree::as::action_namer& namer, progress::progress& parent,
                          const OutputPath& file);
bool extract_picode(tree::as::action& node, int flags, tree::as::action_namer& namer, progress::progress& parent,
                    const OutputPath& file);

// Writes the script tree as files and folders under the group folder "Scripts": one
// file per node holding the printout of its subtree, and for each node with children
// a folder of the same name holding their files, named as the format's row says
// (formats.h). A node's folder is made when its
// first child is written. Names pass the output's sanitiser; a name that repeats
// among siblings gets " (2)", " (3)"...
class as_extractor : public tree::as::recursive_visitor {
public:
    as_extractor(tree::as::action_pool& pool, details::output& output, std::int32_t format, CInterface& interface);

    using recursive_visitor::visit;
    // Writes the file of one node; the walk brings every node below it here too.
    void visit(tree::as::action& node) override;
    // With the ActionScript format, the ActionScript 2 classes and interfaces of the
    // movie, rebuilt from the init-clip scripts of the sprites it exports under
    // "__Packages.": one ".as" file each in the folder "Scripts/Classes", under a
    // folder per package. The init-clip scripts keep their own files as well.
    void write_classes(tree::swf& movie);
    // The files that could not be written.
    std::size_t get_failures() const { return m_failures; }
    std::size_t get_written() const { return m_written; }

private:
    struct entry {
        bool folder_made = false;
        bool named = false;
        std::string path;  // relative to the output folder
    };
    entry& get_path_impl(tree::as::action& node);
    // Writes one file; a warning when it was not written.
    void write(const std::string& relative, const std::function<bool(const OutputPath&)>& writer);

    details::output& m_output;
    std::map<tree::as::action*, entry> m_paths;
    tree::namer m_namer;
    tree::as::action_namer m_action_namer;
    std::int32_t m_format;
    CInterface& m_interface;
    std::size_t m_failures = 0;
    std::size_t m_written = 0;
};

} // namespace vexa::extractor
