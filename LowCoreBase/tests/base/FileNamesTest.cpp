/*
 * Checks name sanitizing against a table of inputs, the byte cut of long names, and the lexical
 * test for a path lying below a folder.
 */
#include "LowCoreBase/base/FileNames.h"

#include <gtest/gtest.h>

TEST(FileNames, SanitizeTable)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"Image 12", "Image 12"},
        {"a/b", "a_b"},
        {"../up", ".._up"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {std::string("nul\0byte", 8), "nul_byte"},
        {"tab\there\nline", "tab_here_line"},
        {"del\x7F", "del_"},
        {"c1\xC2\x85", "c1_"},              // U+0085, a C1 control
        {"caf\xC3\xA9", "caf\xC3\xA9"},     // valid UTF-8 stays
        {"bad\xFF", "bad\xEF\xBF\xBD"},     // an invalid byte becomes U+FFFD
        {"On keypress \"/\"", "On keypress \"_\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SanitizeFileName(c.in), c.out) << c.in;
}

TEST(FileNames, LongNamesAreCutAtACharacterBoundary)
{
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\xC3\xA9";   // two bytes each
    const std::string cut = SanitizeFileName(accents);
    // The 300-byte case shows the default limit is 255; of these 400 bytes, byte 255 is a
    // continuation byte, so the cut backs up to 254, and with a limit of 9 it backs up to 8.
    EXPECT_EQ(cut.size(), 254u);
    EXPECT_EQ(SanitizeFileName(accents, 9).size(), 8u);
    EXPECT_EQ(SanitizeFileName(std::string(300, 'x')).size(), 255u);
}

TEST(FileNames, InsideFolder)
{
    EXPECT_TRUE(IsInsideFolder("/out", "/out/Images/Image 1.png"));
    EXPECT_TRUE(IsInsideFolder("out/", "out/Texts/a.txt"));
    // Only normalized paths are compared, so /out/a/../b counts as /out/b while /out/a/../../x
    // escapes.
    EXPECT_TRUE(IsInsideFolder("/out", "/out/a/../b"));
    EXPECT_FALSE(IsInsideFolder("/out", "/out/../etc/passwd"));
    EXPECT_FALSE(IsInsideFolder("/out", "/out"));
    EXPECT_FALSE(IsInsideFolder("/out", "/outside/x"));
    EXPECT_FALSE(IsInsideFolder("/out", "relative/x"));
    EXPECT_FALSE(IsInsideFolder("/out", "/out/a/../../x"));
}
