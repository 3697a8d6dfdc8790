// Decompiling speed: the corpus scripts in MB of bytecode per second, and the time
// of straight-line scripts and of scripts of nested ifs and functions and of nested
// loops of growing length, which must grow linearly; the time and memory of short
// circuits nested in one another, up to the nesting refused as too deep, and of
// branches into functions nested ever deeper.
#include "LowCore/actions/Actions.h"
#include "LowCore/actions/OperandActions.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/inspect/MovieScripts.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Interface.h"
#include "as/entry/ASPipeline.h"
#include "as/support/ASStringStream.h"
#include "testing/helpers/BenchmarkMain.h"
#include "testing/helpers/NestedOperators.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct Script {
    const CActionsItem* actions;
    int version;
};

// Every script of the corpus, read once.
struct Corpus {
    std::vector<std::unique_ptr<testing_support::ReadMovie>> movies;
    std::vector<Script> scripts;
    std::int64_t bytes = 0;

    Corpus()
    {
        for (const auto& path : testing_support::CorpusMovies()) {
            auto movie = std::make_unique<testing_support::ReadMovie>(testing_support::ReadBytes(path));
            if (!movie->ok)
                continue;
            for (const MovieScript& script : CollectMovieScripts(*movie->swf)) {
                scripts.push_back({script.actions, movie->swf->m_Header->m_Version});
                bytes += std::accumulate(script.actions->m_ActionSizes.begin(), script.actions->m_ActionSizes.end(),
                                         std::int64_t{0});
            }
            movies.push_back(std::move(movie));
        }
    }
};

std::size_t Decompile(const CActionsItem* actions, int version)
{
    const AS::Tuning tuning;
    AS::StringStream out(tuning.look);
    AS::MakeActionsAndParse(actions, out, tuning, &CNullInterface::Instance(), version);
    return out.Size();
}

// Decompiles the script `actions`, made for the size `n`, once per iteration.
void MeasureScript(benchmark::State& state, int n, const CActionsItem* actions)
{
    // A script that ends in the error comment would time the failure, not the parse.
    const AS::Tuning tuning;
    AS::StringStream out(tuning.look);
    if (!AS::MakeActionsAndParse(actions, out, tuning, &CNullInterface::Instance(), 8)) {
        state.SkipWithError("the script does not decompile");
        return;
    }
    // The first decompilations of a long script fault in pages the block pool has
    // not handed out before; a size measured in one iteration would time that alone.
    Decompile(actions, 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(Decompile(actions, 8));
    state.SetComplexityN(n);
    state.counters["actions"] = static_cast<double>(actions->GetSize());
}

void MeasureScript(benchmark::State& state, int n, const std::string& pcode)
{
    MeasureScript(state, n, testing_support::AssembleActions(pcode).get());
}

void BM_DecompileCorpus(benchmark::State& state)
{
    static const Corpus corpus;
    for (auto _ : state) {
        std::size_t text = 0;
        for (const Script& script : corpus.scripts)
            text += Decompile(script.actions, script.version);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * corpus.bytes);
    state.counters["scripts"] = static_cast<double>(corpus.scripts.size());
}
BENCHMARK(BM_DecompileCorpus)->Unit(benchmark::kMillisecond);

// A script of `n` groups of statements: assignments through registers, member
// calls, property writes and branch labels over dead code.
void BM_ScriptLength(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::string pcode = R"(constantPool "a", "b", "trace", "mc")";
    for (int i = 0; i < n; ++i) {
        const std::string label = "L" + std::to_string(i);
        pcode += "\npush c:0, c:1; getVariable; push " + std::to_string(i) +
                 "; add2; storeRegister 0; setVariable; push c:1, r:0; setVariable"
                 "\npush 1, c:0; getVariable; push 1, c:3; getVariable; push c:2; callMethod; pop"
                 "\npush c:3, 6, 50; setProperty; jump " + label + "; push c:0; trace; " + label + ": play";
    }
    MeasureScript(state, n, pcode);
}
BENCHMARK(BM_ScriptLength)->RangeMultiplier(2)->Range(512, 32768)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// A script of `n` groups, each a function whose body holds an if-else nested three
// deep with a conditional expression and an && in its conditions, called from an
// else-if chain of three: the control-flow parsers over growing scripts.
std::string NestedIfsAndFunctions(int n)
{
    std::string pcode = R"(constantPool "a", "b", "x", "f")";
    for (int i = 0; i < n; ++i) {
        const std::string g = "_" + std::to_string(i);
        const std::string name = "f" + g;
        pcode += "\ndefineFunction2 " + name + "(r1:p, r2:q) regs=4 {" +
                 R"(
    push r:1; pushDuplicate; not; if A)" + g + R"(; pop; push r:2; A)" + g + R"(: not; if E)" + g + R"(
    push r:1, r:2; less2; not; if E2)" + g + R"(
    push c:2, r:2; not; if C)" + g + R"(; push 1; jump D)" + g + R"(; C)" + g + R"(: push 2; D)" + g + R"(: setVariable
    jump F)" + g + R"(
    E2)" + g + R"(: push r:1; push 1; add2; storeRegister 3; pop
    F)" + g + R"(: jump G)" + g + R"(
    E)" + g + R"(: push r:2; return
    G)" + g + R"(: push r:3; return })";
        pcode += R"(
push c:0; getVariable; not; if H)" + g + R"(; push 1, 1, ")" + name + R"("; callFunction; pop; jump K)" + g + R"(
H)" + g + R"(: push c:1; getVariable; not; if I)" + g + R"(; push 2, 1, ")" + name + R"("; callFunction; pop; jump K)" + g + R"(
I)" + g + R"(: push 0, c:3; callFunction; pop
K)" + g + ":";
    }
    return pcode;
}

