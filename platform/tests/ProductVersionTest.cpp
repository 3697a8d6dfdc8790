/*
 * Checks how the product version is found: it is read from a property list's version key, and the
 * QUENBY_SYSTEM_VERSION environment variable, when set and not empty, comes before the system
 * version file or the built-in default. The second test changes the process environment and unsets
 * the variable at the end.
 */
#include "platform/foundation/ProductVersion.h"
#include "platform/foundation/PropertyList.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using platform::plist::Dictionary;
using platform::plist::Value;

TEST(ProductVersion, ReadsTheVersionFile)
{
    testing_support::TempDir dir;
    Dictionary info;
    info.Set("ProductName", Value("Mac OS X"));
    info.Set(platform::kProductVersionKey, Value("10.4.11"));
    ASSERT_TRUE(platform::plist::WriteFile(dir / "good.plist", Value(info)));
    // The same dictionary with the version as an integer, so only the value's kind differs from
    // good.plist.
    info.Set(platform::kProductVersionKey, Value(1049));
    ASSERT_TRUE(platform::plist::WriteFile(dir / "number.plist", Value(info)));
    // An unterminated root element, so the file cannot be parsed.
    std::ofstream(dir / "broken.plist") << "<plist>";

    EXPECT_EQ(platform::ReadProductVersion(dir / "good.plist"), "10.4.11");
    // What cannot be read is no version at all, which the callers take as too old.
    EXPECT_EQ(platform::ReadProductVersion(dir / "number.plist"), "");
    EXPECT_EQ(platform::ReadProductVersion(dir / "broken.plist"), "");
    EXPECT_EQ(platform::ReadProductVersion(dir / "missing.plist"), "");
}

TEST(ProductVersion, TheSettingComesFirst)
{
    setenv("QUENBY_SYSTEM_VERSION", "10.2.8", 1);
    EXPECT_EQ(platform::ProductVersion(), "10.2.8");
    std::error_code ec;
    // The error_code form keeps exists() from throwing. With no setting, the version comes from
    // the system file if present, else from the built-in constant.
    const std::string expected = std::filesystem::exists(platform::kSystemVersionFile, ec)
                                     ? platform::ReadProductVersion(platform::kSystemVersionFile)
                                     : platform::kPlatformSystemVersion;
    // Set but empty is no setting at all.
    setenv("QUENBY_SYSTEM_VERSION", "", 1);
    EXPECT_EQ(platform::ProductVersion(), expected);
    // Unsetting must behave like the empty setting and leaves the environment clean for later
    // tests.
    unsetenv("QUENBY_SYSTEM_VERSION");
    EXPECT_EQ(platform::ProductVersion(), expected);
}
