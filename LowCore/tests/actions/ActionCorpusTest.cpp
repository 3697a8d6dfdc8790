// The action model against the real-world movies: every script reads and writes back
// byte for byte, and agrees with an independent decoder.
#include "LowCore/core/SWFStream.h"
#include "LowCore/inspect/PcodeListing.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/tests/support/ActionListingSupport.h"
#include "testing/helpers/ItemBytes.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

using namespace action_listing;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A script found in a movie, by the path of its tag ("3", or "7/2" inside a sprite).
struct Script {
    std::uint16_t code;
    Bytes body;   // the whole tag body
};

// Walks the tags of a movie from its bytes, into sprites, without the tag classes.
void CollectScripts(CSWFStream& s, const std::string& prefix, int depth, std::map<std::string, Script>& out)
{
    CSWFStream body;
    std::uint16_t code = 0;
    bool isLong = false;
    for (int index = 0; s.GetNexTag(&code, &isLong, &body); ++index) {
        const std::string path = prefix + std::to_string(index);
        if (code == 0)
            break;
        if (code == 12 || code == 59 || code == 34)
            out[path] = {code, Bytes(body.GetData(), body.GetData() + body.GetSize())};
        if (code == 39 && depth < 8 && body.GetSize() >= 4) {
            body.SetPosition(4);
            CollectScripts(body, path + "/", depth + 1, out);
        }
    }
}

struct Movie {
    std::uint8_t version = 0;
    std::map<std::string, Script> scripts;
};

Movie LoadScripts(const std::filesystem::path& path)
{
    const Bytes bytes = testing_support::ReadBytes(path);
    Movie movie;
    CSWFStream s;
    s.WriteBuf(bytes.data(), static_cast<unsigned long>(bytes.size()));
    s.SetPosition(0);
    CHeaderItem header(nullptr, kAnyStyle);
    if (!header.ReadSWF(&s))
        return movie;
    movie.version = header.m_Version;
    s.GetU16();
    CollectScripts(s, "", 0, movie.scripts);
    return movie;
}

// Where the action list starts in a tag body; -1 for a button without conditions.
long ScriptStart(const Script& script)
{
    if (script.code == 12)
        return 0;
    if (script.code == 59)
        return script.body.size() >= 2 ? 2 : -1;
    if (script.body.size() < 5)
        return -1;
    const long offset = script.body[3] | (script.body[4] << 8);
    return offset == 0 ? -1 : 3 + offset;
}

CSWFStream View(const Bytes& body, long start)
{
    CSWFStream s;
    const long size = static_cast<long>(body.size());
    s.Assign(start < size ? body.data() + start : nullptr, static_cast<unsigned long>(start < size ? size - start : 0));
    return s;
}

std::vector<Entry> ModelEntries(const Script& script, CSWF* document)
{
    const long start = ScriptStart(script);
    if (start < 0)
        return {};
    CSWFStream s = View(script.body, start);
    if (script.code != 34) {
        CActionsItem list(document, kAnyStyle);
        list.ReadSWF(&s);
        return ListActions(list);
    }
    CButtonCondActionsItem conditions(document, kAnyStyle);
    conditions.ReadSWF(&s);
    std::vector<Entry> entries;
    for (int i = 0; i < conditions.GetSize(); ++i) {
        const auto* c = static_cast<const CButtonCondActionItem*>(conditions.GetItem(i));
        const std::string line = ConditionLine(*c);
        entries.push_back({line, {line}});
        const auto actions = ListActions(*c->m_Actions);
        entries.insert(entries.end(), actions.begin(), actions.end());
    }
    return entries;
}

std::string Joined(const std::vector<std::string>& lines, size_t most)
{
    std::string s;
    for (size_t i = 0; i < lines.size() && i < most; ++i)
        s += lines[i] + "\n";
    return s;
}