void BM_NestedIfsAndFunctions(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    MeasureScript(state, n, NestedIfsAndFunctions(n));
}
BENCHMARK(BM_NestedIfsAndFunctions)->RangeMultiplier(2)->Range(256, 8192)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// A script of `n` ifs one after another, each around one call: every if is found
// and parsed in the one long list of the script.
void BM_IfsInARow(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::string pcode = R"(constantPool "c", "f")";
    for (int i = 0; i < n; ++i) {
        const std::string label = "L" + std::to_string(i);
        pcode += "\npush c:0; getVariable; not; if " + label + "; push 0, c:1; callFunction; pop; " + label + ":";
    }
    MeasureScript(state, n, pcode);
}
BENCHMARK(BM_IfsInARow)->RangeMultiplier(2)->Range(1024, 32768)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Assembles `pcode` and points its branches where no branch distance of a movie
// reaches: every Jump at the end of the script, the Ifs in turn at `ifTargets`
// (those after the list keep theirs). So a chain may be longer than a movie's.
std::unique_ptr<CActionsItem> WithFarBranches(const std::string& pcode, const std::vector<int>& ifTargets = {})
{
    auto actions = testing_support::AssembleActions(pcode);
    std::size_t nextIf = 0;
    for (int i = 0; i < actions->GetSize(); ++i) {
        CSWFItem* item = actions->GetItem(i);
        if (auto* jump = dyn_cast<CJumpAction>(item))
            jump->m_TargetIndex = actions->GetSize();
        else if (auto* branch = dyn_cast<CIfAction>(item); branch && nextIf < ifTargets.size())
            branch->m_TargetIndex = ifTargets[nextIf++];
    }
    return actions;
}

