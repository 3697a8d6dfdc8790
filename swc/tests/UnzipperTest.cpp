// Reading packages: entries inflate to what an independent reader (unzip) gets, and every
// kind of hostile archive ends in its own error, never in a crash or an exhausted machine.
#include "swc/store/files.h"
#include "swc/store/limits.h"
#include "swc/store/unzipper.h"

#include "swc/tests/PackageFixtures.h"

#include <exception>
#include <set>
#include <utility>

using testing_support::RunCommand;

namespace {

enum class Outcome { Read, BadData, NotFound, Password, BadName, Failed, Other };

Outcome Open(const std::vector<char>& bytes, const std::string& entry)
{
    try {
        const swc::unzipper archive(bytes);
        archive.get_file(entry);
        return Outcome::Read;
    } catch (const swc::error::unzipper::bad_data&) {
        return Outcome::BadData;
    } catch (const swc::error::unzipper::file_not_found&) {
        return Outcome::NotFound;
    } catch (const swc::error::unzipper::password_protected&) {
        return Outcome::Password;
    } catch (const swc::error::unzipper::bad_filename&) {
        return Outcome::BadName;
    } catch (const swc::error::unzipper::unzip_failed&) {
        return Outcome::Failed;
    } catch (const swc::error::unzipper&) {
        return Outcome::Other;
    }
}

// What a caller that knows only the standard exceptions learns of a refusal.
std::string Reason(const std::vector<char>& bytes, const std::string& entry)
{
    try {
        const swc::unzipper archive(bytes);
        archive.get_file(entry);
        return {};
    } catch (const std::exception& refused) {
        return refused.what();
    }
}

} // namespace

TEST(Unzipper, EntriesInflateToWhatUnzipReads)
{
    if (!testing_support::RequireTool("unzip", "unzip"))
        return;
    for (const char* name : {"button.swc", "stored.swc", "two.swc"}) {
        const auto bytes = swc::read_file(PackagePath(name));
        ASSERT_FALSE(bytes.empty()) << name;
        const swc::unzipper archive(bytes);
        for (const char* entry : {"catalog.xml", "library.swf", "icon.png"}) {
            const auto judged = RunCommand({"unzip", "-p", PackagePath(name), entry});
            ASSERT_EQ(judged.status, 0) << name << " " << entry << judged.err;
            const auto read = archive.get_file(entry);
            EXPECT_EQ(std::string(read.begin(), read.end()), judged.out) << name << " " << entry;
        }
    }
}

