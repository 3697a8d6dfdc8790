#include "appbase/shared/JobLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace app;

namespace {

constexpr double kFontSize = 11.0;

// The log as two plain lists, line by line: what every reader of a job log must see.
struct ListedLog {
    std::vector<std::string> plain;
    std::vector<StyledLine> local;
};

// Appends the same lines to the log and to the lists.
struct Writer {
    JobLog& log;
    ListedLog& lists;

    void Both(const std::string& plain, const std::string& local, LogKind kind)
    {
        log.Append(plain, local, kind);
        lists.plain.push_back(plain);
        lists.local.push_back({local, kind, StyleFor(kind, kFontSize)});
    }
    void Plain(const std::string& plain)
    {
        log.AppendPlain(plain);
        lists.plain.push_back(plain);
    }
    void Local(const std::string& local, LogKind kind)
    {
        log.AppendLocal(local, kind);
        lists.local.push_back({local, kind, StyleFor(kind, kFontSize)});
    }
    void Styled(const std::string& local, LogKind kind, const LogStyle& style)
    {
        log.AppendLocal(local, kind, style);
        lists.local.push_back({local, kind, style});
    }
};

void ExpectSameLines(const std::vector<StyledLine>& got, const std::vector<StyledLine>& want, std::size_t from)
{
    ASSERT_EQ(got.size(), want.size() - std::min(from, want.size())) << "from " << from;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, want[from + i].text) << "line " << from + i;
        EXPECT_EQ(got[i].kind, want[from + i].kind) << "line " << from + i;
        EXPECT_EQ(got[i].style, want[from + i].style) << "line " << from + i;
    }
}

// Every reader of the log against the lists.
void ExpectReadsAsListed(const JobLog& log, const ListedLog& lists)
{
    EXPECT_EQ(log.Plain(), lists.plain);
    EXPECT_EQ(log.HasPlain(), !lists.plain.empty());
    EXPECT_EQ(log.LocalSize(), lists.local.size());
    ExpectSameLines(log.Local(), lists.local, 0);
    for (std::size_t from : {std::size_t{1}, lists.local.size() / 2, lists.local.size() - 1, lists.local.size(),
                             lists.local.size() + 3})
        ExpectSameLines(log.LocalFrom(from), lists.local, from);
    // Read a few at a time, as the console prints a long log.
    std::vector<StyledLine> batched;
    for (std::vector<StyledLine> batch; !(batch = log.LocalFrom(batched.size(), 7)).empty();) {
        EXPECT_LE(batch.size(), 7u);
        batched.insert(batched.end(), batch.begin(), batch.end());
    }
    ExpectSameLines(batched, lists.local, 0);
    EXPECT_TRUE(log.LocalFrom(0, 0).empty());
    for (LogKind kind : {LogKind::Message, LogKind::Warning, LogKind::Error, LogKind::CriticalError})
        EXPECT_EQ(log.LocalCount(kind), static_cast<std::size_t>(std::count_if(
                                            lists.local.begin(), lists.local.end(),
                                            [kind](const StyledLine& l) { return l.kind == kind; })));
    const std::vector<std::string> probes = {"; the group is left out.", "The movie cannot be read: ", "Frame 4999",
                                             "never logged", std::string(1, '\0')};
    for (const std::string& probe : probes) {
        const auto has = [&](std::string_view line) { return line.find(probe) != std::string_view::npos; };
        EXPECT_EQ(log.AnyPlain(has), std::any_of(lists.plain.begin(), lists.plain.end(), has)) << probe;
    }
}

// A job's log: the start, thousands of object lines (more than a block of text holds),
// translated lines, warnings, errors, a group left out, lines of one log only, a line of
// a style of its own, empty lines, a line longer than a block, bytes of every value.
void WriteAJob(Writer& w, int objects)
{
    w.Both("SWF objects extraction started.", "Extraction des objets commencée.", LogKind::Message);
    w.Both("Scripts: this script format is not available yet; the group is left out.",
           "Scripts: this script format is not available yet; the group is left out.", LogKind::Warning);
    for (int i = 0; i < objects; ++i) {
        const std::string line = "Extracting Frames/Frame " + std::to_string(i) + "...";
        w.Both(line, line, LogKind::Message);
        if (i % 1000 == 999)
            w.Both("Font #" + std::to_string(i) + " not found", "Police " + std::to_string(i) + " introuvable",
                   LogKind::Warning);
    }
    w.Both("", "", LogKind::Message);
    w.Both("plain only in words", "", LogKind::Warning);
    w.Both("", "shown only in words", LogKind::Error);
    w.Both(std::string(100'000, 'x'), std::string(70'000, 'y'), LogKind::Error);
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    w.Both(bytes, bytes, LogKind::Message);
    w.Plain("Error exporting resources from movie.swf.");
    w.Local("Could not extract the objects of movie.swf.", LogKind::CriticalError);
    w.Styled("The reason, as a plain line", LogKind::CriticalError, LogStyle{});
    w.Styled("Another reason", LogKind::Error, LogStyle{20.0, true, 0.1, 0.2, 0.3, 0.5});
    w.Local("SWF objects extraction cancelled by user.", LogKind::Error);
}

} // namespace

// The log keeps its lines compactly; what it gives back must be what was appended, line
// for line, whatever the reader.
TEST(JobLog, EveryReaderSeesTheLinesAsAppended)
{
    JobLog log(kFontSize);
    ListedLog lists;
    Writer w{log, lists};
    ExpectReadsAsListed(log, lists);
    WriteAJob(w, 5000);
    ExpectReadsAsListed(log, lists);

    // A new job starts from nothing: no lines, no counts, and styles of its own afresh.
    log.Clear();
    lists = {};
    ExpectReadsAsListed(log, lists);
    EXPECT_EQ(log.LocalCount(LogKind::Warning), 0u);
    w.Styled("first", LogKind::Warning, LogStyle{9.0, false, 1, 1, 1, 1});
    w.Local("second", LogKind::Warning);
    w.Both("third", "troisième", LogKind::Message);
    ExpectReadsAsListed(log, lists);
    WriteAJob(w, 300);
    ExpectReadsAsListed(log, lists);
}

// The job's thread appends while the main thread reads: a reader taking the new lines
// as they come sees each once, in order, and the counts never run ahead of the lines.
TEST(JobLog, LinesReadWhileAppendedArriveWholeAndInOrder)
{
    JobLog log(kFontSize);
    constexpr int kLines = 20000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < kLines; ++i)
            log.Append("Extracting Frames/Frame " + std::to_string(i) + "...",
                       "Extracting Frames/Frame " + std::to_string(i) + "...",
                       i % 10 == 0 ? LogKind::Warning : LogKind::Message);
        done = true;
    });
    std::vector<StyledLine> read;
    for (bool last = false; !last;) {
        last = done.load();
        const std::size_t warningsBefore = log.LocalCount(LogKind::Warning);
        const auto batch = log.LocalFrom(read.size(), 512);
        read.insert(read.end(), batch.begin(), batch.end());
        EXPECT_LE(warningsBefore, (log.LocalSize() + 9) / 10);
        last = last && batch.empty();
    }
    writer.join();
    ASSERT_EQ(read.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i) {
        ASSERT_EQ(read[i].text, "Extracting Frames/Frame " + std::to_string(i) + "...");
        ASSERT_EQ(read[i].kind, i % 10 == 0 ? LogKind::Warning : LogKind::Message);
    }
    EXPECT_EQ(log.LocalCount(LogKind::Warning), static_cast<std::size_t>(kLines / 10));
}
