#pragma once

#include "LowCoreBase/base/AtomicFile.h"

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

class CInterface;

namespace vexa::extractor::details {

// The output cannot go on: a folder that cannot be made, or a full disk. what() says
// which and why, in words fit for the job's log.
class output_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A full disk, said as every writer says it: `what` names the file or gives the
// system's reason.
output_error disk_full(const std::string& what);

// A folder below the output folder that the file system refused (a link planted in
// its place, no permission): the objects meant for it are not written, and the job
// goes on with the others.
class folder_error : public output_error {
public:
    folder_error(const std::string& what, bool first) : output_error(what), m_first(first) {}
    // Warns of the refusal, once for the folder and everything below it.
    void report(CInterface& interface) const;

private:
    bool m_first;
};

// Why the file system refused a file or folder, for a message that names it already:
// a plain refusal of the system by its reason alone ("Permission denied"); a refusal
// of our own (a link met on the way) in its own words.
std::string refusal_reason(const FileFailure& failure);

// The names of one job's output files: every name part is made safe by the one
// sanitiser, a name given twice in one folder gets " (2)", " (3)"... in the order the
// job asks for them, and no path leaves the output folder: below it no link is
// followed, whether it was there before or appears while the job runs.
class output {
public:
    // Room for the extension, the clash number and the temporary name's suffix
    // within the file system's 255 bytes of a name.
    static constexpr std::size_t max_stem = 200;

    explicit output(std::filesystem::path root);

    const std::filesystem::path& get_root() const { return m_root; }
    // A stem not yet given out in `folder` (a relative path made of names this
    // object gave out).
    std::string unique_stem(const std::string& folder, const std::string& stem);
    // Forgets the names given out in `folder` and the folders below it, once nothing
    // more will be written there: a long movie's scripts fill a folder for every frame.
    void forget_names_below(const std::string& folder);
    // Makes `folder` below the output folder, with every missing level (and the
    // output folder itself). Throws output_error when the output folder cannot be
    // made, folder_error when a folder below it is refused (at once for a folder
    // below one refused before).
    void make_folder(const std::string& folder);
    // A relative path below the output folder; throws when it would leave it.
    OutputPath full(const std::string& relative) const;
    // A file was written at `relative`: its folder and the folders above it are not
    // empty, and removing the empty ones passes them by.
    void note_written(const std::string& relative);
    // Removes the folders make_folder made that are still empty, and the output folder
    // with the parents this job made for it, as far as they are left empty.
    void remove_empty_folders() const;

private:
    // Makes the output folder with its missing parents (following its links, as the
    // user named it), noting the levels made; `wanted` is the folder a failure names.
    void make_root(const OutputPath& wanted);
    // A level of the output folder this job made, deeper than those noted before.
    void note_root_level(const std::filesystem::path& level);

    std::filesystem::path m_root;
    bool m_root_made = false;
    // The output folder and its parents that the job made, the deepest first.
    std::vector<std::filesystem::path> m_root_missing;
    // The folders made that no file written is known to be in or below.
    std::set<std::string> m_unwritten;
    bool m_written = false;
    std::map<std::string, std::set<std::string>> m_given;
    // The folders refused, with why.
    std::map<std::string, std::string> m_refused;
};

} // namespace vexa::extractor::details