TEST(Unzipper, HostileArchivesEndInTheirOwnError)
{
    const auto button = swc::read_file(PackagePath("button.swc"));
    struct Case {
        std::string package;
        std::string entry;
        Outcome outcome;
    } cases[] = {
        {"button.swc", "catalog.xml", Outcome::Read},
        {"text.swc", "catalog.xml", Outcome::BadData},
        {"no_catalog.swc", "catalog.xml", Outcome::NotFound},
        // Names are exact, letter case included.
        {"button.swc", "Catalog.xml", Outcome::NotFound},
        {"button.swc", std::string(259, 'a'), Outcome::NotFound},
        {"button.swc", std::string(260, 'a'), Outcome::BadName},
        {"encrypted.swc", "catalog.xml", Outcome::Password},
        // An unencrypted entry of the same archive still reads.
        {"encrypted.swc", "library.swf", Outcome::Read},
        {"bomb.swc", "catalog.xml", Outcome::Failed},
        {"quiet_bomb.swc", "catalog.xml", Outcome::Failed},
        {"states_less.swc", "catalog.xml", Outcome::Failed},
        {"states_more.swc", "catalog.xml", Outcome::Failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Open(swc::read_file(PackagePath(c.package)), c.entry), c.outcome)
            << c.package << " " << c.entry.substr(0, 20);

    // Cut short anywhere, the archive fails cleanly.
    for (std::size_t cut = 0; cut < button.size(); cut += 7) {
        const std::vector<char> part(button.begin(), button.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_NE(Open(part, "catalog.xml"), Outcome::Read) << cut;
    }
    // A buffer larger than any package may be is not opened at all.
    std::vector<char> huge(swc::kMaxPackageBytes + 1, 0);
    std::copy(button.begin(), button.end(), huge.begin());
    EXPECT_EQ(Open(huge, "catalog.xml"), Outcome::Other);
}

// Every refusal is a standard exception, and each kind says its own reason, so that a
// caller outside the package reader can still name what went wrong.
TEST(Unzipper, RefusalsAreStandardExceptionsWithReasonsOfTheirOwn)
{
    const auto button = swc::read_file(PackagePath("button.swc"));
    std::vector<char> huge(swc::kMaxPackageBytes + 1, 0);
    std::copy(button.begin(), button.end(), huge.begin());
    const std::vector<std::pair<std::vector<char>, std::string>> refused = {
        {swc::read_file(PackagePath("text.swc")), "catalog.xml"},
        {swc::read_file(PackagePath("no_catalog.swc")), "catalog.xml"},
        {button, std::string(260, 'a')},
        {swc::read_file(PackagePath("encrypted.swc")), "catalog.xml"},
        {swc::read_file(PackagePath("bomb.swc")), "catalog.xml"},
        {huge, "catalog.xml"},
    };
    std::set<std::string> reasons;
    for (const auto& [bytes, entry] : refused) {
        const std::string reason = Reason(bytes, entry);
        EXPECT_FALSE(reason.empty()) << entry.substr(0, 20);
        reasons.insert(reason);
    }
    EXPECT_EQ(reasons.size(), refused.size());
    EXPECT_EQ(Reason(button, "catalog.xml"), "");
}

// The crafted fixtures are what they claim, as unzip sees them: the bomb inflates past the
// cap, the liars state sizes their data does not have, the encrypted entry is marked so.
TEST(Unzipper, CraftedFixturesAreWhatTheyClaim)
{
    if (!testing_support::RequireTool("unzip", "unzip"))
        return;
    auto stated = [](const std::string& package) {
        const auto listing = RunCommand({"unzip", "-l", PackagePath(package)});
        std::istringstream in(listing.out);
        for (std::string line; std::getline(in, line);)
            if (line.find("catalog.xml") != std::string::npos)
                return std::stoull(line);
        return 0ull;
    };
    auto inflated = [](const std::string& package) {
        const auto r = RunCommand({"/bin/sh", "-c", "unzip -p \"$0\" catalog.xml | wc -c", PackagePath(package)});
        return std::stoull(r.out);
    };
    EXPECT_GT(inflated("bomb.swc"), swc::kMaxPackageBytes);
    EXPECT_GT(inflated("quiet_bomb.swc"), swc::kMaxPackageBytes);
    EXPECT_EQ(stated("quiet_bomb.swc"), 1000u);
    EXPECT_EQ(stated("states_less.swc") + 40, inflated("states_less.swc"));
    EXPECT_EQ(stated("states_more.swc") - 40, inflated("states_more.swc"));
    const auto details = RunCommand({"unzip", "-Z", "-v", PackagePath("encrypted.swc")}).out;
    EXPECT_NE(details.find("file security status:                           encrypted"), std::string::npos)
        << details;
    EXPECT_NE(RunCommand({"unzip", "-l", PackagePath("text.swc")}).status, 0);
}

// Each catalog is well-formed XML and names the class its fixture claims, as xmllint
// reads it from what unzip inflates.
TEST(Unzipper, CatalogsNameTheClassesTheFixturesClaim)
{
    if (!testing_support::RequireTool("unzip", "unzip") || !testing_support::RequireTool("xmllint", "libxml2-utils"))
        return;
    for (const PackageFixture& p : Packages()) {
        if (p.kind == "not-zip" || p.kind == "no-catalog" || p.kind == "bomb" || p.kind == "encrypted")
            continue;
        const auto catalog = RunCommand({"unzip", "-p", PackagePath(p.name), "catalog.xml"});
        ASSERT_EQ(catalog.status, 0) << p.name << catalog.err;
        const auto named = RunCommand({"xmllint", "--xpath", "string(/componentPackage/component[1]/@class)", "-"},
                                      catalog.out);
        std::string namedClass = named.out;
        if (!namedClass.empty() && namedClass.back() == '\n')
            namedClass.pop_back();
        std::string expected = p.cls;
        if (const auto entity = expected.find("&#x7f;"); entity != std::string::npos)
            expected.replace(entity, 6, "\x7f");
        EXPECT_EQ(named.status, 0) << p.name << named.err;
        EXPECT_EQ(namedClass, expected) << p.name;
        // The reader inflates the same catalog (the liars it refuses, above).
        if (p.kind != "lying-size") {
            const auto bytes = swc::read_file(PackagePath(p.name));
            const auto read = swc::unzipper(bytes).get_file("catalog.xml");
            EXPECT_EQ(std::string(read.begin(), read.end()), catalog.out) << p.name;
        }
    }
}
