// The test helper that maps ActionScript-only heads to ECMAScript forms before acorn
// judges a script.
#include "testing/helpers/ScriptSyntax.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::AcornErrors;
using testing_support::MapActionScriptHeads;

TEST(ScriptSyntax, ActionScriptHeadsMapToEcmaScriptFormsOfTheSameShape)
{
    // Each case pairs a script with the text the mapping must give. Shape is kept: heads become
    // if, with or function heads, and #initclip lines become empty lines, so line numbers still
    // line up.
    struct Case {
        const char* script;
        const char* mapped;
    };
    const Case cases[] = {
        {"on (press, release)\n{\n    play();\n}\n", "if (__on)\n{\n    play();\n}\n"},
        {"on (keyPress \"<Left>\") {\n}\n", "if (__on) {\n}\n"},
        {"    onClipEvent (enterFrame)\n", "    if (__onClipEvent)\n"},
        {"onClipEvent(load) {", "if (__onClipEvent) {"},
        {"tellTarget (\"/clip\")\n{\n    stop();\n}\n", "with (\"/clip\")\n{\n    stop();\n}\n"},
        {"ifFrameLoaded (\"Scene 2\", 12)\n", "if (\"Scene 2\", 12)\n"},
        {"#initclip 2\nx = 1;\n#endinitclip\n", "\nx = 1;\n\n"},
        {"var count:Number = 5;\n", "var count = 5;\n"},
        {"function f(a:Number, b, c : String):Void\n", "function f(a, b, c)\n"},
        {"x = function (e:Object) : Void {\n", "x = function (e) {\n"},
        {"class com.site.Menu extends com.site.Base implements a.I, J\n{\n\n}\n",
         "function __class()\n{\n\n}\n"},
        {"interface IShape extends a.IBase {\n}\n", "function __class() {\n}\n"},
        // Only heads at the start of a line, and nothing inside strings or other
        // expressions, change.
        {"trace(\"on (press)\");\nx = c ? a : b;\ny = {a: 1};\n", "trace(\"on (press)\");\nx = c ? a : b;\ny = {a: 1};\n"},
        {"var s = \"a:b\";\nonly(1);\n", "var s = \"a:b\";\nonly(1);\n"},
        {"// on (press)\n", "// on (press)\n"},
    };
    // Cases are mapped one at a time, so a head's effect never reaches the next case.
    for (const Case& c : cases)
        EXPECT_EQ(MapActionScriptHeads(c.script), c.mapped) << c.script;
}

TEST(ScriptSyntax, AcornJudgesEveryTextOfABatch)
{
    // The test is skipped when node and acorn are absent.
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    // Five texts go in one batch and five verdicts come back in order, an empty string meaning
    // accepted. The unfinished if and the raw `on` head are refused; the mapped head and both
    // string forms are accepted.
    const std::vector<std::string> errors =
        AcornErrors({"x = 1;\n", "if (a) {\n", "on (press) {\n}\n", MapActionScriptHeads("on (press) {\n}\n"),
                     "s = \"\\u00e9\\t\\\"\";\nt = '\xC3\xA9';\n"});
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0], "");
    EXPECT_NE(errors[1], "");
    EXPECT_NE(errors[2], "");
    EXPECT_EQ(errors[3], "");
    EXPECT_EQ(errors[4], "");
}

// Class files: the head becomes a function expression and the members its statements;
// a head of any other form gives a line acorn refuses.
TEST(ScriptSyntax, ClassFilesMapToAFunctionOfTheirMembers)
{
    // The mapping keeps the leading comment line. It turns `static var` into `var`, strips type
    // annotations and access words, and renames a getter `get w` to `get_w`. The head and the
    // closing brace become a parenthesised function expression.
    const std::string file = "// Rebuilt from a script\n"
                             "class com.foo.Bar extends Base implements IA, b.IB\n{\n"
                             "    static var x: Number = 1;\n    var y;\n\n"
                             "    function get w()\n    {\n        return 1;\n    }\n\n"
                             "    private static function f(a)\n    {\n    }\n\n}\n";
    EXPECT_EQ(testing_support::MapClassFile(file), "// Rebuilt from a script\n(function ()\n{\n"
                                                   "    var x = 1;\n    var y;\n\n"
                                                   "    function get_w()\n    {\n        return 1;\n    }\n\n"
                                                   "    function f(a)\n    {\n    }\n\n})\n");
    EXPECT_EQ(testing_support::MapClassFile("interface a.IShape extends IBase {\n}\n"), "(function () {\n})\n");
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    // The first text is the well-formed class. The other four are malformed heads, each expected
    // to map to a text acorn refuses.
    const std::vector<std::string> errors = AcornErrors(
        {testing_support::MapClassFile(file), testing_support::MapClassFile("class a..b\n{\n}\n"),
         testing_support::MapClassFile("class a/b\n{\n}\n"), testing_support::MapClassFile("class A extends\n{\n}\n"),
         testing_support::MapClassFile("class A implements B,\n{\n}\n")});
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0], "");
    for (std::size_t i = 1; i < errors.size(); ++i)
        EXPECT_NE(errors[i], "") << i;
}
