#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace vexa::extractor::details {

// A folder of the output that could not be made; what() says which and why, in
// words fit for the job's log.
class folder_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The names of one job's output files: every name part is made safe by the one
// sanitiser, a name given twice in one folder gets " (2)", " (3)"... in the order the
// job asks for them, and no path leaves the output folder.
class output {
public:
    // Room for the extension, the clash number and the temporary name's suffix
    // within the file system's 255 bytes of a name.
    static constexpr std::size_t max_stem = 200;

    explicit output(std::filesystem::path root) : m_root(std::move(root)) {}

    const std::filesystem::path& get_root() const { return m_root; }
    // A stem not yet given out in `folder` (a relative path made of names this
    // object gave out).
    std::string unique_stem(const std::string& folder, const std::string& stem);
    // Makes `folder` below the output folder, with every missing level; throws
    // folder_error when the file system refuses.
    std::filesystem::path make_folder(const std::string& folder) const;
    // The output folder joined with a relative path; throws when the result would
    // leave the output folder.
    std::filesystem::path full(const std::string& relative) const;

private:
    std::filesystem::path m_root;
    std::map<std::string, std::set<std::string>> m_given;
};

} // namespace vexa::extractor::details
