/*
 * Tests the file-system helpers: creating a folder together with its parents, deciding whether a
 * path is a plain folder owned by the current user, and finding the user's data, config and state
 * folders from HOME and the XDG variables. Env changes one environment variable for a scope and
 * restores it when destroyed. That way each block of the base-directory test sees only the values
 * it sets, and later tests see the original environment.
 */
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SystemInfo.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Sets (or, with nothing, unsets) an environment variable for the life of the object.
class Env {
public:
    Env(const char* name, std::optional<std::string> value) : m_Name(name)
    {
        // The old value is copied now, because later setenv calls may change the memory that
        // getenv returned.
        if (const char* old = std::getenv(name))
            m_Old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that was unset beforehand is unset again, not left set to an empty value.
    ~Env()
    {
        if (m_Old)
            setenv(m_Name, m_Old->c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

} // namespace

TEST(FileManager, CreatesAFolderWithItsParents)
{
    TempDir dir;
    fs::create_directories(dir / "there");
    std::ofstream(dir / "file") << "x";
    // answer is the call's expected result, and existed says whether the folder was already there.
    // A path through a file fails, while dot and dot-dot parts are accepted.
    const struct {
        std::string path;
        bool answer;
        bool existed;
    } cases[] = {
        {"there", true, true},
        {"file", false, true},
        {"a/b/c", true, false},
        {"file/below", false, false},
        {"there/../new/./d", true, false},
    };
    for (const auto& c : cases) {
        // Starts opposite to the expected value, so the check shows that the call wrote it.
        bool existed = !c.existed;
        std::string why;
        EXPECT_EQ(platform::CreateDirectoryAtPath(dir / c.path, &existed, &why), c.answer) << c.path;
        EXPECT_EQ(existed, c.existed) << c.path;
        EXPECT_EQ(fs::is_directory(dir / c.path), c.answer) << c.path;
        // why is expected to be filled only on failure.
        EXPECT_EQ(why.empty(), c.answer) << c.path << ": " << why;
    }
    // The parents of a/b/c were created along the way.
    EXPECT_TRUE(fs::is_directory(dir / "a/b"));
}

TEST(FileManager, OnlyAPlainFolderOfTheUserIsTheirs)
{
    TempDir dir;
    fs::create_directories(dir / "mine");
    fs::create_directory_symlink(dir / "mine", dir / "link");
    std::ofstream(dir / "file") << "x";
    std::string why;
    EXPECT_TRUE(platform::IsFolderOwnedByUser(dir / "mine", &why)) << why;
    // The link leads to a folder the user owns but is still refused, with a reason that names the
    // link.
    EXPECT_FALSE(platform::IsFolderOwnedByUser(dir / "link", &why));
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
    EXPECT_FALSE(platform::IsFolderOwnedByUser(dir / "file", &why));
    EXPECT_FALSE(platform::IsFolderOwnedByUser(dir / "missing", &why));
    // Another user's folder: one given away when running as root, the root folder otherwise.
    fs::path theirs = "/";
    // Giving a folder to another id needs root. Under root the root folder would be the user's
    // own, so a folder is made and handed over instead.
    if (geteuid() == 0) {
        fs::create_directories(dir / "theirs");
        ASSERT_EQ(chown((dir / "theirs").c_str(), 65534, 65534), 0);
        theirs = dir / "theirs";
    }
    EXPECT_FALSE(platform::IsFolderOwnedByUser(theirs, &why));
    EXPECT_NE(why.find("belongs to another user"), std::string::npos) << why;
}

TEST(FileManager, TheUsersFoldersFollowTheBaseDirectoryRules)
{
    TempDir dir;
    {
        Env home("HOME", (dir / "home").string());
        Env data("XDG_DATA_HOME", std::nullopt);
        // A relative XDG_CONFIG_HOME is ignored, and the HOME default is used.
        Env config("XDG_CONFIG_HOME", "relative/ignored");
        Env state("XDG_STATE_HOME", std::nullopt);
        EXPECT_EQ(platform::DataHome(), dir / "home/.local/share");
        EXPECT_EQ(platform::ConfigHome(), dir / "home/.config");
        EXPECT_EQ(platform::StateHome(), dir / "home/.local/state");
        // Application Support is the data home, made private to the user when missing.
        const auto support = platform::FindSystemFolder(platform::SystemFolder::ApplicationSupport);
        ASSERT_EQ(support, dir / "home/.local/share");
        struct stat st {};
        ASSERT_EQ(stat(support->c_str(), &st), 0);
        // Mode 0700 means only the owner may read, write or enter the folder.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(platform::MissingRequirements().empty());
    }
    {
        Env home("HOME", std::nullopt);
        Env data("XDG_DATA_HOME", std::nullopt);
        Env config("XDG_CONFIG_HOME", (dir / "config").string());
        // Without HOME or XDG_DATA_HOME there is no data home, even though XDG_CONFIG_HOME is set.
        EXPECT_EQ(platform::DataHome(), std::nullopt);
        std::string why;
        EXPECT_EQ(platform::FindSystemFolder(platform::SystemFolder::ApplicationSupport, &why), std::nullopt);
        EXPECT_FALSE(why.empty());
        const auto missing = platform::MissingRequirements();
        ASSERT_EQ(missing.size(), 1u);
        // Exactly one requirement is reported, and it names the home folder.
        EXPECT_NE(missing[0].find("home folder"), std::string::npos) << missing[0];
    }
    // The system version is expected to hold at least two words.
    EXPECT_NE(platform::SystemVersion().find(' '), std::string::npos);
}