// An else-if chain of `n` links (if (c === 0) ... else if (c === 1) ...), the shape
// of a long switch. Each link's jump past the rest of the chain is made to land at
// the end of the script once the script is assembled.
void BM_ElseIfChain(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::string pcode = R"(constantPool "c", "f")";
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        pcode += "\npush c:0; getVariable; push " + k + "; strictEquals; not; if E" + k +
                 "; push 0, c:1; callFunction; pop; jump E" + k + "; E" + k + ":";
    }
    const auto actions = WithFarBranches(pcode);
    MeasureScript(state, n, actions.get());
}
BENCHMARK(BM_ElseIfChain)->RangeMultiplier(2)->Range(128, 8192)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// A switch of `n` cases as compiled: the value in a register, the tests one after
// another, each an If to its case, then the cases, each ending in a break.
void BM_Switch(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::string pcode = R"(constantPool "c"; push c:0; getVariable; storeRegister 0; pop)";
    std::vector<int> cases;
    // Each test is three actions after the four of the start; each case three after
    // the tests and the jump that follows them.
    for (int i = 0; i < n; ++i) {
        pcode += "\npush r:0, " + std::to_string(i) + "; strictEquals; if T" + std::to_string(i) + "; T" + std::to_string(i) + ":";
        cases.push_back(5 + 3 * n + 1 + 3 * i);
    }
    pcode += "\njump D; D:";
    for (int i = 0; i < n; ++i)
        pcode += "\npush " + std::to_string(i) + "; trace; jump B" + std::to_string(i) + "; B" + std::to_string(i) + ":";
    const auto actions = WithFarBranches(pcode, cases);
    MeasureScript(state, n, actions.get());
}
BENCHMARK(BM_Switch)->RangeMultiplier(2)->Range(128, 8192)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// A script of `n` groups, each a while loop holding a do-while and a for-in that
// leaves early, with a break and a continue: the loop parser over growing scripts.
void BM_NestedLoops(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::string pcode = R"(constantPool "i", "j", "o", "k")";
    for (int i = 0; i < n; ++i) {
        const std::string g = "_" + std::to_string(i);
        pcode += R"(
W)" + g + R"(: push c:0; getVariable; push 10; less2; not; if X)" + g + R"(
D)" + g + R"(: push c:1, c:1; getVariable; increment; setVariable; push c:1; getVariable; push 5; less2; if D)" + g + R"(
push c:2; getVariable; enumerate2
F)" + g + R"(: storeRegister 0; push null; equals2; if G)" + g + R"(
push c:3, r:0; setVariable; push c:3; getVariable; not; if N)" + g + R"(
Z)" + g + R"(: push null; equals2; not; if Z)" + g + R"(; jump G)" + g + R"(
N)" + g + R"(: jump F)" + g + R"(
G)" + g + R"(: push c:0; getVariable; push 3; equals2; not; if C)" + g + R"(; jump X)" + g + R"(
C)" + g + R"(: push c:0, c:0; getVariable; increment; setVariable; jump W)" + g + R"(
X)" + g + ":";
    }
    MeasureScript(state, n, pcode);
}
BENCHMARK(BM_NestedLoops)->RangeMultiplier(2)->Range(256, 8192)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// `n` guards in a row, each an exit under a condition followed by a call: a run
// longer than the ifs it may turn into, so it stays flat. The exits all branch to
// one place, at most 32 KB away: some 1300 guards.
void MeasureGuards(benchmark::State& state, const std::string& head, const std::string& exit, const std::string& tail)
{
    const auto n = static_cast<int>(state.range(0));
    std::string pcode = head;
    for (int i = 0; i < n; ++i)
        pcode += "\npush r:1, " + std::to_string(i) + "; strictEquals; if " + exit + "; push " + std::to_string(i) +
                 "; trace";
    MeasureScript(state, n, pcode + "\n" + tail);
}

// Returns in a function.
void BM_ReturnGuardsInARow(benchmark::State& state)
{
    MeasureGuards(state, "defineFunction2 f(r1:x) regs=2 {", "R", "R: }");
}
BENCHMARK(BM_ReturnGuardsInARow)->RangeMultiplier(2)->Range(128, 1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Continues in a loop.
void BM_ContinueGuardsInARow(benchmark::State& state)
{
    MeasureGuards(state, "L: push r:1; not; if E", "L", "jump L; E:");
}
BENCHMARK(BM_ContinueGuardsInARow)->RangeMultiplier(2)->Range(128, 1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// x = c === 0 ? 0 : c === 1 ? 1 : ... : "z" of `n` links, each jumping past the rest
// to the assignment, at most 32 KB on: some 900 links.
void BM_ConditionalChain(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::string pcode = R"(constantPool "c"; push "x")";
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        pcode += "\npush c:0; getVariable; push " + k + "; strictEquals; not; if T" + k + "; push " + k +
                 "; jump END; T" + k + ":";
    }
    MeasureScript(state, n, pcode + "\npush \"z\"; END: setVariable");
}
BENCHMARK(BM_ConditionalChain)->RangeMultiplier(2)->Range(100, 800)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// What the process took on top of what it held while `run` ran, at its peak, in MiB:
// the memory freed before goes back to the system first, and the peak is set back to
// what is resident then.
double MiBTakenBy(const std::function<void()>& run)
{
    const auto kib = [](const char* field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind(field, 0) == 0)
                return std::stod(line.substr(std::string(field).size()));
        }
        return 0.0;
    };
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = kib("VmRSS:");
    run();
    return (kib("VmHWM:") - before) / 1024.0;
}

