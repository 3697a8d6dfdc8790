// The decompiled scripts of corpus movies do what the bytecode does: a small
// ActionScript runtime (testing/as_meaning.js) runs the printed main-timeline
// scripts of every movie a player ran, read as ActionScript of the movie's own
// version, and its trace is compared line by line with the player's. A movie the
// runtime cannot model is counted as such and never as a match; every modelled movie
// must match, but for the differences listed here with their reasons.
#include "LowCore/movie/SWF.h"
#include "as/entry/ASPipeline.h"
#include "as/support/ASStringStream.h"
#include "as/tests/ASTestSupport.h"
#include "testing/helpers/MeaningJudge.h"
#include "testing/helpers/NestedOperators.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using testing_support::MeaningMovie;
using testing_support::MeaningResult;

// Modelled movies whose printed text does not trace what the player traced, and why.
const char* const kTryAcrossBlocks =
    "try regions made by hand whose jumps cross the blocks or whose sizes cut a block: the rebuilt try statement "
    "loses or reorders code";
const std::map<std::string, std::string> kKnownDifferences = {
    {"avm1-samples/float_float32-trace", "a float constant prints as the shortest text of the float; the player uses its double"},
    {"avm1-samples/float_float64-trace", "the player's 15 digits of some doubles are not the correctly rounded ones the runtime writes"},
    {"avm1-samples/nested-try_try-nested-return", kTryAcrossBlocks},
    {"avm1-samples/nested-try_try-nested-return-indirect", kTryAcrossBlocks},
    {"avm1-samples/nested-try_try-nested-return-ok-somehow", kTryAcrossBlocks},
    {"avm1-samples/try_try-catch-err-jump-catch-try", kTryAcrossBlocks},
    {"avm1-samples/try_try-catch-err-jump-out-try", kTryAcrossBlocks},
    {"avm1-samples/try_try-catch-jump-out", kTryAcrossBlocks},
    {"avm1-samples/try_try-catch-ok-no-jump", kTryAcrossBlocks},
    {"avm1-samples/try_try-fall-to-catch-throw-finally", kTryAcrossBlocks},
    {"avm1-samples/try_try-finally-err-jump-out-try", kTryAcrossBlocks},
    {"avm1-samples/try_try-jump-to-catch-throw-finally", kTryAcrossBlocks},
    {"avm1-samples/try_try-return-finally-end-ok", kTryAcrossBlocks},
    {"avm1-samples/avm1-bytes_constant-on-stack-definition", "a value an earlier script left on the stack"},
    {"avm1-samples/avm1-bytes_constant-out-of-pool", "a constant-pool index past the pool"},
    {"avm1-samples/avm1-bytes_constant-out-of-pool-type", "a constant-pool index past the pool"},
    {"avm1-samples/avm1-bytes_constant-redefinition", "a constant-pool index past the pool"},
    {"avm1-samples/avm1-bytes_constant-without-pool", "a constant read without a pool"},
    {"avm1-samples/avm1-bytes_corrupted-push", "a push whose bytes do not read"},
};

struct Judged {
    std::vector<MeaningMovie> movies;
    std::vector<MeaningResult> results;
};

// Every movie of the two player-run folders that has a trace, with its
// main-timeline scripts decompiled.
std::vector<MeaningMovie> CorpusTimelines()
{
    std::vector<MeaningMovie> movies;
    const AS::Tuning tuning;
    for (const char* folder : {"avm1-samples", "ruffle-avm1"}) {
        for (const auto& path : testing_support::CorpusFiles(folder, ".swf")) {
            std::vector<std::string> expected;
            if (!testing_support::ReadPlayerTrace(path, expected))
                continue;
            testing_support::ReadMovie read(testing_support::ReadBytes(path));
            if (!read.ok)
                continue;
            MeaningMovie movie = testing_support::DescribeTimeline(*read.swf);
            movie.name = std::filesystem::relative(path.parent_path(), testing_support::CorpusDir()).string();
            movie.expected = std::move(expected);
            for (testing_support::TimelineScript& script : movie.scripts) {
                as_test::WarningLog log;
                AS::StringStream out(tuning.look);
                // As its tag holds it: the bytes past its End too.
                AS::MakeActionsAndParse(script.held ? script.held : CActionsView(script.actions), out, tuning, &log,
                                        movie.version);
                script.text = out.str();
                script.actions = nullptr;
            }
            movies.push_back(std::move(movie));
        }
    }
    return movies;
}