// Where python3-yaswfp decodes a script, its actions and operands are the model's,
// action for action; the scripts it cannot decode are left out.
TEST(ActionCorpus, ScriptsAgreeWithYaswfp)
{
    std::vector<std::string> paths;
    for (const auto& p : testing_support::CorpusMovies())
        paths.push_back(p.string());
    ASSERT_FALSE(paths.empty()) << "no corpus movies under " << testing_support::CorpusDir();
    const auto listing = ParseListing(RunYaswfpListing(paths));
    int compared = 0;
    std::vector<std::string> failures;
    for (const auto& [path, units] : listing) {
        const Movie movie = LoadScripts(path);
        auto document = testing_support::MakeDocument(movie.version);
        for (const auto& [tagPath, unit] : units) {
            if (unit.tag.empty())
                continue;
            const auto found = movie.scripts.find(tagPath);
            const std::uint16_t expected = unit.tag == "DoAction" ? 12 : 34;
            if (found == movie.scripts.end() || found->second.code != expected) {
                failures.push_back(path + " tag " + tagPath + ": the model finds no " + unit.tag + " there");
                continue;
            }
            const std::string diff = Compare(ModelEntries(found->second, document.get()), unit.lines);
            if (!diff.empty())
                failures.push_back(path + " tag " + tagPath + ": " + diff);
            ++compared;
        }
    }
    EXPECT_GE(compared, 600) << "too few scripts compared: is the corpus complete?";
    EXPECT_TRUE(failures.empty()) << failures.size() << " scripts disagree:\n" << Joined(failures, 30);
}

// Calls `f(where, list, read, framed)` for every DoAction and DoInitAction script of
// the corpus, read in a document of its movie's version; `read` is the bytes the
// list took. Answers how many there were.
template <class F>
int ForEachCorpusScript(F&& f)
{
    int scripts = 0;
    for (const auto& path : testing_support::CorpusMovies()) {
        const Movie movie = LoadScripts(path);
        auto document = testing_support::MakeDocument(movie.version);
        for (const auto& [tagPath, script] : movie.scripts) {
            const long start = ScriptStart(script);
            if (script.code == 34 || start < 0)
                continue;
            CSWFStream in = View(script.body, start);
            CActionsItem list(document.get(), kAnyStyle);
            const bool framed = list.ReadSWF(&in);
            const Bytes read(script.body.begin() + start, script.body.begin() + start + in.GetPosition());
            f(path.string() + " tag " + tagPath, list, read, framed);
            ++scripts;
        }
    }
    return scripts;
}

// Every script of the corpus, the malformed ones included, reads without a crash and
// writes back as it came; a script without its End gets one.
TEST(ActionCorpus, EveryScriptWritesBackByteForByte)
{
    std::vector<std::string> failures;
    const int scripts = ForEachCorpusScript([&](const std::string& where, CActionsItem& list, const Bytes& read, bool framed) {
        bool ok = false;
        const Bytes written = testing_support::ItemBytes(list, &ok);
        Bytes expected = read;
        if (!list.HasEndAction())
            expected.push_back(0);
        if (!ok || written != expected)
            failures.push_back(where + (framed ? "" : " (framing failed)") + ": written "
                               + testing_support::HexBytes(written).substr(0, 200) + "\n   read "
                               + testing_support::HexBytes(expected).substr(0, 200));
    });
    EXPECT_GE(scripts, 700);
    EXPECT_TRUE(failures.empty()) << failures.size() << " scripts change:\n" << Joined(failures, 20);
}

// The maintainers' listing of every corpus script assembles back to the script's
// bytes: the listing says everything, and the assembler agrees with the model.
TEST(ActionCorpus, EveryScriptListsAndAssemblesBack)
{
    std::vector<std::string> failures;
    const int scripts = ForEachCorpusScript([&](const std::string& where, CActionsItem& list, const Bytes&, bool framed) {
        if (!framed)
            return;
        const Bytes expected = testing_support::ItemBytes(list);
        try {
            const Bytes assembled = testing_support::AssemblePcode(PcodeListing(list)).bytes;
            if (assembled != expected)
                failures.push_back(where + ": assembled " + testing_support::HexBytes(assembled).substr(0, 150)
                                   + "\n   expected " + testing_support::HexBytes(expected).substr(0, 150));
        } catch (const testing_support::PcodeError& e) {
            failures.push_back(where + ": " + e.what());
        }
    });
    EXPECT_GE(scripts, 700);
    EXPECT_TRUE(failures.empty()) << failures.size() << " listings differ:\n" << Joined(failures, 20);
}

} // namespace
