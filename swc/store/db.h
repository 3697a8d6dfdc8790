#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

// The component store: one folder holding a copy of each component package (an SWC
// file, a ZIP archive whose catalog.xml names the component class), stored under its
// class name with the extension ".cm", so that a conversion can look a class up.
namespace swc {

namespace db {

// The store folder, set once at start-up (before any job) and read afterwards.
class path_to_db {
public:
    // Throws std::logic_error ("setting empty path") for an empty path, and then
    // leaves the store unset. A "/" is appended when missing.
    static void set(const std::string& path);
    // The folder, ending with "/"; empty while the store is unset.
    static std::string get();

private:
    static std::string m_path;
};

// Copies one package into the store and answers its class name; the empty string when
// the file is not taken (not named ".swc", unreadable, not an archive, no catalog or
// no valid class name in it, the store unset or not writable). A package whose class is
// stored already replaces the stored one. `why`, when given, says why a file was not
// taken.
std::string copy_to_db(const std::string& path);
std::string copy_to_db(const std::string& path, std::string& why);

// copy_to_db for every file below `folder`, at any depth up to the walk's limit;
// answers the class names taken. `refused`, when given, gets each file named ".swc"
// that was not taken, with the reason.
std::set<std::string> copy_to_db_recursive(const std::string& folder,
                                           std::vector<std::pair<std::string, std::string>>* refused = nullptr);

// The class names the store holds.
std::set<std::string> get_db();

// Whether the store holds a package for the class `name` (a valid class name whose
// store file is a regular file that can be opened for reading).
bool is_in_db(const std::string& name);

} // namespace db

// Divides `added` into names that `existing` holds (`updated_names`) and the others
// (`new_names`); both are added to, not cleared.
void split_added(const std::set<std::string>& existing, const std::set<std::string>& added,
                 std::set<std::string>& new_names, std::set<std::string>& updated_names);

} // namespace swc