// One decompilation of the version-7 script `pcode`, nested `levels` deep, must take
// under a second of CPU and 64 MiB, and both grow linearly with the nesting, up to
// and past the nesting refused as too deep; `decompiles` says which side of it the
// script is meant to be on.
void MeasureNesting(benchmark::State& state, const std::string& pcode, bool decompiles)
{
    constexpr int kVersion = 7;
    constexpr double kSeconds = 1;
    constexpr double kMiB = 64;
    const auto actions = testing_support::AssembleActions(pcode);
    bool written = false;
    double seconds = 0;
    const double taken = MiBTakenBy([&] {
        const AS::Tuning tuning;
        AS::StringStream out(tuning.look);
        const std::clock_t start = std::clock();
        written = AS::MakeActionsAndParse(actions.get(), out, tuning, &CNullInterface::Instance(), kVersion);
        seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    });
    if (written != decompiles) {
        state.SkipWithError(decompiles ? "the script does not decompile" : "the script is not refused");
        return;
    }
    if (seconds > kSeconds || taken > kMiB) {
        state.SkipWithError("one decompilation takes more than a second or 64 MiB");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Decompile(actions.get(), kVersion));
    state.SetComplexityN(state.range(0));
    state.counters["taken_MiB"] = taken;
}

// The shape that doubled the decompiler's work at every level (NestedOperators.h).
void MeasureNested(benchmark::State& state, testing_support::NestedForm form, bool decompiles)
{
    state.SetLabel(testing_support::NestedFormName(form));
    MeasureNesting(state, testing_support::NestedOperatorScript(static_cast<int>(state.range(0)), form), decompiles);
}

void BM_NestedShortCircuits(benchmark::State& state, testing_support::NestedForm form)
{
    MeasureNested(state, form, true);
}

// 1,000 levels and more: refused as nested too deeply, at the same cost a level.
void BM_NestedShortCircuitsRefused(benchmark::State& state, testing_support::NestedForm form)
{
    MeasureNested(state, form, false);
}

// The nestings the shape was found at, and more up to the deepest that decompiles.
void NestingsThatDecompile(benchmark::internal::Benchmark* bench)
{
    for (const int levels : {10, 20, 21, 22, 30, 60, 120})
        bench->Arg(levels);
    bench->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}

void NestingsRefused(benchmark::internal::Benchmark* bench)
{
    for (const int levels : {1000, 1500, 2000, 2500})
        bench->Arg(levels);
    bench->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_NestedShortCircuits, or, testing_support::NestedForm::Or)->Apply(NestingsThatDecompile);
BENCHMARK_CAPTURE(BM_NestedShortCircuits, and, testing_support::NestedForm::And)->Apply(NestingsThatDecompile);
BENCHMARK_CAPTURE(BM_NestedShortCircuits, register, testing_support::NestedForm::StoredInRegister)
    ->Apply(NestingsThatDecompile);
BENCHMARK_CAPTURE(BM_NestedShortCircuits, function, testing_support::NestedForm::InFunction)
    ->Apply(NestingsThatDecompile);
BENCHMARK_CAPTURE(BM_NestedShortCircuitsRefused, or, testing_support::NestedForm::Or)->Apply(NestingsRefused);
BENCHMARK_CAPTURE(BM_NestedShortCircuitsRefused, and, testing_support::NestedForm::And)->Apply(NestingsRefused);