const Judged& JudgedCorpus()
{
    static const Judged judged = [] {
        Judged j;
        j.movies = CorpusTimelines();
        j.results = testing_support::JudgeMeaning(j.movies);
        return j;
    }();
    return judged;
}

// The first binary operation of two different plain operands whose order matters,
// with its operands swapped; "" when the text has none.
std::string SwapFirstOperands(const std::string& text)
{
    static const std::regex operation(
        R"re(([A-Za-z_][A-Za-z0-9_]*|[0-9]+|"[^"\\]*") (-|/|<|>|<=|>=) ([A-Za-z_][A-Za-z0-9_]*|[0-9]+|"[^"\\]*"))re");
    std::smatch m;
    auto begin = text.cbegin();
    while (std::regex_search(begin, text.cend(), m, operation)) {
        if (m[1].str() != m[3].str() && m[1].str() != "trace" && m[1].str() != "return") {
            const auto at = static_cast<std::size_t>(m.position(0) + (begin - text.cbegin()));
            return text.substr(0, at) + m[3].str() + " " + m[2].str() + " " + m[1].str() +
                   text.substr(at + static_cast<std::size_t>(m.length(0)));
        }
        begin = m[0].second;
    }
    return std::string();
}

// A script in p-code with what the player traces running it.
struct MeaningCase {
    int version;
    const char* pcode;
    std::vector<std::string> trace;
    AS::Tuning tuning = AS::Tuning();
    // Empty clips on the timeline, for tellTarget.
    std::vector<std::string> clips = {};
};

// Each script's printed text, run by the runtime, traces what the player traces.
void ExpectPlayerTraces(const std::vector<MeaningCase>& cases)
{
    std::vector<MeaningMovie> movies;
    for (const MeaningCase& c : cases) {
        MeaningMovie movie;
        movie.name = c.pcode;
        movie.version = c.version;
        movie.scripts.push_back({1, nullptr, as_test::Decompile(c.pcode, c.version, c.tuning).text});
        movie.expected = c.trace;
        movie.clips = c.clips;
        movies.push_back(std::move(movie));
    }
    const std::vector<MeaningResult> results = testing_support::JudgeMeaning(movies);
    for (std::size_t i = 0; i < movies.size(); ++i) {
        EXPECT_TRUE(results[i].matches) << movies[i].name << "\n"
                                        << movies[i].scripts[0].text << "\n"
                                        << results[i].reason << " "
                                        << testing_support::DescribeDifference(movies[i], results[i]);
    }
}

} // namespace

TEST(CorpusMeaning, ModelledMoviesTraceWhatThePlayerTraced)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const Judged& judged = JudgedCorpus();
    ASSERT_GT(judged.movies.size(), 400u) << "the corpus is missing: " << testing_support::CorpusDir();
    std::size_t modelled = 0;
    std::size_t matching = 0;
    std::map<std::string, std::size_t> unmodelled;
    for (std::size_t i = 0; i < judged.movies.size(); ++i) {
        const MeaningMovie& movie = judged.movies[i];
        const MeaningResult& result = judged.results[i];
        if (!result.modelled) {
            ++unmodelled[result.reason];
            EXPECT_EQ(kKnownDifferences.count(movie.name), 0u)
                << movie.name << " is not modelled (" << result.reason << "): take it off the list";
            continue;
        }
        ++modelled;
        const auto known = kKnownDifferences.find(movie.name);
        if (result.matches) {
            ++matching;
            EXPECT_TRUE(known == kKnownDifferences.end()) << movie.name << " matches now: take it off the list";
            continue;
        }
        if (known == kKnownDifferences.end())
            ADD_FAILURE() << movie.name << " (version " << movie.version
                          << "): " << testing_support::DescribeDifference(movie, result);
    }
    // QUENBY_MEANING_LOG names a file for the verdict on every movie.
    if (const char* log = std::getenv("QUENBY_MEANING_LOG")) {
        if (std::FILE* file = std::fopen(log, "w")) {
            for (std::size_t i = 0; i < judged.movies.size(); ++i) {
                const MeaningResult& result = judged.results[i];
                std::fprintf(file, "%s %s %s\n",
                             !result.modelled ? "unmodelled" : result.matches ? "match" : "differs",
                             judged.movies[i].name.c_str(),
                             result.modelled && !result.matches
                                 ? testing_support::DescribeDifference(judged.movies[i], result).c_str()
                                 : result.reason.c_str());
            }
            std::fclose(file);
        }
    }
    std::printf("[ meaning ] %zu movies with a player's trace; %zu modelled, %zu of them match\n",
                judged.movies.size(), modelled, matching);
    for (const auto& [reason, count] : unmodelled)
        std::printf("[ meaning ] not modelled: %zu x %s\n", count, reason.c_str());
    // The runtime models a good share of the corpus, or it judges nothing.
    EXPECT_GT(modelled, 100u);
}

