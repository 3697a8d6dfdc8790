// Registers: temporaries, declarations, binding to built-in names and increments.
#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/entry/ASPipeline.h"
#include "as/names/ASRegister.h"
#include "as/statements/ASBlock.h"
#include "as/support/ASStringStream.h"
#include "as/tests/ASTestSupport.h"
#include "testing/helpers/PcodeAssembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>


namespace {

struct Row {
    int binding;
    const char* pcode;
    std::vector<std::string> statements;
};

const Row kRows[] = {
    // The first store declares the register; the Pop merges declaration and value.
    {0, R"(push "this"; getVariable; storeRegister 1; pop)", {"var __reg1 = this"}},
    {0, R"(push "this"; getVariable; storeRegister 1; pop; push "y", r:1; setVariable)",
     {"var __reg1 = this", "y = __reg1"}},
    // With binding on, a register holding a built-in name is that name.
    {1, R"(push "this"; getVariable; storeRegister 1; pop)", {"this"}},
    {1, R"(push "_root"; getVariable; storeRegister 2; pop; push "y", r:2; setVariable)", {"_root", "y = _root"}},
    {1, R"(push "this"; getVariable; storeRegister 1; pop; push 5; storeRegister 1; pop; push "y", r:1; setVariable)",
     {"this", "__reg1 = 5", "y = __reg1"}},
    {1, R"(push "other"; getVariable; storeRegister 1; pop)", {"var __reg1 = other"}},
    // Register 0 is a temporary: read right after its store it gives the stored value.
    {1, R"(push "a", "b", 5; storeRegister 0; setVariable; push r:0; setVariable)", {"a = b = 5"}},
    {1, R"(push 5; storeRegister 0; pop; push "y", r:0; setVariable)", {"y = 5"}},
    {1, R"(push 5; storeRegister 0; pop; push "z", 1; setVariable; push "y", r:0; setVariable)",
     {"__reg0 = 5", "z = 1", "y = __reg0"}},
    // Read again after the read it folded into, the store keeps its assignment; a
    // store in between starts afresh.
    {1, R"(push "m", 0, "Object"; newObject; storeRegister 0; setVariable; push r:0, "a", 1; setMember)",
     {"(m = new Object()).a = 1"}},
    {1, R"(push "m", 0, "Object"; newObject; storeRegister 0; setVariable; push r:0, "a", 1; setMember;
        push r:0, "b", 2; setMember; push "o"; getVariable; push "c", r:0; setMember)",
     {"(__reg0 = m = new Object()).a = 1", "__reg0.b = 2", "o.c = __reg0"}},
    {1, R"(push 5; storeRegister 0; pop; push "y", r:0; setVariable; push 6; storeRegister 0; pop;
        push "z", r:0; setVariable; push "w", r:0; setVariable)",
     {"y = 5", "z = __reg0 = 6", "w = __reg0"}},
    // Increments of a declared register; the old value kept below is a postfix.
    {1, R"(push 0; storeRegister 1; pop; push "y", r:1, r:1; increment; storeRegister 1; pop; setVariable)",
     {"var __reg1 = 0", "y = __reg1++"}},
    {1, R"(push 0; storeRegister 1; pop; push r:1; increment; storeRegister 1; pop)", {"var __reg1 = 0", "++__reg1"}},
    {1, R"(push 0; storeRegister 1; pop; push r:1; decrement; storeRegister 1; pop)", {"var __reg1 = 0", "--__reg1"}},
    {1, R"(push 0; storeRegister 1; pop; push r:1, r:1; increment; storeRegister 1; add2; pop)",
     {"var __reg1 = 0", "__reg1 + ++__reg1"}},
};

} // namespace

TEST(RegistersGolden, EveryRowPrintsItsStatements)
{
    // On the timeline a declared register is a variable the movie never had: said once.
    const std::string timeline =
        "A register of a frame or clip script is written as a variable, which on the timeline is one the movie never "
        "had.";
    for (const Row& row : kRows) {
        AS::Tuning tuning;
        tuning.decoding.argToRegBinding = row.binding;
        const as_test::Decompiled result = as_test::Decompile(row.pcode, 8, tuning);
        EXPECT_TRUE(result.ok) << row.pcode;
        EXPECT_EQ(as_test::Statements(result.text), row.statements) << row.pcode;
        const bool declares = std::any_of(row.statements.begin(), row.statements.end(),
                                          [](const std::string& s) { return s.rfind("var __reg", 0) == 0; });
        EXPECT_EQ(result.warnings, declares ? std::vector<std::string>{timeline} : std::vector<std::string>{})
            << row.pcode;
    }
}

TEST(Registers, ABoundArgumentNameReadsAndWritesAsThatName)
{
    as_test::WarningLog log;
    AS::Context context(AS::Tuning(), &log, 8);
    const auto actions = testing_support::AssembleActions(
        R"(push "y", r:1; setVariable; push r:1; increment; storeRegister 1; pop; push 4; storeRegister 1; pop)");
    AS::SourceList list = AS::MakeActions(context, actions.get());
    AS::RegisterPool pool;
    AS::BindRegister(context.m_Factory, pool, 1, "arg");
    AS::Parser parser(context, AS::Parser::OWN_STACK, &pool);
    AS::Block* block = parser.Parse(&list);
    AS::StringStream out{AS::LookTuning()};
    block->m_Braces = AS::Block::BRACES_NONE;
    block->Write(out);
    EXPECT_EQ(as_test::Statements(out.str()), (std::vector<std::string>{"y = arg", "++arg", "arg = 4"}));
    EXPECT_TRUE(log.warnings.empty());
}
