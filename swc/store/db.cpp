/*
 * Keeps a folder of component packages, each stored as its catalog's class name plus ".cm".
 * copy_to_db reads a whole .swc with read_file, opens it with unzipper, takes the class from
 * ClassOfCatalog and writes the bytes into the store; copy_to_db_recursive drives it over a folder
 * tree through CopyEveryFile, while get_db and is_in_db look at what the store holds. The only
 * shared state is the store folder in path_to_db, behind PathMutex, and every function here does
 * nothing useful while it is empty.
 */
#include "swc/store/db.h"

#include "swc/store/class_name.h"
#include "swc/store/files.h"
#include "swc/store/limits.h"
#include "swc/store/unzipper.h"

#include "LowCoreBase/base/AtomicFile.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace swc {

namespace db {

namespace {

// A function-local static is built on its first call, which C++ makes thread-safe, so set and get
// never lock a mutex that is not yet constructed.
std::mutex& PathMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The class name that a package's catalog gives, or a reason why there is none.
std::string ClassOfCatalog(std::vector<char> catalog, std::string& why)
{
    // The parameter is a copy, so the terminator added here never reaches the caller; Parse is
    // given the length without it.
    catalog.push_back('\0');
    tinyxml2::XMLDocument document;
    if (document.Parse(catalog.data(), catalog.size() - 1) != tinyxml2::XML_SUCCESS) {
        why = "its catalog.xml is not well-formed XML";
        return {};
    }
    // Each step yields null when its element is missing, so a catalog without a componentPackage
    // root, a component child or a class attribute ends at the same message.
    const tinyxml2::XMLElement* package = document.FirstChildElement("componentPackage");
    const tinyxml2::XMLElement* component = package ? package->FirstChildElement("component") : nullptr;
    const char* name = component ? component->Attribute("class") : nullptr;
    if (name == nullptr) {
        why = "its catalog.xml names no component class";
        return {};
    }
    // A name too long for its store file is a dotted name all the same: the user is told
    // what is wrong with it.
    if (const std::size_t length = std::strlen(name); length > kMaxClassNameBytes) {
        why = "its catalog.xml names a class whose name is " + std::to_string(length) + " bytes long, more than the " +
              std::to_string(kMaxClassNameBytes) + " a store file name leaves room for";
        return {};
    }
    if (!is_class_name(name)) {
        why = "its catalog.xml names the class \"" + std::string(name) +
              "\", which is not a valid dotted class name";
        return {};
    }
    return name;
}

// Tries every file it is shown, since copy_to_db makes its own .swc check; names is a set, so two
// packages of one class give the name once, and the later copy is the one left in the store.
class CopyEveryFile : public enumerate_files_callback {
public:
    void on_file(const std::string& folder, const std::string& name) override
    {
        std::string why;
        const std::string taken = copy_to_db(folder + name, why);
        if (!taken.empty())
            names.insert(taken);
        // A folder holds other files too: only the packages not taken are named.
        else if (refused != nullptr && ext::has_ext(name, ext::swc_ext))
            refused->emplace_back(folder + name, why);
    }
    void on_directory(const std::string& folder, const std::string& name) override
    {
        // depth counts the levels entered below the starting folder; at kMaxFolderDepth (64)
        // deeper folders are passed over, and nothing is added to refused for them.
        if (depth >= kMaxFolderDepth)
            return;
        ++depth;
        enumerate_files(folder + name, *this);
        --depth;
    }
    std::set<std::string> names;
    std::vector<std::pair<std::string, std::string>>* refused = nullptr;
    int depth = 0;
};

// Lists the store folder itself only, since on_directory does nothing; "mx.controls.Button.cm"
// becomes "mx.controls.Button", and as has_ext ignores case a name ending ".CM" is listed too.
class ListComponents : public enumerate_files_callback {
public:
    void on_file(const std::string&, const std::string& name) override
    {
        if (ext::has_ext(name, ext::component_ext))
            names.insert(ext::remove_ext(name));
    }
    void on_directory(const std::string&, const std::string&) override {}
    std::set<std::string> names;
};

} // namespace

std::string path_to_db::m_path;

void path_to_db::set(const std::string& path)
{
    const std::lock_guard lock(PathMutex());
    if (path.empty()) {
        m_path.clear();
        throw std::logic_error("setting empty path");
    }
    // The trailing slash lets callers join store + name directly: "/srv/store" becomes
    // "/srv/store/", and "/srv/store/" stays as it is.
    m_path = path.back() == '/' ? path : path + "/";
}

std::string path_to_db::get()
{
    const std::lock_guard lock(PathMutex());
    return m_path;
}

std::string copy_to_db(const std::string& path)
{
    std::string why;
    return copy_to_db(path, why);
}

std::string copy_to_db(const std::string& path, std::string& why)
{
    const std::string store = path_to_db::get();
    if (store.empty()) {
        why = "there is no component store";
        return {};
    }
    if (!ext::has_ext(path, ext::swc_ext)) {
        why = "it is not named .swc";
        return {};
    }
    const std::vector<char> bytes = read_file(path);
    // An empty file is refused as well, since read_file's empty answer cannot be told apart from a
    // failure; 64 MiB is kMaxPackageBytes.
    if (bytes.empty()) {
        why = "it cannot be read, is empty, or is larger than 64 MiB";
        return {};
    }
    std::string name;
    // The derived errors are caught before error::unzipper, which would otherwise take them all;
    // any other error::unzipper kind reaches the last handler, and exceptions of other types pass
    // to the caller.
    try {
        const unzipper archive(bytes);
        name = ClassOfCatalog(archive.get_file("catalog.xml"), why);
    } catch (const error::unzipper::bad_data&) {
        why = "it is not a ZIP archive";
    } catch (const error::unzipper::file_not_found&) {
        why = "it has no catalog.xml";
    } catch (const error::unzipper::password_protected&) {
        why = "its catalog.xml is encrypted";
    } catch (const error::unzipper::unzip_failed&) {
        why = "its catalog.xml cannot be inflated (damaged, or larger than 64 MiB)";
    } catch (const error::unzipper&) {
        why = "it cannot be read as a ZIP archive";
    }
    // name is empty both after a caught error and when ClassOfCatalog refused the catalog; either
    // way why already holds the reason.
    if (name.empty())
        return {};
    // Written whole under a temporary name in the store, then renamed: a failed copy
    // never leaves half a package under a class name.
    if (!WriteFileAtomically(store + name + ext::component_ext, bytes.data(), bytes.size())) {
        why = "the store file " + store + name + ext::component_ext + " cannot be written: " + std::strerror(errno);
        return {};
    }
    // Cleared so a caller that reuses why across files sees no reason left from an earlier
    // refusal.
    why.clear();
    return name;
}

std::set<std::string> copy_to_db_recursive(const std::string& folder,
                                           std::vector<std::pair<std::string, std::string>>* refused)
{
    if (path_to_db::get().empty())
        return {};
    CopyEveryFile walk;
    walk.refused = refused;
    enumerate_files(folder, walk);
    walk.names.erase(std::string());
    return walk.names;
}

std::set<std::string> get_db()
{
    const std::string store = path_to_db::get();
    if (store.empty())
        return {};
    ListComponents walk;
    enumerate_files(store, walk);
    return walk.names;
}

bool is_in_db(const std::string& name)
{
    const std::string store = path_to_db::get();
    // The class-name check comes before any path is built, so "../x" or "a/b" never becomes a file
    // opened outside the store.
    if (store.empty() || !is_class_name(name))
        return false;
    // O_NONBLOCK keeps a named pipe in the store from holding the open; fstat on the descriptor
    // checks the very file opened, and without O_NOFOLLOW a symbolic link to a regular file also
    // counts.
    const int fd = open((store + name + ext::component_ext).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

} // namespace db

// A name in both sets goes to updated_names: existing {A, B} and added {B, C} add B to
// updated_names and C to new_names.
void split_added(const std::set<std::string>& existing, const std::set<std::string>& added,
                 std::set<std::string>& new_names, std::set<std::string>& updated_names)
{
    for (const std::string& name : added)
        (existing.count(name) != 0 ? updated_names : new_names).insert(name);
}

} // namespace swc
