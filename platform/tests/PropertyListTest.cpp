/*
 * Checks the property-list code through a round trip of every value kind, a two-way exchange with
 * Python's plistlib, refusal of malformed or too-deep text, and refusal of control characters XML
 * cannot hold. It also checks that a long list is written to a file exactly as serialized, and
 * that numbers compare across kinds. Serialize, Parse, ReadFile and WriteFile signal failure by a
 * false result, and some of them take a string that receives the reason.
 */
#include "platform/foundation/PropertyList.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform::plist;
using testing_support::RunCommand;
using testing_support::SystemPython;
using testing_support::TempDir;

namespace {

// Holds one of each kind plus awkward values: 1<<40 needs more than 32 bits, 0.1 has no exact
// binary form, the text has the XML specials <, & and " plus a non-ASCII character, the data
// includes 0 and 0xFF, and a dictionary is nested.
Dictionary Sample()
{
    Dictionary inner;
    inner.Set("flag", Value(false));
    Dictionary d;
    d.Set("bool", Value(true));
    d.Set("int", Value(-42));
    d.Set("big", Value(static_cast<long long>(1) << 40));
    d.Set("real", Value(16.0));
    d.Set("fraction", Value(0.1));
    d.Set("text", Value("a < b & \"c\" \xC3\xA9"));
    d.Set("empty", Value(""));
    d.Set("data", Value(Data{{0, 1, 2, 0xFF, 0xFE}}));
    d.Set("date", Value(Date{1234567890}));
    d.Set("list", Value(Array{Value(1), Value("two"), Value(3.5)}));
    d.Set("dict", Value(inner));
    return d;
}

} // namespace

TEST(PropertyList, EveryKindWritesAndReadsBack)
{
    const Value original(Sample());
    const auto text = Serialize(original);
    ASSERT_TRUE(text);
    const auto back = Parse(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, original);
    // Kinds stay apart: the real 16 is not the integer 16.
    EXPECT_TRUE(back->AsDictionary()->Find("real")->AsReal());
    EXPECT_TRUE(back->AsDictionary()->Find("int")->AsInteger());
    EXPECT_TRUE(back->AsDictionary()->Find("bool")->AsBoolean());
}

// Python's plistlib judges the files: what we write it reads with bool, int and float
// kept apart, and what it writes we read back.
TEST(PropertyList, PlistlibReadsOursAndWeReadPlistlibs)
{
    if (!testing_support::RequireTool(SystemPython(), "python3"))
        return;
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "ours.plist", Value(Sample())));
    // The script checks our file from argv[1] with asserts and writes its own file to argv[2]; a
    // failed assert gives a nonzero status with the traceback in err.
    const auto check = RunCommand({SystemPython(), "-c",
                                   "import plistlib,sys,datetime\n"
                                   "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                                   "assert d['bool'] is True and d['dict']['flag'] is False\n"
                                   "assert type(d['int']) is int and d['int']==-42 and d['big']==1<<40\n"
                                   "assert type(d['real']) is float and d['real']==16.0 and d['fraction']==0.1\n"
                                   "assert d['text']=='a < b & \"c\" \\u00e9' and d['empty']==''\n"
                                   "assert d['data']==bytes([0,1,2,255,254])\n"
                                   "assert d['date']==datetime.datetime(2009,2,13,23,31,30)\n"
                                   "assert d['list']==[1,'two',3.5] and type(d['list'][0]) is int\n"
                                   "plistlib.dump({'b':False,'i':7,'r':2.0,'s':'x','l':[True],'n':{},"
                                   "'dt':datetime.datetime(1970,1,2),'by':b'\\x00abc'},"
                                   "open(sys.argv[2],'wb'))\n",
                                   (dir / "ours.plist").string(), (dir / "theirs.plist").string()});
    ASSERT_EQ(check.status, 0) << check.err;
    const auto theirs = ReadFile(dir / "theirs.plist");
    ASSERT_TRUE(theirs);
    const Dictionary& d = *theirs->AsDictionary();
    EXPECT_EQ(*d.Find("b"), Value(false));
    EXPECT_EQ(*d.Find("i"), Value(7));
    EXPECT_EQ(*d.Find("r"), Value(2.0));
    EXPECT_EQ(*d.Find("s"), Value("x"));
    EXPECT_EQ(*d.Find("l"), Value(Array{Value(true)}));
    EXPECT_EQ(*d.Find("n"), Value(Dictionary{}));
    // datetime(1970,1,2) is one day after the epoch, so Date counts seconds: 86400.
    EXPECT_EQ(*d.Find("dt"), Value(Date{86400}));
    EXPECT_EQ(*d.Find("by"), Value(Data{{0, 'a', 'b', 'c'}}));
}