// The judge catches a wrong text: in movies that match, swapping the operands of one
// comparison or subtraction makes the trace differ.
TEST(CorpusMeaning, SwappedOperandsAreCaught)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const Judged& judged = JudgedCorpus();
    std::vector<MeaningMovie> swapped;
    for (const char* name : {"avm1-samples/samples_binary-operators", "avm1-samples/branches_loop-for",
                             "avm1-samples/float_nan-comparison", "avm1-samples/samples_parse-data-string"}) {
        std::size_t i = 0;
        while (i < judged.movies.size() && judged.movies[i].name != name)
            ++i;
        ASSERT_LT(i, judged.movies.size()) << name;
        ASSERT_TRUE(judged.results[i].matches) << name << " must match as printed";
        MeaningMovie movie = judged.movies[i];
        bool changed = false;
        for (testing_support::TimelineScript& script : movie.scripts) {
            const std::string text = SwapFirstOperands(script.text);
            if (!text.empty()) {
                script.text = text;
                changed = true;
                break;
            }
        }
        ASSERT_TRUE(changed) << name << " has no operands to swap";
        swapped.push_back(std::move(movie));
    }
    const std::vector<MeaningResult> results = testing_support::JudgeMeaning(swapped);
    for (std::size_t i = 0; i < swapped.size(); ++i) {
        EXPECT_TRUE(results[i].modelled) << swapped[i].name << ": " << results[i].reason;
        EXPECT_FALSE(results[i].matches) << swapped[i].name << " still matches with swapped operands";
    }
}