// The statements that hold blocks, each nested in the one before `levels` deep around
// a trace: an if with an else, a conditional expression in the value when true, a
// while loop, a with, a try with a catch.
std::string NestedBlocks(const std::string& kind, int levels)
{
    std::string head;
    std::string tail;
    for (int i = 0; i < levels; ++i) {
        const std::string k = std::to_string(i);
        if (kind == "if-else") {
            head += "push \"c\"; getVariable; not; if E" + k + "\n";
            tail = "jump D" + k + "; E" + k + ": push " + k + "; trace; D" + k + ":\n" + tail;
        } else if (kind == "conditional") {
            head += "push \"c\"; getVariable; not; if E" + k + "\n";
            tail = "jump D" + k + "; E" + k + ": push " + k + "; D" + k + ":\n" + tail;
        } else if (kind == "while") {
            head += "W" + k + ": push \"c\"; getVariable; not; if X" + k + "\n";
            tail = "jump W" + k + "; X" + k + ":\n" + tail;
        } else if (kind == "with") {
            head += "push \"o\"; getVariable; with {\n";
            tail = "}\n" + tail;
        } else {
            head += "try \"e\" {\n";
            tail = "} catch { push \"e\"; getVariable; trace }\n" + tail;
        }
    }
    if (kind == "conditional")
        return "push \"x\"\n" + head + "push 0\n" + tail + "setVariable";
    return head + "push 0; trace\n" + tail;
}

void BM_NestedBlocks(benchmark::State& state, const char* kind)
{
    state.SetLabel(kind);
    MeasureNesting(state, NestedBlocks(kind, static_cast<int>(state.range(0))), true);
}

template <int... Levels>
void Nestings(benchmark::internal::Benchmark* bench)
{
    (bench->Arg(Levels), ...);
    bench->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_NestedBlocks, if_else, "if-else")->Apply(Nestings<15, 30, 60, 120>);
BENCHMARK_CAPTURE(BM_NestedBlocks, conditional, "conditional")->Apply(Nestings<15, 30, 60, 120>);
BENCHMARK_CAPTURE(BM_NestedBlocks, while, "while")->Apply(Nestings<15, 30, 60, 120>);
BENCHMARK_CAPTURE(BM_NestedBlocks, with, "with")->Apply(Nestings<15, 30, 60, 120>);
BENCHMARK_CAPTURE(BM_NestedBlocks, try, "try")->Apply(Nestings<15, 30, 60, 120>);

// Functions nested `levels` deep, each alone, in a with block or in a try block, as
// `around` says; the innermost body sets a second pool, so that the decompiler follows
// the ways, and holds the label IN. Each level, after the function it holds, branches
// there on a variable: the ways meet the innermost function first, then each level's
// own on top of the ones met before.
std::string BranchesIntoNestedBodies(const std::string& around, int levels)
{
    std::string head = "constantPool \"k\"\n";
    std::string tail;
    for (int i = 0; i < levels; ++i) {
        if (around == "with")
            head += "push \"o\"; getVariable; with {\n";
        else if (around == "try")
            head += "try {\n";
        head += "defineFunction () {\n";
        tail = "}\n" + std::string(around == "alone" ? "" : "}\n") + "push \"k\"; getVariable; if IN\n" + tail;
    }
    return head + "IN: constantPool \"k\", \"o\"\n" + tail;
}

void BM_BranchesIntoNestedBodies(benchmark::State& state, const char* around)
{
    state.SetLabel(around);
    MeasureNesting(state, BranchesIntoNestedBodies(around, static_cast<int>(state.range(0))), false);
}

// Up to the deepest whose bodies and branches the records' 16-bit sizes still reach.
BENCHMARK_CAPTURE(BM_BranchesIntoNestedBodies, alone, "alone")->Apply(Nestings<250, 500, 1000, 2000>);
BENCHMARK_CAPTURE(BM_BranchesIntoNestedBodies, with, "with")->Apply(Nestings<250, 500, 1000, 2000>);
BENCHMARK_CAPTURE(BM_BranchesIntoNestedBodies, try, "try")->Apply(Nestings<250, 500, 1000, 2000>);

} // namespace

int main(int argc, char** argv)
{
    return testing_support::RunBenchmarksAsThePrograms(argc, argv);
}
