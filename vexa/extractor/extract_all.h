#pragma once

#include "LowCoreBase/base/AtomicFile.h"
#include "vexa/extractor/documents.h"
#include "vexa/extractor/formats.h"
#include "vexa/tree/kinds.h"
#include "vexa/tree/visitor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CInterface;
class CSWFStream;

namespace progress {
class progress;
}
namespace vexa::tree {
class pool_base;
class sound;
class swf;
} // namespace vexa::tree

namespace vexa::extractor {

namespace details {
class output;
}
class as_extractor;

// Reads the movie in `stream`, builds its resource tree and writes every resource of
// each chosen group into the group's folder under `output_folder`, telling
// `interface` about each one ("Extracting %s...") and about what could not be
// written; `documents` makes the FLA documents. False when the movie cannot be read
// or the job stopped on an exception (a cancel among them); a resource that could not
// be written is a warning, and the job goes on. The stream is emptied once the movie
// is read.
bool extract_all(CSWFStream* stream, const format_codes& formats, CInterface* interface,
                 const std::string& output_folder, const document_maker& documents);

// Appends the resources of one group: its pool in pool order (the sounds group
// lists its event sounds and then its streaming sounds).
void add_group_resources(tree::swf& tree, tree::resource_kind kind, std::vector<tree::resource*>& out);
void add_pool_content(const tree::pool_base& pool, std::vector<tree::resource*>& out);

void send_extracting(CInterface& interface, const std::string& relative);

// What a group's code asks for that this program cannot write, or null when it can.
const char* missing_format(tree::resource_kind kind, format code);

// Walks the resources of a job: gives each its folder and file name, announces it
// and hands it to the writer of its group's format.
class extractor : private tree::visitor {
public:
    extractor(const format_codes& formats, const document_maker& documents, CInterface& interface);
    ~extractor() override;

    // Writes every resource of `list`, counting one step of `root` for each.
    void extract(const std::filesystem::path& folder, const std::vector<tree::resource*>& list,
                 progress::progress& root);
    // The resources whose writer wrote nothing.
    std::size_t get_failures() const { return m_failures; }
    // The failures of those whose file the system refused.
    std::size_t get_write_failures() const { return m_write_failures; }
    // Those that wrote some of their files (scripts).
    std::size_t get_partly_written() const { return m_partly_written; }
    // The files written, sprites' frames and scripts among them.
    std::size_t get_written() const;
    // Removes the folders the walk made and left empty: a kind none of whose objects
    // could be written leaves no folder behind.
    void remove_empty_folders() const;

private:
    using tree::visitor::visit;
    void visit(tree::image& node) override;
    void visit(tree::font& node) override;
    void visit(tree::shape& node) override;
    void visit(tree::morph& node) override;
    void visit(tree::text& node) override;
    void visit(tree::video& node) override;
    void visit(tree::sprite& node) override;
    void visit(tree::button& node) override;
    void visit(tree::event_sound& node) override;
    void visit(tree::streaming_sound& node) override;
    void visit(tree::frame& node) override;
    void on_sound(tree::sound& sound);
    // The sprite's file, and its frames when the frames are extracted.
    void on_sprite(tree::sprite& node);
    // The format the group's code asks for (a code that is no format of the group's:
    // the FLA document).
    const format_row& chosen(tree::resource_kind kind) const;
    // The group's movie of one resource or its FLA document, as `row` says. A document
    // says which of its bitmaps are damaged and how, naming no bitmap when it is the
    // bitmap `own_bitmap` itself.
    void on_default(tree::resource& node, tree::resource_kind kind);
    void on_default(tree::resource& node, const format_row& row, const OutputPath& path,
                    std::optional<std::uint32_t> own_bitmap = std::nullopt);
    // A top-level node of the script tree: its file and everything below it.
    void visit(tree::as::action& node) override;

    // The output path of a resource without extension; makes the group's folder on
    // first use and announces the resource.
    OutputPath common(tree::resource_kind kind, tree::resource& node);
    // The list holds each group's resources together: once the next group starts, no
    // name is given in the folders of the one before.
    void enter_group(tree::resource_kind kind);
    // A writer's answer: a warning with the reason when it wrote nothing.
    void report(bool written, const std::string& why);
    // A resource refused before any writer ran: its step, and the warning.
    void refuse(const std::string& why);

    format_codes m_formats;
    const document_maker& m_documents;
    std::array<bool, tree::resource_kind_count> m_folder_made{};
    std::optional<tree::resource_kind> m_group;
    CInterface& m_interface;
    std::unique_ptr<progress::progress> m_task;
    std::unique_ptr<details::output> m_output;
    std::unique_ptr<as_extractor> m_scripts;
    std::string m_current;
    std::size_t m_failures = 0;
    std::size_t m_write_failures = 0;
    std::size_t m_partly_written = 0;
    std::size_t m_written = 0;
};

} // namespace vexa::extractor