TEST(PropertyList, MalformedTextIsRefused)
{
    const std::string open = "<plist version=\"1.0\">";
    std::string deep;
    // Each loop runs kMaxDepth + 2 times, nesting that many arrays, past the depth limit.
    for (int i = 0; i <= kMaxDepth + 1; ++i)
        deep += "<array>";
    for (int i = 0; i <= kMaxDepth + 1; ++i)
        deep += "</array>";
    // In order: a key with no value, a value with no key, trailing junk in an integer, a
    // non-numeric real, a bad date, characters outside base64, an unknown element, an empty plist,
    // unclosed elements and no text at all.
    const char* cases[] = {
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>a</string><string>b</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><real>one</real></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><data>@@@@</data></plist>",
        "<plist><thing/></plist>",
        "<plist></plist>",
        "<plist><dict>",
        "",
    };
    for (const char* text : cases) {
        std::string why;
        EXPECT_FALSE(Parse(text, &why)) << text;
        // Each refusal must also say why.
        EXPECT_FALSE(why.empty()) << text;
    }
    EXPECT_FALSE(Parse(open + deep + "</plist>"));
}

TEST(PropertyList, TextsThatXmlCannotCarryAreNotWritten)
{
    // U+0007 and U+0001 cannot appear in XML 1.0, while tab, LF and CR can and survive the round
    // trip below.
    EXPECT_FALSE(Serialize(Value("bell\a")));
    EXPECT_FALSE(WriteFile(TempDir() / "x.plist", Value("nul\x01")));
    const auto tabs = Serialize(Value("tab\tline\ncr\r"));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(*Parse(*tabs), Value("tab\tline\ncr\r"));
}

// A long list (a job's log of a line per frame) goes to its file in pieces: the file is
// the serialized text byte for byte, and a list refused for its text leaves no file.
TEST(PropertyList, ALongListIsWrittenAsItIsSerialized)
{
    Array lines;
    // Every line has & and <, so the escaping runs on each of the 20000 elements.
    for (int i = 0; i < 20000; ++i)
        lines.emplace_back("Extracting Frames/Frame " + std::to_string(i) + " & <more>...");
    Dictionary kept;
    kept.Set("Lines", Value(std::move(lines)));
    kept.Set("Panel", Value(2));
    const Value root(std::move(kept));
    const auto text = Serialize(root);
    ASSERT_TRUE(text);
    // 3u << 16 is 196,608 bytes.
    ASSERT_GT(text->size(), 3u << 16) << "several pieces";
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "log.plist", root));
    const auto written = testing_support::ReadBytes(dir / "log.plist");
    // The file must equal the Serialize output byte for byte.
    EXPECT_EQ(std::string(written.begin(), written.end()), *text);

    Array refused = *root.AsDictionary()->Find("Lines")->AsArray();
    // The bad line becomes element 20000, counting from 0, after the copied lines.
    refused.emplace_back("bell\a");
    std::string why;
    EXPECT_FALSE(WriteFile(dir / "refused.plist", Value(std::move(refused)), &why));
    // The reason quotes the path and names the element's index and the code point.
    EXPECT_EQ(why, "\"" + (dir / "refused.plist").string() +
                       "\" cannot be written: 20000 holds the control character U+0007, which a "
                       "property list cannot carry");
    // Exactly one entry: no refused.plist and no leftover partial file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "nothing left but log.plist";
}

TEST(PropertyList, NumbersCompareAcrossKinds)
{
    EXPECT_EQ(Value(true).NumberValue(), 1.0);
    EXPECT_EQ(Value(3).NumberValue(), 3.0);
    EXPECT_EQ(Value(2.5).NumberValue(), 2.5);
    // Only booleans, integers and reals have a number; numeric-looking text has none.
    EXPECT_FALSE(Value("1").NumberValue());
}
