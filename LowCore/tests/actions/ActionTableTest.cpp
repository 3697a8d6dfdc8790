// The action table against the independent parser's names.
#include "LowCore/actions/ActionTable.h"
#include "LowCore/actions/Actions.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace testing_support;

// Every action code the independent parser knows is in the table under the parser's
// name (which spells ToggleQuality without its second i), and reads into a class of
// its own.
TEST(ActionTable, NamesAgreeWithTheIndependentParser)
{
    ASSERT_TRUE(RequireTool("swfparser", "python3-yaswfp"));
    const CommandResult run = RunCommand(
        {SystemPython(), "-c", "import yaswfp.swfparser as p\nfor k, v in sorted(p.ACTION_NAMES.items()): print(k, v)"});
    ASSERT_EQ(run.status, 0) << "python3-yaswfp is needed: " << run.err;
    std::map<int, std::string> names;
    std::istringstream lines(run.out);
    int code = 0;
    std::string name;
    while (lines >> code >> name)
        names[code] = name;
    ASSERT_GT(names.size(), 90u) << "the parser listed no action names";
    for (const auto& [c, judged] : names) {
        const ActionInfo* info = FindActionInfo(static_cast<std::uint8_t>(c));
        ASSERT_NE(info, nullptr) << "the table lacks " << judged;
        const std::string ours = std::string("Action") + info->name;
        EXPECT_EQ(ours == "ActionToggleQuality" ? "ActionToggleQualty" : ours, judged) << "code " << c;
        EXPECT_NE(CActionsItem::GetActionClass(info->code), ID_CUnKnownAction) << judged;
    }
    EXPECT_EQ(FindActionInfo(0x01), nullptr);
    EXPECT_EQ(CActionsItem::GetActionClass(0x01), ID_CUnKnownAction);
}
