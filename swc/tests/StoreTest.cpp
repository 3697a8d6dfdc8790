// The component store: which packages are taken and under which name, what it lists, and
// that nothing a package says can make it write or read outside its folder.
#include "swc/store/class_name.h"
#include "swc/store/db.h"
#include "swc/store/files.h"

#include "swc/tests/PackageFixtures.h"

#include <set>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::RunCommand;
using testing_support::TempDir;

namespace {

// A store two levels down in a temporary folder, so that a name climbing out of it
// would still land where the test looks.
class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(store);
        swc::db::path_to_db::set(store.string());
    }

    // Every path below the temporary folder except those in the store, as find lists them.
    std::string OutsideTheStore() const
    {
        const auto r = RunCommand({"find", dir.Path().string(), "-path", store.string(), "-prune", "-o", "-print"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    std::set<std::string> StoreFiles() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(store))
            names.insert(e.path().filename().string());
        return names;
    }

    TempDir dir;
    fs::path store = dir / "a/store";
};

std::set<std::string> ValidClasses()
{
    std::set<std::string> classes;
    for (const auto& p : Packages())
        if (p.kind == "valid")
            classes.insert(p.cls);
    return classes;
}

} // namespace

TEST_F(Store, TakesEachValidPackageUnderItsClassAndRefusesTheRest)
{
    if (!testing_support::RequireTool("find", "findutils"))
        return;
    const std::string before = OutsideTheStore();
    // Why each kind is refused, as the user is told.
    const std::map<std::string, std::string> reasons = {
        {"not-swc-name", "not named .swc"},       {"not-zip", "not a ZIP archive"},
        {"no-catalog", "no catalog.xml"},         {"no-class", "names no component class"},
        {"bad-class", "not a valid dotted class name"},
        {"long-class", "is 253 bytes long, more than the 252 a store file name leaves room for"},
        {"bomb", "cannot be inflated"},
        {"lying-size", "cannot be inflated"},     {"encrypted", "encrypted"},
    };
    for (const PackageFixture& p : Packages()) {
        if (p.name == "button_v2.swc")
            continue; // the replacement, below
        std::string why;
        const std::string taken = swc::db::copy_to_db(PackagePath(p.name), why);
        if (p.kind == "valid") {
            EXPECT_EQ(taken, p.cls) << p.name << ": " << why;
            EXPECT_EQ(FileChars(store / (p.cls + ".cm")), FileChars(PackagesFolder() / p.name)) << p.name;
        } else {
            EXPECT_EQ(taken, "") << p.name;
            EXPECT_NE(why.find(reasons.at(p.kind)), std::string::npos) << p.name << ": " << why;
        }
    }
    // Only whole store files, nothing beside them, and nothing anywhere else.
    std::set<std::string> expected;
    for (const auto& c : ValidClasses())
        expected.insert(c + ".cm");
    EXPECT_EQ(StoreFiles(), expected);
    EXPECT_EQ(OutsideTheStore(), before);
    EXPECT_FALSE(fs::exists("/tmp/escaped.cm"));
    EXPECT_EQ(swc::db::get_db(), ValidClasses());
}

TEST_F(Store, CopyingAClassAgainReplacesItAndReportsItAsUpdated)
{
    EXPECT_EQ(swc::db::copy_to_db(PackagePath("button.swc")), "mx.controls.Button");
    const std::set<std::string> existing = swc::db::get_db();
    const std::string again = swc::db::copy_to_db(PackagePath("button_v2.swc"));
    EXPECT_EQ(again, "mx.controls.Button");
    EXPECT_EQ(FileChars(store / "mx.controls.Button.cm"), FileChars(PackagesFolder() / "button_v2.swc"));
    EXPECT_EQ(StoreFiles(), std::set<std::string>{"mx.controls.Button.cm"});

    std::set<std::string> fresh = {"earlier"}, updated;
    swc::split_added(existing, {again, "mx.controls.Label"}, fresh, updated);
    EXPECT_EQ(updated, std::set<std::string>{"mx.controls.Button"});
    EXPECT_EQ(fresh, (std::set<std::string>{"earlier", "mx.controls.Label"}));
}

