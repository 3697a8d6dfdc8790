// The Scripts group over the real-world movies: every script of every movie is found
// and exports in all four formats.
#include "testing/helpers/ScriptSyntax.h"
#include "vexa/tests/ExtractSupport.h"
#include "vexa/tests/ScriptMovies.h"

#include "vexa/tree/as/action.h"
#include "vexa/tree/as/visitor.h"
#include "vexa/tree/swf.h"

#include "vexa/progress/progress.h"

#include "LowCore/actions/Actions.h"
#include "LowCore/inspect/MovieScripts.h"
#include "LowCore/movie/SWF.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using testing_support::TempDir;
using vexa::tree::resource_kind;

namespace {

// The action lists of the script leaves of a tree, and the number of its nodes.
class leaves : public vexa::tree::as::recursive_visitor {
public:
    // Each script by its list, or by its tag where the tag keeps the list as bytes.
    std::set<const void*> lists;
    std::size_t nodes = 0;
    // Scripts that print the decompiler's error comment (control flow it does not
    // rebuild yet).
    std::size_t failed = 0;
    std::size_t script_nodes = 0;

    using recursive_visitor::visit;
    void visit(vexa::tree::as::action&) override { ++nodes; }
    void visit(vexa::tree::as::script& n) override
    {
        ++nodes;
        ++script_nodes;
        if (auto* frame = dynamic_cast<vexa::tree::as::frame_script*>(&n))
            lists.insert(&frame->get_tag());
        else
            lists.insert(n.get_actions().get());
        if (n.get_script().find(L"//An error has occured while decompiling this Action Script.") != std::wstring::npos)
            ++failed;
    }
    void visit(vexa::tree::as::action_pool& n) override { n.accept_pooled(*this); }
};

} // namespace

// Every script the object model's own walk finds in a movie is a leaf of its script
// tree, but the empty scripts of buttons, and every node of the tree is written in
// every format, without a warning.
TEST(ScriptCorpus, EveryScriptExportsInAllFourFormats)
{
    std::size_t movies = 0, scripts = 0, unplaced = 0, undecoded = 0, script_nodes = 0, classes = 0;
    std::vector<std::string> failures, sources, sourceNames;
    for (const auto& path : testing_support::CorpusMovies()) {
        const auto bytes = testing_support::ReadBytes(path);
        testing_support::ReadMovie read(bytes);
        if (!read.ok)
            continue;
        ++movies;
        std::map<const void*, std::pair<std::string, bool>> walked;
        for (const MovieScript& s : CollectMovieScripts(*read.swf)) {
            const bool frame = s.owner && s.owner->GetClassID() == ID_CDoActionTag;
            walked[frame ? static_cast<const void*>(s.owner) : s.actions] = {s.place, s.actions->GetSize() != 0};
        }
        read.swf->m_Sink = nullptr;
        progress::null_handler_t quiet;
        progress::progress root(quiet);
        vexa::tree::swf tree(std::move(read.swf), root);
        leaves found;
        tree.get_actions().accept_visitor(static_cast<vexa::tree::as::action_visitor&>(found));
        for (const auto& [list, where] : walked)
            if (!found.lists.count(list)) {
                // The corpus has no init clip of a later sprite and no clip event of a
                // character that cannot be placed; only buttons without actions are left out.
                ++unplaced;
                if (where.second)
                    failures.push_back(path.string() + " " + where.first + ": not in the script tree");
            }
        scripts += found.lists.size();
        undecoded += found.failed;
        script_nodes += found.script_nodes;
        for (int format = 0; format <= 3; ++format) {
            TempDir dir;
            RecordingInterface log;
            if (!Extract(bytes, Codes({{resource_kind::scripts, format}}), dir.Path(), log))
                failures.push_back(path.string() + ": the extraction failed");
            const auto written = FilesBelow(dir.Path());
            std::size_t files = written.size();
            if (format == 0)
                for (const std::string& file : written) {
                    const std::string text = script_movies::ReadScript(dir / file);
                    // The source files of the ActionScript 2 classes are not nodes; they
                    // parse as a class head and its members.
                    const bool isClass = file.rfind("Scripts/Classes/", 0) == 0;
                    sources.push_back(isClass ? testing_support::MapClassFile(text)
                                              : testing_support::MapActionScriptHeads(text));
                    sourceNames.push_back(path.string() + ": " + file);
                    if (isClass) {
                        ++classes;
                        --files;
                    }
                }
            if (files != found.nodes || !log.warnings.empty())
                failures.push_back(path.string() + " format " + std::to_string(format) + ": " + std::to_string(files)
                                   + " files for " + std::to_string(found.nodes) + " nodes"
                                   + (log.warnings.empty() ? "" : "; " + log.warnings.front()));
        }
    }
    std::printf("%zu corpus movies, %zu scripts in their script trees; %zu empty button scripts left out; "
                "%zu ActionScript 2 class files\n",
                movies, scripts, unplaced, classes);
    // The ActionScript files, read as UTF-16LE, parse as ECMAScript once the heads that
    // only ActionScript has are mapped.
    const auto errors = testing_support::AcornErrors(sources);
    std::size_t parsed = 0;
    std::string first;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (errors[i].empty())
            ++parsed;
        else if (first.empty())
            first = sourceNames[i] + ": " + errors[i];
    }
    std::printf("%zu of %zu ActionScript files parse with acorn; %zu of %zu script nodes hold the error comment\n",
                parsed, errors.size(), undecoded, script_nodes);
    EXPECT_EQ(parsed, errors.size()) << first;
    EXPECT_GT(movies, 500u);
    EXPECT_GT(scripts, 900u);
    EXPECT_GT(classes, 20u);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
}