// Small scripts of the forms whose text used to mean something else, with what the
// player traces for them: the runtime reads the printed text as the player runs the
// bytecode.
TEST(CorpusMeaning, ScriptsOfTheMendedFormsTraceWhatThePlayerTraces)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    ExpectPlayerTraces({
        // The version-4 And of null and undefined is false.
        {8, R"(push null, undefined; and; trace)", {"false"}},
        {8, R"(push "a", 0; and; trace; push 0, "a"; or; trace)", {"false", "true"}},
        // Its right operand runs even when the left one is false.
        {8, R"(defineFunction2 f() regs=1 { push "ran"; trace; push 1; return }
               push false, 0, "f"; callFunction; and; trace)",
         {"ran", "false"}},
        {4, R"(push "x", "12"; stringEquals; trace; push "x", "12"; stringAdd; trace; push "3", "4"; add; trace)",
         {"0", "x12", "7"}},
        {6, R"(push "10", "9"; less; trace; push "10", "9"; stringLess; trace)", {"false", "true"}},
        // Extends does not run the parent's constructor.
        {7, R"(defineFunction2 Base() regs=1 { push "Base ran"; trace }
               push "Base"; defineFunction2 () regs=1 { push "Base ran"; trace }; setVariable
               push "Sub"; defineFunction2 () regs=1 { }; setVariable
               push "Sub"; getVariable; push "Base"; getVariable; extends
               push "o", 0, "Sub"; newObject; setVariable
               push "o"; getVariable; push "Base"; getVariable; instanceOf; trace)",
         {"true"}},
        // The same with a subclass defined where extends takes it.
        {7, R"(push "Base"; defineFunction2 () regs=1 { push "Base ran"; trace }; setVariable
               push "_global"; getVariable; push "Sub"; defineFunction2 () regs=1 { }; storeRegister 0; setMember
               push r:0, "Base"; getVariable; extends
               push "o", 0, "Sub"; newObject; setVariable
               push "o"; getVariable; push "Base"; getVariable; instanceOf; trace
               push "o"; getVariable; push "constructor"; getMember; push "Base"; getVariable; strictEquals; trace)",
         {"true", "true"}},
        // A call nothing pops still runs.
        {8, R"(defineFunction2 f() regs=1 { push "ran"; trace }; push "before"; trace; push 0, "f"; callFunction)",
         {"before", "ran"}},
        // A throw takes the stack back to what it held when the try block began.
        {8, R"(push "outer"; try "e" { push "inner"; push "x"; throw } catch { trace })", {"outer"}},
        // Parameters and locals under names no identifier can write, read by name, by
        // arguments and by register, from the function and from one inside it.
        {8, R"(defineFunction f("", ">&", "function", "this", "://", "+&", "+&") {
                   push ">&"; getVariable; trace; push "function", 3; setVariable; push "function"; getVariable; trace
                   push "arguments"; getVariable; push 4; getMember; trace; push "+&"; getVariable; trace
                   push "-", 5; defineLocal; defineFunction k() { push "-"; getVariable; push ">&"; getVariable; add2;
                   trace }; push 0, "k"; callFunction; pop }
               push "g", "f", "e", "d", "c", "b", "a", 7, "f"; callFunction; pop; push "-"; getVariable; trace)",
         {"b", "3", "e", "g", "5b", "undefined"}},
        {7, R"(defineFunction2 g(r1:"+&", "case", r2:"case") regs=3 { push r:1; trace; push "case"; getVariable; trace
                   push r:2; trace }
               push "z", "y", "x", 3, "g"; callFunction; pop)",
         {"x", "y", "z"}},
        // A for loop whose exit jumps to the end of the function, with code after it
        // and without.
        {8, R"(defineFunction2 f() regs=2 { push 0; storeRegister 1; pop
                   L: push r:1, "arguments"; getVariable; push "length"; getMember; less2; not; if E
                   push "arguments"; getVariable; push r:1; getMember; trace; push r:1, 1; add2; storeRegister 1; pop
                   jump L; E: }
               defineFunction2 g() regs=2 { push 0; storeRegister 1; pop
                   M: push r:1, "arguments"; getVariable; push "length"; getMember; less2; not; if N
                   push "arguments"; getVariable; push r:1; getMember; trace; push r:1, 1; add2; storeRegister 1; pop
                   jump M; N: push "end"; trace }
               push "b", "a", 2, "f"; callFunction; pop; push "c", 1, "g"; callFunction; pop)",
         {"a", "b", "c", "end"}},
    });
}