// The walk goes to every depth, keeps names starting with a dot, follows no symbolic
// link (a loop back up would never end) and is not held up by a named pipe.
TEST_F(Store, CopiesAWholeFolderTree)
{
    const fs::path tree = dir / "tree";
    fs::copy(PackagesFolder(), tree, fs::copy_options::recursive);
    fs::create_directory_symlink("..", tree / "deep/a/loop");
    fs::create_symlink(PackagePath("button.swc"), tree / "linked.swc");
    ASSERT_EQ(mkfifo((tree / "pipe.swc").c_str(), 0600), 0);
    EXPECT_EQ(swc::db::copy_to_db_recursive(tree.string()), ValidClasses());
    EXPECT_EQ(swc::db::copy_to_db_recursive((dir / "no such folder").string()), std::set<std::string>());
    // An empty folder (an authoring-tool folder that is not there) walks nothing, not the
    // current folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(tree);
    const auto fromNowhere = swc::db::copy_to_db_recursive("");
    fs::current_path(cwd);
    EXPECT_TRUE(fromNowhere.empty());
}

TEST_F(Store, ListsOnlyComponentFilesAndKnowsOnlyValidNames)
{
    for (const char* name : {"A.cm", "B.CM", "readme.txt", "mx.controls.Button.cm"})
        testing_support::WriteBytes(store / name, {'x'});
    fs::create_directory(store / "Folder.cm");
    fs::create_directory(store / "sub");
    testing_support::WriteBytes(store / "sub/Below.cm", {'x'});
    testing_support::WriteBytes(dir / "a/Outside.cm", {'x'});
    EXPECT_EQ(swc::db::get_db(), (std::set<std::string>{"A", "B", "mx.controls.Button"}));

    const struct {
        const char* name;
        bool stored;
    } cases[] = {
        {"A", true},           {"mx.controls.Button", true}, {"B", false}, // B.CM is not B.cm
        {"Missing", false},    {"Folder", false},            {"../Outside", false},
        {"sub/Below", false},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(swc::db::is_in_db(c.name), c.stored) << c.name;
}

TEST(StorePath, IsSetWithATrailingSlashAndNeverEmpty)
{
    swc::db::path_to_db::set("/Store");
    EXPECT_EQ(swc::db::path_to_db::get(), "/Store/");
    swc::db::path_to_db::set("/Store/");
    EXPECT_EQ(swc::db::path_to_db::get(), "/Store/");
    EXPECT_THROW(swc::db::path_to_db::set(""), std::logic_error);
    EXPECT_EQ(swc::db::path_to_db::get(), "");

    // Without a store nothing is copied, listed or found.
    std::string why;
    EXPECT_EQ(swc::db::copy_to_db(PackagePath("button.swc"), why), "");
    EXPECT_NE(why.find("no component store"), std::string::npos);
    EXPECT_TRUE(swc::db::copy_to_db_recursive(PackagesFolder().string()).empty());
    EXPECT_TRUE(swc::db::get_db().empty());
    EXPECT_FALSE(swc::db::is_in_db("mx.controls.Button"));
}

TEST(StoreNames, ExtensionsAndClassNames)
{
    const struct {
        const char* name;
        bool swc;
        const char* stem;
    } files[] = {
        {"Button.swc", true, "Button"}, {"Button.SWC", true, "Button"}, {"Button.swc.bak", false, "Button.swc"},
        {"wc", false, "wc"},            {".swc", true, ""},             {"mx.controls.Button.cm", false, "mx.controls.Button"},
    };
    for (const auto& f : files) {
        EXPECT_EQ(swc::ext::has_ext(f.name, swc::ext::swc_ext), f.swc) << f.name;
        EXPECT_EQ(swc::ext::remove_ext(f.name), f.stem) << f.name;
    }

    const struct {
        std::string name;
        bool valid;
    } classes[] = {
        {"Button", true},       {"mx.controls.Button", true}, {"_private.$dollar9", true},
        {"", false},            {".", false},                 {"..", false},
        {"../x", false},        {"a..b", false},              {"a.", false},
        {".a", false},          {"a/b", false},               {"a b", false},
        {"9a", false},          {"a.9b", false},              {std::string("a\0b", 3), false},
        {"a\x01" "b", false},   {"a\x7f", false},             {"caf\xc3\xa9", false},
        {std::string(252, 'a'), true}, {std::string(253, 'a'), false},
    };
    for (const auto& c : classes)
        EXPECT_EQ(swc::is_class_name(c.name), c.valid) << c.name;
}
