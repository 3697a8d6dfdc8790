// swftool roundtrip writes back what it read: fixed-point fields that need every bit
// of their integers come out as they went in.
#include "LowCore/core/TagTable.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testing_support;

namespace {

std::filesystem::path Swftool() { return std::filesystem::path(QUENBY_BINARY_DIR) / "tools" / "swftool"; }

// A PlaceObject3 of character 1 at depth 1 with a matrix and a blur filter.
//   flags: has matrix, has character; has filter list
//   matrix: has scale, 26-bit fields, scale x and y 0x01000001 (256 and 1/65536),
//           no rotation, 0-bit translation
//   filters: one blur, blur x 0x12345678 (4660.3377...), blur y 1.0, one pass
const Bytes kPlacement = {0x06, 0x01, 0x01, 0x00, 0x01, 0x00,
                          0xE9, 0x00, 0x00, 0x01, 0x40, 0x00, 0x00, 0x40,
                          0x01, 0x01, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x01, 0x00, 0x08};

} // namespace

TEST(SwftoolRoundTrip, FixedPointFieldsKeepEveryBit)
{
    ASSERT_TRUE(std::filesystem::exists(Swftool())) << "build the swftool target: " << Swftool();
    TempDir dir;
    const Bytes movie = MakeMovie(8, {{SwfTag::PlaceObject3, kPlacement}, {SwfTag::ShowFrame, {}}});
    WriteBytes(dir / "in.swf", movie);
    const CommandResult run = RunCommand({Swftool().string(), "roundtrip", (dir / "in.swf").string(), (dir / "out.swf").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes written = ReadBytes(dir / "out.swf");
    EXPECT_EQ(HexBytes(TagBody(written, SwfTag::PlaceObject3)), HexBytes(kPlacement));
    EXPECT_EQ(HexBytes(written), HexBytes(movie));
}

// The tool names its build as the suite's other programs do; a broken movie gets the
// reader's reason in words, the code only after them.
TEST(SwftoolProgram, SaysItsVersionAndWhyAMovieDoesNotRead)
{
    const CommandResult version = RunCommand({Swftool().string(), "--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "swftool 0.1\n");

    TempDir dir;
    WriteBytes(dir / "cut.swf", {'C', 'W', 'S', 6, 40, 0, 0, 0, 0x78, 0x9c, 1, 2, 3, 4});
    const CommandResult cut = RunCommand({Swftool().string(), "dump", (dir / "cut.swf").string()});
    EXPECT_EQ(cut.status, 1);
    ASSERT_NE(cut.err.find("(code 0x8"), std::string::npos) << cut.err;
    for (std::size_t at = cut.err.find("0x8"); at != std::string::npos; at = cut.err.find("0x8", at + 1))
        EXPECT_EQ(cut.err.compare(at - 6, 6, "(code "), 0) << "a code not after its words:\n" << cut.err;
    EXPECT_NE(cut.err.find("is not a readable SWF movie"), std::string::npos) << cut.err;
}