// Bytecode no compiler writes and texts without braces around single statements: the
// runtime reads the printed text as the player runs the bytecode.
TEST(CorpusMeaning, UnusualBytecodeAndBareBodiesTraceWhatThePlayerTraces)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    AS::Tuning bare;
    bare.look.bracesForSingleStatement = false;
    ExpectPlayerTraces({
        // if (a) { while (x) { if (b) y(); } } else z(); with a false runs z.
        {8,
         R"(push "a", false; setVariable; push "x", true; setVariable
               push "a"; getVariable; not; if ELSE
               L: push "x"; getVariable; not; if LEND
               push "b"; getVariable; not; if SKIP; push "x", false; setVariable; push "y"; trace; SKIP: jump L
               LEND: jump END
               ELSE: push "z"; trace; END: push "a", true; setVariable; push "b", true; setVariable
               push "a"; getVariable; not; if ELSE2
               M: push "x"; getVariable; not; if MEND
               push "b"; getVariable; not; if SKIP2; push "x", false; setVariable; push "y2"; trace; SKIP2: jump M
               MEND: jump END2
               ELSE2: push "z2"; trace; END2:)",
         {"z", "y2"},
         bare},
        // A try block that always throws leaves none of its values on the stack; the
        // one with an effect still ran before the throw.
        {8,
         R"(defineFunction2 f() regs=1 { push "f ran"; trace }
               push "not preserved"; try "e" { push 0, "f"; callFunction; push "The stack was preserved!"; push "x"
               throw } catch { push "e"; getVariable; trace }; trace
               defineFunction2 g() regs=1 { push "kept"; try "e" { push "lost"; push "y"; throw }
               catch { push "e"; getVariable; trace }; return }
               push 0, "g"; callFunction; trace)",
         {"f ran", "x", "not preserved", "y", "kept"}},
        // One that may end either way: the finally block and what follows are read as
        // when no exception is thrown.
        {8, R"(push "outer"; try "e" { push "inner" } catch { trace } finally { trace }; trace)", {"inner", "outer"}},
        // A value of _target read in a tellTarget block and used after it, by a
        // setTarget2 or by an expression.
        {8,
         R"(push "n: "; setTarget "clip2"; push "_target"; getVariable; setTarget ""; add2; trace)",
         {"n: /clip2"},
         AS::Tuning(),
         {"clip2"}},
        {5,
         R"(setTarget "clip2"; push "v", 5; setVariable; push "", 11; getProperty; setTarget ""; push "w", 7;
               setVariable; setTarget2; push "n: ", "_name"; getVariable; add2; trace; push "v"; getVariable; trace;
               push "w"; getVariable; trace; setTarget "")",
         {"n: clip2", "5", "undefined"},
         AS::Tuning(),
         {"clip2"}},
        // Names an enumeration outside a for-in loop leaves on the stack, above its end
        // marker undefined (of a value as of a variable) and the values below.
        {8,
         R"(push "o", 0, "Object"; newObject; setVariable; push "o"; getVariable; push "a", 1; setMember
               push "o"; getVariable; push "b", 2; setMember
               push "below"; push "o"; getVariable; enumerate2; trace; trace; trace; trace; trace
               push "o"; enumerate; push "k"; stackSwap; setVariable; push "k"; getVariable; trace; pop; trace)",
         {"b", "a", "undefined", "below", "undefined", "b", "undefined"}},
        {8, R"(push "u"; enumerate; push "after"; trace; trace)", {"after", "undefined"}},
        {8,
         R"(push "o", 0, "Object"; newObject; setVariable; push "o"; getVariable; enumerate2; push null; strictEquals
               trace; push "o"; getVariable; enumerate2; push undefined; strictEquals; trace)",
         {"false", "true"}},
        // An implementsOp whose count is computed takes that many values.
        {7,
         R"(push "n", 2; setVariable; push "below", "I2", "I1"; push "n"; getVariable; push "C"; getVariable
               implementsOp; trace; trace)",
         {"below", "undefined"}},
        // Branches that land inside a record run its bytes from there.
        {8, R"(jump +3; action 0xC0 96 04 00 00 6F 6B 00 26; push "end"; trace)", {"ok", "end"}},
        {8,
         R"(push "start"; trace; push i:301990553, ""; jump -11; push "hidden"; trace; push "end"; trace)",
         {"start", "end"}},
        {8,
         R"(push "c", true; setVariable; push "c"; getVariable; if +3; action 0xC0 96 04 00 00 6F 6B 00 26
               push "c"; getVariable; not; if +3; action 0xC1 96 04 00 00 6E 6F 00 26; push "end"; trace)",
         {"ok", "end"}},
        // Values a loop leaves on the stack, one a round: a register pushed three times,
        // a value made before the test that leaves the loop, values of either way of a
        // condition, and below them what the code before the loop left.
        {8,
         R"(push 0; storeRegister 1; pop; L: push r:1, 1; add2; storeRegister 1; push r:1, 3; less2; if L
               push 3; initArray; trace)",
         {"3,2,1"}},
        {8,
         R"(push "below", "i", 0; setVariable
               L: push "i"; getVariable; push "i", "i"; getVariable; increment; setVariable; push "i"; getVariable
               push 3; less2; not; if E; push "body"; trace; jump L
               E: trace; trace; trace; trace; trace)",
         {"body", "body", "2", "1", "0", "below", "undefined"}},
        {8,
         R"(push "i", 0; setVariable
               L: push "i"; getVariable; push 1; equals2; if A; push "other"; jump B; A: push "one"
               B: push "i", "i"; getVariable; increment; setVariable; push "i"; getVariable; push 3; less2; if L
               push 3; initArray; trace)",
         {"other,one,other"}},
        // A loop inside a loop, each leaving values every round: the outer round leaves
        // those the inner loop kept in an array, and reads on into what the earlier
        // rounds left; values made after the inner loop lie above them. So too for an
        // enumeration's names kept in a loop.
        {8,
         R"(push "j", 0; setVariable
               O: push "i", 0; setVariable
               I: push "i"; getVariable; push "i", "i"; getVariable; increment; setVariable; push "i"; getVariable
               push 2; less2; if I; trace
               push "j", "j"; getVariable; increment; setVariable; push "j"; getVariable; push 2; less2; if O
               trace; trace; push "end"; trace)",
         {"1", "1", "0", "0", "end"}},
        {8,
         R"(push "j", 0; setVariable
               O: push "i", 0; setVariable
               I: push "i"; getVariable; push "i", "i"; getVariable; increment; setVariable
               push "i"; getVariable; push 3, "j"; getVariable; push 2; multiply; subtract; less2; if I; trace; trace
               push "j", "j"; getVariable; increment; setVariable; push "j"; getVariable; push 2; less2; if O
               push "end"; trace)",
         {"2", "1", "0", "0", "end"}},
        {8,
         R"(push "j", 0; setVariable
               O: push "i", 0; setVariable
               I: push "i"; getVariable; push "i", "i"; getVariable; increment; setVariable; push "i"; getVariable
               push 2; less2; if I; trace; push "v"
               push "j", "j"; getVariable; increment; setVariable; push "j"; getVariable; push 2; less2; if O
               trace; trace; trace; trace; push "end"; trace)",
         {"1", "1", "v", "0", "v", "0", "end"}},
        {8,
         R"(push "o", 0, "Object"; newObject; setVariable; push "o"; getVariable; push "a", 1; setMember
               push "j", 0; setVariable
               L: push "j"; getVariable; push "o"; getVariable; enumerate2; trace; trace
               push "j", "j"; getVariable; increment; setVariable; push "j"; getVariable; push 2; less2; if L
               trace; trace; push "end"; trace)",
         {"a", "undefined", "a", "undefined", "1", "0", "end"}},
        // Bytes the tag holds past the End, reached by a jump and after a function.
        {8, R"(push "start"; trace; jump X; push "decoy"; trace; end; X: push "real"; trace)", {"start", "real"}},
        {8,
         R"(defineFunction f() -> L; push "ok"; trace; end; push "dead"; trace; L: push "start"; trace
               push 0, "f"; callFunction; pop)",
         {"start", "ok"}},
        // Bytes inside a record whose length runs past the tag, where the script ends,
        // reached by a jump, and by the branch of a decoy condition that never holds.
        {8,
         R"(push "start"; trace; jump X; bytes 96 1A 00; X: push "real"; trace; push "end"; trace)",
         {"start", "real", "end"}},
        {8,
         R"(push "start"; trace; push 1, 2; equals2; not; if X; push "decoy"; trace; bytes 96 1A 00
               X: push "real"; trace)",
         {"start", "real"}},
        // A loop read from the bytes past a record cut by the tag's end holds a function
        // whose branch lands inside a record whose bytes end the function.
        {8,
         R"(push "i", 0; setVariable; jump L; bytes 96 40 00
               L: push "i"; getVariable; push 2; less2; not; if E
               push "f"; defineFunction2 () regs=1 { push "i"; getVariable; if +3
               action 0xC0 96 04 00 00 "ok" 00 26 00; push "in f"; trace }; setVariable
               push 0, "f"; callFunction; pop; push "i", "i"; getVariable; increment; setVariable; jump L
               E: push "end"; trace)",
         {"in f", "ok", "end"}},
        // Pool indexes read the pool last set on the way to them: a decoy pool, then a
        // jump back into the real one, there or past a record cut by the tag's end; a
        // pool a function sets stays in the function; a decoy condition that never holds.
        {8,
         R"(constantPool "decoy"; jump S; push "x"; trace; R: constantPool "real"; jump T
               S: push "s"; trace; jump R; T: push c:0; trace)",
         {"s", "real"}},
        {8,
         R"(jump S; push "x"; trace; D: jump X; S: constantPool "decoy"; push "s"; trace; jump D
               T: push c:0; trace; push "end"; trace; bytes 96 40 00; X: constantPool "real"; jump T)",
         {"s", "real", "end"}},
        {8, R"(constantPool "a"; defineFunction f() { constantPool "b"; push c:0; trace }; push c:0; trace)", {"a"}},
        {8,
         R"(constantPool "decoy"; push 1, 2; equals2; not; if X; push "d"; trace; jump T; X: constantPool "real"
               T: push c:0; trace)",
         {"real"}},
        // A catch or finally block may start at any node of the blocks before it, with the
        // pool set there, as may the catch block of the try statement around them. A with
        // or a catch block keeps the pool it sets to itself: once it is left, by its end
        // or an exception, the pool set before it holds again.
        {8,
         R"(constantPool "before"; try "e" { constantPool "intry"; push "x"; throw } catch { push c:0; trace }
               push c:0; trace)",
         {"intry", "intry"}},
        {8,
         R"(constantPool "before"; try "e" { push "x"; throw } catch { constantPool "incatch"; push "y"; throw }
               finally { push c:0; trace })",
         {"before"}},
        {8,
         R"(constantPool "before"; try "e" { try { constantPool "inner"; push "x"; throw } finally { push "f"; trace } }
               catch { push c:0; trace })",
         {"f", "inner"}},
        {8,
         R"(constantPool "before"; push "o"; getVariable; with { constantPool "inwith" }; push c:0; trace)",
         {"before"}},
        {8,
         R"(constantPool "before"; push "_root"; getVariable; with { constantPool "inwith"; push c:0; trace }
               push c:0; trace)",
         {"inwith", "before"}},
        {8,
         R"(constantPool "before"; try "e" { push "_root"; getVariable; with { constantPool "inwith"; push "x"; throw } }
               catch { push c:0; trace }; push c:0; trace)",
         {"before", "before"}},
        {8,
         R"(constantPool "before"; try "e" { push "x"; throw } catch { constantPool "incatch" }
               finally { push c:0; trace }; push c:0; trace)",
         {"before", "before"}},
        // Loops entered by a jump to their test, with and without statements before it.
        {8,
         R"(push "i", 0; setVariable; jump MID; TOP: push "i"; getVariable; trace; push "i", "i"; getVariable
               increment; setVariable; MID: push "i"; getVariable; push 3; less2; if TOP
               push "i", 0; setVariable; jump M2; T2: push "i"; getVariable; trace
               M2: push "i", "i"; getVariable; increment; setVariable; push "i"; getVariable; push 3; less2; if T2
               push "end"; trace)",
         {"0", "1", "2", "1", "2", "end"}},
        // The same with blocks in the body: a function, a with, a try, a function whose
        // body ends with a return where the loop's body ends.
        {8,
         R"(push "i", 0; setVariable; jump M3; T3: defineFunction2 f() regs=1 { push "f"; trace }
               push "i", "i"; getVariable; increment; setVariable; push "i"; getVariable; trace
               M3: push "i"; getVariable; push 2; less2; if T3; push "end"; trace)",
         {"1", "2", "end"}},
        {8,
         R"(push "o", 0, "Object"; newObject; setVariable; push "i", 0; setVariable; jump M4
               T4: push "i", "i"; getVariable; increment; setVariable; push "o"; getVariable
               with { push "i"; getVariable; trace }
               try "e" { push "i"; getVariable; throw } catch { push "c", "e"; getVariable; add2; trace }
               defineFunction2 g() regs=1 { push 1; return }
               M4: push "i"; getVariable; push 2; less2; if T4; push "end"; trace)",
         {"1", "c1", "2", "c2", "end"}},
        // Version 4 has no NaN and Infinity to read.
        {4,
         R"(push "x", NaN; setVariable; push "x"; getVariable; trace; push Infinity; trace; push -Infinity; trace
               push 1, NaN; add; trace)",
         {"NaN", "Infinity", "-Infinity", "NaN"}},
    });
}

// Short circuits nested in their right operands, whose innermost right operand holds a
// statement, at the nestings that once doubled the decompiler's work at every level
// (see DecompileBench for what they cost): each text traces what the player traces.
TEST(CorpusMeaning, NestedShortCircuitsTraceWhatThePlayerTraces)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    using testing_support::NestedForm;
    std::vector<std::string> scripts;
    std::vector<NestedForm> forms;
    for (const NestedForm form :
         {NestedForm::Or, NestedForm::And, NestedForm::StoredInRegister, NestedForm::InFunction}) {
        for (const int levels : {10, 20, 21, 22, 30}) {
            scripts.push_back(testing_support::NestedOperatorScript(levels, form));
            forms.push_back(form);
        }
    }
    std::vector<MeaningCase> cases;
    for (std::size_t i = 0; i < scripts.size(); ++i)
        cases.push_back({7, scripts[i].c_str(), testing_support::NestedOperatorTrace(forms[i])});
    ExpectPlayerTraces(cases);
}
