#include "media/recoder/RetortUrl.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(RetortUrl, PathsBecomeAbsoluteFileUrls)
{
    const auto cwd = std::filesystem::current_path().string();
    EXPECT_EQ(FileUrlFromPath("/tmp/a b/x.avi"), "file:///tmp/a b/x.avi");
    EXPECT_EQ(FileUrlFromPath("movie/x.flv"), "file://" + cwd + "/movie/x.flv");
    EXPECT_EQ(FileUrlFromPath(""), "");
}

TEST(RetortUrl, UrlsNameThePathFfmpegOpens)
{
    EXPECT_EQ(PathOfFileUrl("file:///tmp/x.avi"), "///tmp/x.avi");
    EXPECT_EQ(PathOfFileUrl(FileUrlFromPath("/tmp/a:b?.avi")), "///tmp/a:b?.avi");
    EXPECT_EQ(PathOfFileUrl("file:x.avi"), "x.avi");
    EXPECT_EQ(PathOfFileUrl("/tmp/x.avi"), "/tmp/x.avi");
    EXPECT_EQ(PathOfFileUrl(""), "");
}
