// A package whose catalog makes the reader inflate more than one page may in all gives
// no page. Slow: it inflates a quarter of a gigabyte before it is refused.
#include "swc/store/db.h"
#include "swc/store/fill_swf_page.h"

#include "fla/component/SwfPage.h"
#include "fla/document/Fla.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

TEST(PageInflation, PageThatInflatesTooMuchInAllIsRefused)
{
    testing_support::TempDir store;
    const auto r = testing_support::RunCommand({testing_support::SystemPython(),
                                                (testing_support::SourceDir() / "testing/swc_catalogs.py").string(),
                                                store.Path().string(), "--greedy"});
    ASSERT_EQ(r.status, 0) << r.err;
    swc::db::path_to_db::set(store.Path().string());
    Fla::CFla document;
    Fla::CSwfPage& page = *document.m_SwfPages.Adopt(document.m_SwfPages.Fabricate(Fla::MediaSwfEmpty));
    EXPECT_TRUE(swc::db::is_in_db("mx.Greedy"));
    EXPECT_FALSE(swc::fill_swf_page("mx.Greedy", page));
}
