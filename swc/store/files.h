#pragma once

#include <string>
#include <vector>

namespace swc {

// What a folder walk reports: each entry of one folder, `folder` ending with "/".
class enumerate_files_callback {
public:
    virtual ~enumerate_files_callback() = default;
    virtual void on_file(const std::string& folder, const std::string& name) = 0;
    virtual void on_directory(const std::string& folder, const std::string& name) = 0;
};

// One level of a folder walk, in the order the file system gives the entries; "."
// and ".." are skipped. Folders go to on_directory, everything else (symbolic links
// among them, which are never followed) to on_file. A folder that does not exist or
// cannot be opened reports nothing.
void enumerate_files(std::string folder, enumerate_files_callback& callback);

// The whole of a regular file; empty when it cannot be read, is no regular file, is
// larger than a package may be, or was read short.
std::vector<char> read_file(const std::string& path);

namespace ext {

extern const std::string swc_ext;       // ".swc"
extern const std::string component_ext; // ".cm"

// Whether `name` ends with `ext` (given in lower case), letter case aside.
bool has_ext(const std::string& name, const std::string& ext);
// `name` cut before its last "."; unchanged when it has none.
std::string remove_ext(const std::string& name);

} // namespace ext

} // namespace swc
