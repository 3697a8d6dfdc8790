// Filling a compiled-clip page from a stored package's catalog: what each part of the
// catalog becomes, and every way a package can fail to give a page.
#include "swc/store/db.h"
#include "swc/store/fill_swf_page.h"

#include "fla/component/SwfPage.h"
#include "fla/document/Fla.h"

#include "swc/tests/PackageFixtures.h"

#include <set>

namespace fs = std::filesystem;
using testing_support::RunCommand;

namespace {

// The packages of testing/swc_catalogs.py, written straight into a store folder.
class Catalog : public ::testing::Test {
protected:
    // Runs once for the suite: the script writes every package, and a catalogs.txt listing them,
    // into the temporary store, and must exit with status 0.
    static void SetUpTestSuite()
    {
        store = std::make_unique<testing_support::TempDir>();
        const auto r = RunCommand({testing_support::SystemPython(),
                                   (testing_support::SourceDir() / "testing/swc_catalogs.py").string(),
                                   store->Path().string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static void TearDownTestSuite() { store.reset(); }

    // path_to_db is process-wide, so each test sets it again; NoStoreNoPage points it at another
    // folder.
    void SetUp() override { swc::db::path_to_db::set(store->Path().string()); }

    // A new page held by this test's document, so no page from an earlier call is reused.
    Fla::CSwfPage& NewPage() { return *document.m_SwfPages.Adopt(document.m_SwfPages.Fabricate(Fla::MediaSwfEmpty)); }

    // The store file of a class, named the way copy_to_db names it: the class name and ".cm".
    static fs::path PackageOf(const std::string& cls) { return store->Path() / (cls + ".cm"); }

    // What unzip makes of an entry of a stored package.
    static std::string Unzipped(const std::string& cls, const std::string& entry)
    {
        // unzip -p writes the entry to standard output, and that output is the reference the page
        // is compared with.
        const auto r = RunCommand({"unzip", "-p", PackageOf(cls).string(), entry});
        EXPECT_EQ(r.status, 0) << cls << " " << entry << ": " << r.err;
        return r.out;
    }

    static inline std::unique_ptr<testing_support::TempDir> store;
    // gtest builds a fixture for each test, so each test gets its own document.
    Fla::CFla document;
};

const Fla::CSwfNode* NodeNamed(const Fla::CSwfNodeSet& nodes, const std::string& name)
{
    for (const Fla::CSwfNode& node : nodes)
        if (node.m_Name == name)
            return &node;
    return nullptr;
}

std::vector<std::string> ParameterNames(const Fla::CSwfPage& page)
{
    std::vector<std::string> names;
    for (const Fla::CSwfParameter& p : page.m_Parameters)
        names.push_back(p.m_Name);
    return names;
}

} // namespace

TEST_F(Catalog, FixturesAreWellFormedPackages)
{
    // Without unzip or xmllint the test returns before checking anything.
    if (!testing_support::RequireTool("unzip", "unzip") || !testing_support::RequireTool("xmllint", "libxml2-utils"))
        return;
    std::ifstream listed(store->Path() / "catalogs.txt");
    std::set<std::string> seen;
    // The loop's increment records each class after its catalog has been linted from standard
    // input.
    for (std::string cls; std::getline(listed, cls); seen.insert(cls)) {
        const auto lint = RunCommand({"xmllint", "--noout", "-"}, Unzipped(cls, "catalog.xml"));
        EXPECT_EQ(lint.status, 0) << cls << ": " << lint.err;
    }
    // seen is a set, so a count of 1 only says the class was listed.
    for (const char* cls : {"mx.controls.Button", "mx.controls.List", "mx.controls.Unlisted", "mx.controls.BadIcon",
                            "mx.missing.Icon", "mx.NoComponent", "mx.Deep"})
        EXPECT_EQ(seen.count(cls), 1u) << cls;
    // The packages meant to lack an entry do lack it, and the full one has every entry.
    const auto list = [](const std::string& cls) { return RunCommand({"unzip", "-l", PackageOf(cls).string()}).out; };
    EXPECT_EQ(list("mx.missing.Implementation").find(" Button.swf\n"), std::string::npos);
    EXPECT_EQ(list("mx.missing.Icon").find(" Button.png\n"), std::string::npos);
    EXPECT_EQ(list("mx.missing.Source").find(" ButtonSkin.as\n"), std::string::npos);
    for (const char* entry : {" Button.swf\n", " Button.png\n", " ButtonSkin.as\n", " mx/controls/Button.as\n"})
        EXPECT_NE(list("mx.controls.Button").find(entry), std::string::npos) << entry;
}

TEST_F(Catalog, FillsEveryPartOfThePage)
{
    if (!testing_support::RequireTool("unzip", "unzip"))
        return;
    Fla::CSwfPage& page = NewPage();
    ASSERT_TRUE(swc::fill_swf_page("mx.controls.Button", page));

    EXPECT_EQ(page.m_Name, "Button");
    EXPECT_EQ(page.m_PageId, "Button");
    EXPECT_EQ(page.m_Entry.m_Linkage, "Button");
    EXPECT_EQ(page.m_ClassName, "mx.controls.Button");
    EXPECT_EQ(page.m_Tooltip, "A push button");
    // Only xmax is given: the others read as 0.
    EXPECT_EQ(page.m_MovieBounds.m_XMin, 0);
    EXPECT_EQ(page.m_MovieBounds.m_XMax, 1000);
    EXPECT_EQ(page.m_MovieBounds.m_YMin, 0);
    EXPECT_EQ(page.m_MovieBounds.m_YMax, 0);
    // The page's source is the catalog with the NUL that fill_swf_page_impl appends.
    EXPECT_EQ(page.m_Source, Unzipped("mx.controls.Button", "catalog.xml") + std::string(1, '\0'));

    const auto bytes = [](const Fla::CSwfFile& file) {
        return std::string(file.m_Data.m_Buffer.begin(), file.m_Data.m_Buffer.end());
    };
    EXPECT_EQ(page.m_Implementation.m_Name, "Button.swf");
    EXPECT_EQ(bytes(page.m_Implementation), Unzipped("mx.controls.Button", "Button.swf"));
    EXPECT_EQ(page.m_LivePreview.m_Name, "ButtonPreview.swf");
    EXPECT_EQ(bytes(page.m_LivePreview), Unzipped("mx.controls.Button", "ButtonPreview.swf"));
    // With no customUI entry named, that file keeps its empty state.
    EXPECT_EQ(page.m_CustomUI.m_Name, "");
    EXPECT_TRUE(page.m_CustomUI.m_Data.m_Buffer.empty());
    // 3 by 2 is the size of the decoded icon image.
    EXPECT_EQ(page.m_Icon.GetWidth(), 3);
    EXPECT_EQ(page.m_Icon.GetHeight(), 2);

    // The component and its assets, with their scripts and nested includes; the second
    // asset of a name collapses into the first.
    const Fla::CSwfNode& root = page.m_Node;
    EXPECT_EQ(root.m_Name, "Button");
    EXPECT_EQ(root.m_FileName, "Button.swf");
    // m_Modified is the catalog's number as given; Arrow has no modified attribute and reads 0.
    EXPECT_EQ(root.m_Modified, 1128633346u);
    EXPECT_EQ(root.m_SourceName, "mx/controls/Button");
    EXPECT_EQ(root.m_Script, Unzipped("mx.controls.Button", "mx/controls/Button.as"));
    ASSERT_EQ(root.m_Children.size(), 2u);
    const Fla::CSwfNode* arrow = NodeNamed(root.m_Children, "Arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->m_Modified, 0u);
    const Fla::CSwfNode* skin = NodeNamed(root.m_Children, "ButtonSkin");
    ASSERT_NE(skin, nullptr);
    // Every node takes the implementation's file name, assets included.
    EXPECT_EQ(skin->m_FileName, "Button.swf");
    EXPECT_EQ(skin->m_Modified, 7u);
    EXPECT_EQ(skin->m_SourceName, "ButtonSkin");
    EXPECT_EQ(skin->m_Script, Unzipped("mx.controls.Button", "ButtonSkin.as"));
    const Fla::CSwfNode* border = NodeNamed(skin->m_Includes, "Border");
    ASSERT_NE(border, nullptr);
    EXPECT_NE(NodeNamed(border->m_Includes, "Inner"), nullptr);
    // Includes nest two levels (Border, then Inner), and exportAfter is kept apart from them.
    EXPECT_NE(NodeNamed(skin->m_ExportAfter, "UIObject"), nullptr);
}

TEST_F(Catalog, ParametersTakeTypesDefaultsAndChoices)
{
    Fla::CSwfPage& page = NewPage();
    ASSERT_TRUE(swc::fill_swf_page("mx.controls.Button", page));
    // Methods before properties within a class; "notShown" has no Inspectable, and the
    // second class's "color" loses to the first's.
    struct Expected {
        std::string name;
        Fla::CSwfParameter::Type type;
        std::vector<std::string> values;
        std::uint32_t selected;
        std::string category;
        std::uint8_t flags;
    };
    using T = Fla::CSwfParameter;
    // The order is the catalog's: each class's methods, then its properties, then the next class;
    // "color" is Unknown because its type is none of TypeOfName's names, and "data", an Array,
    // keeps no values.
    const std::vector<Expected> expected = {
        {"toggle", T::Boolean, {"false"}, 0, "", 0},
        {"width", T::Number, {"100"}, 0, "", 0},
        {"label", T::String, {"Push"}, 0, "Text", 1},
        {"labelPlacement", T::List, {"", "left", "center", "right"}, 2, "", 0},
        {"color", T::Unknown, {"#FF0000"}, 0, "", 0},
        {"icon", T::String, {""}, 0, "", 0},
        {"data", T::Array, {}, 0, "", 0},
        {"wsdl", T::WebServiceUrl, {""}, 0, "", 0},
        {"operation", T::WebServiceOperation, {""}, 0, "", 0},
        {"choices", T::List, {"", "a", "b"}, 0, "", 0},
    };
    // The size is asserted first so the loop's indexing stays inside both vectors.
    ASSERT_EQ(page.m_Parameters.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Fla::CSwfParameter& p = page.m_Parameters[i];
        const Expected& e = expected[i];
        // SCOPED_TRACE adds the parameter name to any failure inside the loop.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(p.m_Name, e.name);
        EXPECT_EQ(p.m_Text2, e.name);
        EXPECT_EQ(p.m_Type, e.type);
        EXPECT_EQ(p.m_Values, e.values);
        EXPECT_EQ(p.m_Selected, e.selected);
        EXPECT_EQ(p.m_Text3, e.category);
        EXPECT_EQ(p.m_Flags, e.flags);
    }
    // Every parameter draws its own identifier from the document.
    EXPECT_NE(page.m_Parameters[0].m_Identifier, page.m_Parameters[1].m_Identifier);
}

TEST_F(Catalog, InspectableListChoosesTheParameters)
{
    // mx.controls.List has an InspectableList that keeps two members; mx.controls.Unlisted has
    // none, so every member with an Inspectable child becomes a parameter, in catalog order.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"mx.controls.List", {"rowCount", "editable"}},
        {"mx.controls.Unlisted", {"rowCount", "editable", "multipleSelection", "labels", "data"}},
    };
    for (const auto& [cls, names] : cases) {
        Fla::CSwfPage& page = NewPage();
        ASSERT_TRUE(swc::fill_swf_page(cls, page)) << cls;
        EXPECT_EQ(ParameterNames(page), names) << cls;
    }
}

TEST_F(Catalog, IconThatDoesNotDecodeLeavesThePageWithoutOne)
{
    // A fresh page gives the icon size a page has before any icon is set.
    const Fla::CSwfPage& fresh = NewPage();
    Fla::CSwfPage& page = NewPage();
    ASSERT_TRUE(swc::fill_swf_page("mx.controls.BadIcon", page));
    EXPECT_EQ(page.m_Icon.GetWidth(), fresh.m_Icon.GetWidth());
    EXPECT_EQ(page.m_Icon.GetHeight(), fresh.m_Icon.GetHeight());
    // The rest of the page is still filled, and fill_swf_page answered true.
    EXPECT_EQ(page.m_ClassName, "mx.controls.BadIcon");
    EXPECT_FALSE(page.m_Parameters.empty());
}

TEST_F(Catalog, PackagesThatGiveNoPageAnswerFalse)
{
    // "../mx.controls.Button", "mx/controls/Button" and "" fail is_class_name before any file is
    // read; mx.Absent has no store file, so read_file answers empty; mx.Deep throws too_deep past
    // kMaxNodeDepth.
    for (const std::string cls : {
             "mx.missing.Implementation", "mx.missing.Icon", "mx.missing.Source", // a named entry is missing
             "mx.NoComponent", "mx.NotAnArchive", "mx.Absent",                   // nothing to read
             "mx.Deep",                                                           // includes nested too deep
             "../mx.controls.Button", "mx/controls/Button", "",                   // not class names
         }) {
        Fla::CSwfPage& page = NewPage();
        EXPECT_FALSE(swc::fill_swf_page(cls, page)) << cls;
    }
}

TEST_F(Catalog, NoStoreNoPage)
{
    // Set to a folder without packages, as the nearest thing to an unset store.
    testing_support::TempDir empty;
    // path_to_db::set throws for an empty path, so the store cannot be made unset here.
    swc::db::path_to_db::set(empty.Path().string());
    Fla::CSwfPage& page = NewPage();
    EXPECT_FALSE(swc::fill_swf_page("mx.controls.Button", page));
    // fill_swf_page answers false before touching the page, so the class name stays empty.
    EXPECT_TRUE(page.m_ClassName.empty());
}
