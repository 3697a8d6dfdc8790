#include "vexa/extractor/formats.h"
#include "vexa/tests/ExtractSupport.h"
#include "vexa/tree/namer.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

using testing_support::TempDir;
using vexa::extractor::format_row;
using vexa::extractor::format_table;
using vexa::extractor::writer;
using vexa::tree::resource_kind;

namespace {

// A small movie of the corpus that holds objects of the group.
const char* MovieOf(resource_kind kind)
{
    switch (kind) {
    case resource_kind::images: return "swf-tags/DefineBitsLossless.swf";
    case resource_kind::shapes: return "swf-tags/DefineShape3.swf";
    case resource_kind::morphs: return "swf-tags/DefineMorphShape-MX.swf";
    case resource_kind::fonts: return "swf-tags/DefineFont2-CS6.swf";
    case resource_kind::texts: return "swf-tags/DefineText2-MX.swf";
    case resource_kind::sounds: return "swf-tags/DefineSound.swf";
    case resource_kind::video: return "swf-tags/DefineVideoStream.swf";
    case resource_kind::buttons: return "swf-tags/DefineButton-MX.swf";
    case resource_kind::sprites: return "swf-tags/DefineSprite.swf";
    case resource_kind::frames: return "swf-tags/DefineShape3.swf";
    case resource_kind::scripts: return "swf-tags/DoAction-CS6.swf";
    }
    return "";
}

// How each kind of file the extraction writes begins, by the end of its name: the
// judge of whether a file is what its name says.
struct Signature {
    const char* ending;
    std::string_view start;
    std::size_t at = 0;
};

const Signature kSignatures[] = {
    {".swf", "WS", 1},
    {".fla", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"},
    {".png", "\x89PNG\r\n\x1A\n"},
    {".jpg", "\xFF\xD8\xFF"},
    {".gif", "GIF8"},
    {".wav", "WAVE", 8},
    {".mp3", "\xFF"},
    {".flv", "FLV\x01"},
    {".avi", "AVI ", 8},
    {".mpg", std::string_view("\x00\x00\x01\xB3", 4)},
    {".txt", "\xFF\xFE"},
    {".html", "\xFF\xFE"},
    {".rtf", "{\\rtf"},
    {".as", "\xFF\xFE"},
};

bool EndsWith(const std::string& name, std::string_view ending)
{
    return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// The endings a row's files may have: its extension, or those its writer chooses
// among by the content.
std::vector<std::string> EndingsOf(const format_row& row)
{
    if (row.extension != nullptr)
        return {row.extension};
    if (row.writes == writer::picture)
        return {".png", ".jpg", ".gif"};
    if (row.writes == writer::recording)
        return {".wav", ".mp3", ".dat", ".nel"};
    return {};
}

// What is wrong with one file written for `row`: empty when its name ends as the row
// says and its bytes begin as such a file's do.
std::string Judge(const std::filesystem::path& file, const format_row& row)
{
    const std::string name = file.filename().string();
    const auto endings = EndingsOf(row);
    const auto ending = std::find_if(endings.begin(), endings.end(), [&](const std::string& e) { return EndsWith(name, e); });
    if (ending == endings.end())
        return name + " does not end as a file of format " + row.option + " does";
    const auto bytes = testing_support::ReadBytes(file);
    const std::string content(bytes.begin(), bytes.end());
    for (const Signature& s : kSignatures)
        if (EndsWith(name, s.ending)) {
            if (content.compare(s.at, s.start.size(), s.start) != 0)
                return name + " does not begin as a " + s.ending + " file does";
            return {};
        }
    // The stored data of a sound has no form of its own to check.
    return row.writes == writer::recording ? std::string() : name + " is of no kind this test knows";
}

} // namespace

// Every format of every group's table is one the driver takes: the group is written,
// nothing is left out or refused, and every file is what the row says it is.
TEST(Formats, EveryFormatOfEveryGroupWritesItsFiles)
{
    TempDir dir;
    for (const format_table& table : vexa::extractor::format_tables) {
        const auto movie = testing_support::ReadBytes(testing_support::CorpusPath(MovieOf(table.kind)));
        const std::string group = vexa::tree::group_namer().get_name(table.kind);
        for (const format_row& row : table.rows) {
            SCOPED_TRACE(group + " " + row.option);
            const auto out = dir / group / row.option;
            RecordingInterface log;
            ASSERT_TRUE(Extract(movie, Codes({{table.kind, row.code}}), out, log));
            EXPECT_EQ(log.warnings, std::vector<std::string>{});
            const auto files = FilesBelow(out);
            ASSERT_FALSE(files.empty());
            for (const std::string& file : files) {
                EXPECT_EQ(file.rfind(group + "/", 0), 0u) << file;
                EXPECT_EQ(Judge(out / file, row), "");
            }
        }
    }
}

// A code that is no row of its group's table, as a settings file edited by hand may
// hold: a group of movies writes its FLA documents; the scripts, which have no such
// form, are left out with a warning and the other groups are written.
TEST(Formats, ACodeOfNoRowWritesTheDocumentOrLeavesTheScriptsOut)
{
    const struct {
        resource_kind kind;
        vexa::extractor::format code;
    } documents[] = {{resource_kind::images, 7}, {resource_kind::texts, 5}, {resource_kind::shapes, 2},
                     {resource_kind::video, 99}};
    TempDir dir;
    for (const auto& c : documents) {
        const std::string group = vexa::tree::group_namer().get_name(c.kind);
        SCOPED_TRACE(group);
        RecordingInterface log;
        const auto out = dir / group;
        ASSERT_TRUE(Extract(testing_support::ReadBytes(testing_support::CorpusPath(MovieOf(c.kind))),
                            Codes({{c.kind, c.code}}), out, log));
        EXPECT_EQ(log.warnings, std::vector<std::string>{});
        const auto files = FilesBelow(out);
        ASSERT_FALSE(files.empty());
        for (const std::string& file : files)
            EXPECT_EQ(Judge(out / file, vexa::extractor::movie_formats[1]), "");
    }

    RecordingInterface log;
    const auto out = dir / "scripts";
    ASSERT_TRUE(Extract(testing_support::ReadBytes(testing_support::CorpusPath("swf-tags/DoAction-CS6.swf")),
                        Codes({{resource_kind::scripts, 4}, {resource_kind::frames, 0}}), out, log));
    EXPECT_EQ(log.warnings,
              std::vector<std::string>{"Scripts: this script format is not available yet; the group is left out."});
    EXPECT_EQ(FilesBelow(out), std::vector<std::string>{"Frames/Frame 0.swf"});
}
