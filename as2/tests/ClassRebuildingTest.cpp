// ActionScript 2 classes and interfaces rebuilt from init-clip scripts written in
// p-code as the authoring tool and another compiler lay them out: packages,
// constructors, parents through each compiled form, interfaces, members, fields and
// accessors; names that cannot stand in source; scripts of other shapes; failures and
// cancellation.
#include "LowCore/actions/ActionTags.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/StopException.h"
#include "as/support/ASStringStream.h"
#include "as/tests/ASTestSupport.h"
#include "as2/classes/AS2Classes.h"
#include "as2/classes/AS2Distiller.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The outcome of one rebuilding: Distill's result, the source text of what was stored, and the
// warnings logged along the way.
struct Rebuilt {
    bool ok = false;
    std::string text;  // the definition's source, empty when none was stored
    // A copy of the log's warnings, taken once Distill returns, so that callers can compare whole
    // lists.
    std::vector<std::string> warnings;
};

// Assembles the p-code into the init-clip tag of a version 8 movie and hands it to a Distiller
// that reports through `log`. Whatever was stored under `id` is then written with WriteImpl.
// Passing the log in lets a caller prepare it, as the cancellation test does, and collect its
// warnings. Every other slot of the store must stay empty, so a definition stored under a wrong id
// fails the check below.
Rebuilt Rebuild(const std::string& pcode, as_test::WarningLog& log, int id = 7)
{
    CSWF document(nullptr, 255, true);
    // Version 8 here matches the version the Distiller is given, so both read the movie's strings
    // the same way.
    document.m_Header->m_Version = 8;
    CDoInitActionsTag tag(&document, 255);
    tag.m_Actions = testing_support::AssembleActions(pcode, &document);
    AS2::OopInfo info;
    Rebuilt result;
    // The fields in order: default tuning, the log as the interface the warnings go to, and SWF
    // version 8.
    result.ok = AS2::Distiller{AS::Tuning(), &log, 8}.Distill(info, &tag, id);
    result.warnings = log.warnings;
    // Checks each slot the store reports: only `id` may hold a definition.
    for (std::size_t i = 0; i < info.GetSize(); ++i)
        EXPECT_TRUE(info.Get(i) == nullptr || i == static_cast<std::size_t>(id)) << "stored under " << i;
    // Get gives null for an id with no definition, so a failed rebuilding leaves text empty.
    if (const AS2::Definition* definition = info.Get(static_cast<unsigned long>(id))) {
        AS::StringStream out(AS::LookTuning(), 0);
        definition->WriteImpl(out);
        result.text = out.str();
    }
    // A definition is stored exactly when the rebuilding succeeds.
    EXPECT_EQ(result.ok, !result.text.empty()) << pcode;
    return result;
}

// A rebuilding with a fresh log, for cases that only need the result and the warnings.
Rebuilt Rebuild(const std::string& pcode)
{
    as_test::WarningLog log;
    return Rebuild(pcode, log);
}

// The p-code that evaluates _global and the path below it.
std::string Global(const std::vector<std::string>& path)
{
    // For {"com", "foo"} this gives push "_global"; getVariable; push "com"; getMember; push
    // "foo"; getMember. An empty path gives _global alone.
    std::string code = R"(push "_global"; getVariable)";
    for (const std::string& component : path)
        code += "; push \"" + component + "\"; getMember";
    return code;
}

// The values that make a package, new Object() under its name: in one Push record, as
// the authoring tool writes them, or in several, as some tool chains do.
enum class Pushes { kOne, kSplit, kPair };

// For "com" with the default zero, kOne gives push "com", d:0, "Object". kSplit gives three
// records: push "com"; push d:0; push "Object". kPair gives push "com", d:0; push "Object". The
// zero is the argument count of the new Object() that follows, written as a double unless the
// caller passes another literal such as "0".
std::string PackageValues(const std::string& package, Pushes pushes, const char* zero = "d:0")
{
    const std::string name = "\"" + package + "\"";
    switch (pushes) {
    case Pushes::kSplit:
        return "push " + name + "; push " + zero + "; push \"Object\"";
    case Pushes::kPair:
        return "push " + name + ", " + zero + "; push \"Object\"";
    default:
        return "push " + name + ", " + zero + ", \"Object\"";
    }
}

// An init-clip script as the compiler writes a class: for each package a block that
// makes it when it is missing, then the block that defines the class when it is
// missing, holding `body`; each block is followed by a Pop.
std::string ClassScript(const std::vector<std::string>& packages, const std::string& name, const std::string& body,
                        Pushes pushes = Pushes::kOne, const char* zero = "d:0")
{
    // For packages {"com"} and class Bar, the script is: a test of _global.com with two Nots and a
    // jump to N0; the block that sets _global.com to new Object(); "N0: pop". Then comes the test
    // of _global.com.Bar jumping to END, the body, and "END: pop". There is one label N0, N1 and
    // so on per package, so each jump lands on its own block's Pop.
    std::string code;
    std::vector<std::string> made;
    for (std::size_t i = 0; i < packages.size(); ++i) {
        const std::string label = "N" + std::to_string(i);
        // Each package is tested below those already made: the second of {"com", "foo"} reads
        // _global.com.foo.
        code += Global(made) + "; push \"" + packages[i] + "\"; getMember; not; not; if " + label + "\n";
        code += Global(made) + "; " + PackageValues(packages[i], pushes, zero) + "; newObject; setMember\n";
        // The label stands on the Pop, so the jump taken when the package exists lands on the
        // block's last action.
        code += label + ": pop\n";
        made.push_back(packages[i]);
    }
    // The class test reads the name below every package, and END labels the Pop after the body.
    code += Global(made) + "; push \"" + name + "\"; getMember; not; not; if END\n";
    return code + body + "\nEND: pop\n";
}

// The p-code that reads `path` as another compiler tests it: the first component as a
// variable, the rest as its members.
std::string Bare(const std::vector<std::string>& path)
{
    // The first component is read as a plain variable, without _global: {"com", "foo"} gives push
    // "com"; getVariable; push "foo"; getMember.
    std::string code = "push \"" + path.front() + "\"; getVariable";
    for (std::size_t i = 1; i < path.size(); ++i)
        code += "; push \"" + path[i] + "\"; getMember";
    return code;
}

// An init-clip script as another compiler writes a class: each block tests the bare
// name, a package's block runs on into the next one, and the class block runs to the
// end of the script, with no Pop after it.
std::string BareClassScript(const std::vector<std::string>& packages, const std::string& name, const std::string& body,
                            Pushes pushes = Pushes::kOne)
{
    // Each label stands alone on its line, so a jump lands on the next block's first action. END
    // marks the script's end, since no Pop follows it.
    std::string code;
    std::vector<std::string> made;
    for (std::size_t i = 0; i < packages.size(); ++i) {
        std::vector<std::string> tested = made;
        tested.push_back(packages[i]);
        const std::string label = "N" + std::to_string(i);
        code += Bare(tested) + "; not; not; if " + label + "\n";
        // Only the test is bare; the package is still made through _global.
        code += Global(made) + "; " + PackageValues(packages[i], pushes) + "; newObject; setMember\n";
        code += label + ":\n";
        made.push_back(packages[i]);
    }
    // The class test reads the full dotted name, such as com.foo.Bar for packages {"com", "foo"}.
    made.push_back(name);
    return code + Bare(made) + "; not; not; if END\n" + body + "\nEND:\n";
}

// The constructor of a class below `packages` named `name`, kept in register 1, and
// its prototype kept in register 2 (without a parent).
std::string Constructor(const std::vector<std::string>& packages, const std::string& name,
                        const std::string& code = "")
{
    // Assigns a DefineFunction2 to the member `name` of the packages' path, with one parameter a
    // in register 1 and `code` as its body. The function is kept in register 1 before the
    // setMember that assigns it; its prototype is then read into register 2 and popped. Keeping
    // the function in a register is what makes a class rather than an interface, and the parameter
    // is why the expected texts show function Bar(a).
    return Global(packages) + "; push \"" + name + "\"\ndefineFunction2 (r1:a) regs=2 {" + code +
           " }\nstoreRegister 1; setMember\npush r:1, \"prototype\"; getMember; storeRegister 2; pop\n";
}

// One expected rebuilding: what it shows, the script, and the exact source text.
struct Row {
    const char* what;
    std::string pcode;
    const char* text;
};

// The body of class Bar with members of each kind. Values set on register 2, the prototype, give
// instance fields and methods; those set on register 1, the constructor, give statics; __get__ and
// __set__ pairs give accessors. The count set on "other" and the flags call on the prototype
// belong to no member, and neither appears in the expected text. _w and size appear as fields
// because the methods use them through this.
const std::string kMembers = Constructor({}, "Bar", R"(push "made"; trace)") + R"(
push r:2, "count", 5; setMember
push r:2, "label", "abc"; setMember
push r:2, "ready", true; setMember
push r:2, "when", 0, "f"; callFunction; setMember
push r:1, "total", 2.5; setMember
push r:2, "run"; defineFunction2 (r2:x) regs=3 preloadThis { push r:1, "size"; getMember; push r:2; add2; trace }; setMember
push r:1, "make"; defineFunction2 () regs=1 { push 0, "Bar"; newObject; return }; setMember
push r:2, "__get__width"; defineFunction2 () regs=2 preloadThis { push r:1, "_w"; getMember; return }; setMember
push r:2, "__set__width"; defineFunction2 (r2:v) regs=3 preloadThis { push r:1, "_w", r:2; setMember; push r:1, "__get__width"; getMember; return }; setMember
push "other", "count", 9; setMember
push 1, null, "_global"; getVariable; push "Bar"; getMember; push "prototype"; getMember; push 3, "ASSetPropFlags"; callFunction
)";

// Each script must rebuild to exactly its text with no warning. The parent arrives as a new
// instance set as the prototype, through the extends action, or through the constructor's
// register. An interface's function is not kept in a register. An implements list is written in
// the order its values are popped: IA pushed before IB reads as "implements IB, com.IA". An empty
// class block gives an interface named by its packages. Package values may come in one, two or
// three Push records, with a double or an integer zero.
const Row kRows[] = {
    {"members of every kind, a field only used through this, accessors, statics",
     ClassScript({}, "Bar", kMembers),
     "class Bar\n{\n    var count: Number = 5;\n    var label: String = \"abc\";\n    var ready: Boolean = true;\n"
     "    var when = f();\n    static var total: Number = 2.5;\n    var _w;\n    var size;\n\n"
     "    function Bar(a)\n    {\n        trace(\"made\");\n    }\n\n    function run(x)\n    {\n"
     "        trace(this.size + x);\n    }\n\n    static function make()\n    {\n        return new Bar();\n    }\n\n"
     "    function get width()\n    {\n        return this._w;\n    }\n\n    function set width(v)\n    {\n"
     "        this._w = v;\n    }\n\n}\n"},
    {"a class in a package that extends another through a new parent instance",
     ClassScript({"com", "foo"}, "Bar",
                 Global({"com", "foo"}) + R"(; push "Bar"
defineFunction2 () regs=1 { }
storeRegister 1; setMember
)" + Global({"com", "foo", "Bar"}) +
                     R"(; push "prototype", 0, "Base"; newObject; storeRegister 2; setMember)"),
     "class com.foo.Bar extends Base\n{\n\n    function Bar()\n    {\n    }\n\n}\n"},
    {"a class that extends through the extends action and implements two interfaces",
     ClassScript({"com"}, "Menu",
                 Global({"com"}) + R"(; push "Menu"
defineFunction2 () regs=1 { }
storeRegister 1; setMember
)" + Global({"com", "Menu"}) + "; " + Global({"com", "Base"}) + R"(; extends
push r:1, "prototype"; getMember; storeRegister 2; pop
)" + Global({"com", "IA"}) + "; " + Global({"IB"}) + R"(; push 2, r:1; implementsOp
)"),
     "class com.Menu extends com.Base implements IB, com.IA\n{\n\n    function Menu()\n    {\n    }\n\n}\n"},
    {"the parent assigned through the constructor's register",
     ClassScript({}, "Kid", R"(push "_global"; getVariable; push "Kid"
defineFunction2 () regs=1 { }
storeRegister 1; setMember
push r:1, "prototype", 0, "Base"; newObject; storeRegister 2; setMember)"),
     "class Kid extends Base\n{\n\n    function Kid()\n    {\n    }\n\n}\n"},
    {"another compiler's class: the bare name tested, the constructor in register 0, accessors, a static set "
     "after the flags, no closing Pop",
     BareClassScript({}, "Bar", R"(push "_global"; getVariable; push "Bar"
defineFunction2 (r1:a) regs=2 { push "made"; trace }
storeRegister 0; setMember
push r:0, "prototype"; getMember; storeRegister 1; pop
push r:0, "make"; defineFunction2 () regs=1 { push 0, "Bar"; newObject; return }; setMember
push r:1, "run"; defineFunction2 (r2:x) regs=3 preloadThis { push r:1, "size"; getMember; push r:2; add2; trace }; setMember
push r:1, "__get__width"; defineFunction2 () regs=2 preloadThis { push r:1, "_w"; getMember; return }; setMember
push r:1, "__set__width"; defineFunction2 (r2:v) regs=3 preloadThis { push r:1, "_w", r:2; setMember; push r:1, "__get__width"; getMember; return }; setMember
push r:1, "count", 5; setMember
push r:1, "__set__width"; getMember; push r:1, "__get__width"; getMember; push "width", 3, r:1, "addProperty"; callMethod; pop
push 1, null, r:1, 3, "ASSetPropFlags"; callFunction; pop
push r:0, "NAMES", "b", "a", 2; initArray; setMember)"),
     "class Bar\n{\n    var count: Number = 5;\n    static var NAMES = [\"a\", \"b\"];\n    var _w;\n    var size;\n\n"
     "    function Bar(a)\n    {\n        trace(\"made\");\n    }\n\n    static function make()\n    {\n"
     "        return new Bar();\n    }\n\n    function run(x)\n    {\n        trace(this.size + x);\n    }\n\n"
     "    function get width()\n    {\n        return this._w;\n    }\n\n    function set width(v)\n    {\n"
     "        this._w = v;\n    }\n\n}\n"},
    {"another compiler's class in a package, the constructor in register 3, a packaged parent through extends",
     BareClassScript({"com", "foo"}, "Bar", Global({"com", "foo"}) + R"(; push "Bar"
defineFunction2 (r1:val) regs=2 { push r:1; trace }
storeRegister 3; setMember
push r:3; push "flash"; getVariable; push "filters"; getMember; push "BlurFilter"; getMember; extends
push r:3, "prototype"; getMember; storeRegister 4; pop
push r:3, "VERSION", "1.0"; setMember
push 1, null, r:4, 3, "ASSetPropFlags"; callFunction; pop)"),
     "class com.foo.Bar extends flash.filters.BlurFilter\n{\n    static var VERSION: String = \"1.0\";\n\n"
     "    function Bar(val)\n    {\n        trace(val);\n    }\n\n}\n"},
    {"the parent assigned to the prototype before a register keeps the prototype",
     BareClassScript({}, "Kid", R"(push "_global"; getVariable; push "Kid"
defineFunction2 () regs=1 { }
storeRegister 0; setMember
push r:0, "prototype", 0, "Base"; newObject; setMember
push r:0, "prototype"; getMember; storeRegister 1; pop
push r:1, "go"; defineFunction2 () regs=1 { }; setMember)"),
     "class Kid extends Base\n{\n\n    function Kid()\n    {\n    }\n\n    function go()\n    {\n    }\n\n}\n"},
    {"the same through the class's path, in the authoring tool's blocks",
     ClassScript({}, "Kid", R"(push "_global"; getVariable; push "Kid"
defineFunction2 () regs=1 { }
storeRegister 1; setMember
push "_global"; getVariable; push "Kid"; getMember; push "prototype", 0, "Base"; newObject; setMember
push r:1, "prototype"; getMember; storeRegister 2; pop)"),
     "class Kid extends Base\n{\n\n    function Kid()\n    {\n    }\n\n}\n"},
    {"accessors called by their compiled names on this and super read and assign the property, outside function "
     "literals; no field of an accessor's name, nor from the return a setter loses",
     ClassScript({}, "Kid", R"(push "_global"; getVariable; push "Kid"
defineFunction2 () regs=1 { }
storeRegister 1; setMember
push r:1, "prototype", 0, "Base"; newObject; storeRegister 2; setMember
push r:2, "__get__w"; defineFunction2 () regs=2 preloadSuper { push 0, r:1, "__get__w"; callMethod; return }; setMember
push r:2, "__set__w"; defineFunction2 (r3:v) regs=4 preloadThis preloadSuper { push r:3, 1, r:2, "__set__w"; callMethod; pop; push 0, r:1, "__get__w"; callMethod; return }; setMember
push r:2, "__set__h"; defineFunction2 (r2:v) regs=3 preloadThis { push r:1, "_h", r:2; setMember; push 0, r:1, "__get__h"; callMethod; return }; setMember
push r:2, "grow"; defineFunction2 () regs=3 preloadThis preloadSuper { push r:1, "w", 0, r:2, "__get__w"; callMethod; push 1; add2; setMember; push 0, r:2, "__get__w"; callMethod; push 1, r:2, "__set__w"; callMethod; trace; push 2, 1, r:2, "__get__w"; callMethod; pop; push 0, r:1, "__get__w"; callMethod; push 1, r:1, "__set__w"; callMethod; pop; push r:1, "f"; defineFunction () { push 0, "this"; getVariable; push "__get__w"; callMethod; trace }; setMember }; setMember)"),
     "class Kid extends Base\n{\n    var _h;\n    var f;\n\n    function Kid()\n    {\n    }\n\n    function get w()\n"
     "    {\n        return super.w;\n    }\n\n    function set w(v)\n    {\n        super.w = v;\n    }\n\n"
     "    function set h(v)\n    {\n        this._h = v;\n    }\n\n"
     "    function grow()\n    {\n        this.w = super.w + 1;\n        trace(super.__set__w(super.w));\n"
     "        super.__get__w(2);\n        this.w = this.w;\n        this.f = function ()\n        {\n"
     "            trace(this.__get__w());\n        }\n        ;\n    }\n\n}\n"},
    {"an interface: its constructor is not kept in a register",
     ClassScript({"com"}, "IShape", Global({"com"}) + R"(; push "IShape"; defineFunction () { }; setMember)"),
     "interface com.IShape\n{\n}\n"},
    {"an interface that extends another",
     ClassScript({}, "IShape", R"(push "_global"; getVariable; push "IShape"; defineFunction () { }; setMember
push "_global"; getVariable; push "IBase"; getMember; push 1; push "_global"; getVariable; push "IShape"; getMember; implementsOp)"),
     "interface IShape extends IBase\n{\n}\n"},
    {"an if-body that is empty", ClassScript({"com", "foo"}, "IBaz", ""), "interface com.foo.IBaz\n{\n}\n"},
    // Packages made with their values in several Push records, or with another zero.
    {"packages made by three Push records",
     ClassScript({"com", "foo"}, "Bar", Constructor({"com", "foo"}, "Bar"), Pushes::kSplit),
     "class com.foo.Bar\n{\n\n    function Bar(a)\n    {\n    }\n\n}\n"},
    {"packages made by two Push records",
     ClassScript({"com", "foo"}, "Bar", Constructor({"com", "foo"}, "Bar"), Pushes::kPair),
     "class com.foo.Bar\n{\n\n    function Bar(a)\n    {\n    }\n\n}\n"},
    {"another compiler's packages made by three Push records",
     BareClassScript({"com", "foo"}, "Bar",
                     Constructor({"com", "foo"}, "Bar") + "push 1, null, r:2, 3, \"ASSetPropFlags\"; callFunction; pop",
                     Pushes::kSplit),
     "class com.foo.Bar\n{\n\n    function Bar(a)\n    {\n    }\n\n}\n"},
    {"a package made with the integer 0", ClassScript({"com"}, "Bar", Constructor({"com"}, "Bar"), Pushes::kOne, "0"),
     "class com.Bar\n{\n\n    function Bar(a)\n    {\n    }\n\n}\n"},
};

} // namespace


TEST(ClassRebuilding, EveryShapeRebuildsToItsText)
{
    for (const Row& row : kRows) {
        // A fresh log for each row, so no row's warnings are counted against the next.
        as_test::WarningLog log;
        const Rebuilt rebuilt = Rebuild(row.pcode, log);
        EXPECT_TRUE(rebuilt.ok) << row.what;
        EXPECT_EQ(rebuilt.text, row.text) << row.what;
        // The members' function uses its preloaded this beyond its declared registers.
        EXPECT_TRUE(rebuilt.warnings.empty()) << row.what << ": " << rebuilt.warnings.front();
    }
}

// Names become source and file names: a class, package, parent, interface or member
// name that is no plain identifier keeps the script a plain one, with a warning.
TEST(ClassRebuilding, NamesThatCannotStandInSourceLeaveThePlainScript)
{
    // The exact and only warning each case must log, whichever part carries the bad name.
    const std::string kWarning = "A class has a name that cannot stand in source; its script is written as it is.";
    // The class block and its constructor share one name, so only that name itself can stop the
    // rebuilding.
    const auto classNamed = [](const std::string& name) { return ClassScript({}, name, Constructor({}, name)); };
    // Each case puts one bad name in one place: the class name, a package, the parent, a member,
    // or an interface that another extends.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a slash", classNamed("a/b")},
        {"a parent folder", classNamed("..")},
        {"a dot in a component", classNamed("a.b")},
        {"a control character", classNamed("x\\x01y")},
        {"a leading digit", classNamed("1st")},
        {"a package", ClassScript({"..", "x"}, "Bar", Constructor({"..", "x"}, "Bar"))},
        {"a parent", ClassScript({}, "Kid", R"(push "_global"; getVariable; push "Kid"
defineFunction2 () regs=1 { }
storeRegister 1; setMember
push r:1, "prototype", 0, "../Base"; newObject; storeRegister 2; setMember)")},
        {"a member", ClassScript({}, "Bar", Constructor({}, "Bar") + R"(push r:2, "a b", 5; setMember)")},
        {"an interface", ClassScript({}, "IShape", R"(push "_global"; getVariable; push "IShape"; defineFunction () { }; setMember
push "_global"; getVariable; push "I/Base"; getMember; push 1; push "_global"; getVariable; push "IShape"; getMember; implementsOp)")},
    };
    // Each case must fail, store nothing, and log only that warning.
    for (const auto& [what, pcode] : cases) {
        const Rebuilt rebuilt = Rebuild(pcode);
        EXPECT_FALSE(rebuilt.ok) << what;
        EXPECT_EQ(rebuilt.warnings, std::vector<std::string>{kWarning}) << what;
    }
}

// Scripts of other shapes are no classes, and a class whose parts cannot all be read
// is not stored at all: the caller writes the script as it is. Nothing is thrown.
TEST(ClassRebuilding, OtherShapesAndPartlyReadClassesStoreNothing)
{
    // Class Bar with a constructor and no parent in the authoring tool's layout; the cases below
    // follow it with code that spoils the shape.
    const std::string bar = Constructor({}, "Bar");
    // Bar in another compiler's layout: the constructor in register 0, the prototype in register
    // 1, and a method go, with no test around it, which BareClassScript adds.
    const std::string bareBar = R"(push "_global"; getVariable; push "Bar"
defineFunction2 () regs=1 { }
storeRegister 0; setMember
push r:0, "prototype"; getMember; storeRegister 1; pop
push r:1, "go"; defineFunction2 () regs=1 { }; setMember
)";
    // if (!Foo) { _global.Foo = function () { trace(1); }; Foo.prototype.x = 1; }
    const std::string prototypeClass = R"(push "_global"; getVariable; push "Foo"; defineFunction () { push 1; trace }; setMember
push "Foo"; getVariable; push "prototype"; getMember; push "x", 1; setMember)";
    // The first group holds no class at all and must log nothing. The cases named in kReasons
    // register a class and must log their reason.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"an empty script", ""},
        {"a plain script", R"(push 1; trace)"},
        {"_global alone", R"(push "_global"; getVariable; pop)"},
        {"a test around no class", R"(push "_global"; getVariable; push "Bar"; getMember; not; not; if END; push 1; trace; END:)"},
        {"one Not", R"(push "_global"; getVariable; push "Bar"; getMember; not; if END; push 1; trace; END: pop)"},
        {"no constructor", ClassScript({}, "Bar", R"(push "_global"; getVariable; push "Bar", 1; setMember)")},
        {"a constructor assigned elsewhere", ClassScript({}, "Bar", R"(push "_global"; getVariable; push "Other"
defineFunction2 () regs=1 { }
storeRegister 1; setMember
push r:1, "prototype"; getMember; storeRegister 2; pop)")},
        {"an interface list with a computed entry", ClassScript({}, "Bar", bar + R"(push "IA", 1, r:1; implementsOp)")},
        {"an interface list of computed length", ClassScript({}, "Bar", bar + R"(push "n"; getVariable; push r:1; implementsOp)")},
        {"an interface list of no interface", ClassScript({}, "Bar", bar + R"(push 0, r:1; implementsOp)")},
        {"an interface list for another class", ClassScript({}, "Bar", bar + R"(push "_global"; getVariable; push "IA"; getMember; push 1, "_global"; getVariable; push "Other"; getMember; implementsOp)")},
        // Another compiler's layout, and what must keep a script plain in either layout:
        // code outside the class block, or code that no class member holds.
        {"the bare test of _global", R"(push "_global"; getVariable; not; not; if END; push 1; trace; END:)"},
        {"a script that only registers a class",
         R"(push "Main"; getVariable; push "main", 2, "Object"; getVariable; push "registerClass"; callMethod; pop)"},
        {"code after another compiler's class block", BareClassScript({}, "Bar", bareBar) + "push 1; trace\n"},
        {"code after the Pop of a class block", ClassScript({}, "Bar", bar) + "push 1; trace\n"},
        {"a parent assigned twice", BareClassScript({}, "Kid", R"(push "_global"; getVariable; push "Kid"
defineFunction2 () regs=1 { }
storeRegister 0; setMember
push r:0, "prototype", 0, "Base"; newObject; setMember
push r:0, "prototype", 0, "Other"; newObject; storeRegister 1; setMember
push r:1, "go"; defineFunction2 () regs=1 { }; setMember)")},
        {"a member set before the prototype is kept", BareClassScript({}, "Kid", R"(push "_global"; getVariable; push "Kid"
defineFunction2 () regs=1 { }
storeRegister 0; setMember
push r:0, "x", 1; setMember
push r:0, "prototype"; getMember; storeRegister 1; pop
push r:1, "go"; defineFunction2 () regs=1 { }; setMember)")},
        {"a prototype-based class guarded by its bare name", BareClassScript({}, "Foo", prototypeClass)},
        {"a prototype-based class guarded through _global", ClassScript({}, "Foo", prototypeClass)},
        {"an empty function with code after it", ClassScript({}, "Foo", R"(push "_global"; getVariable; push "Foo"; defineFunction () { }; setMember
push "Foo"; getVariable; push "count", 0; setMember)")},
        {"packages that end before their class", [] {
             // "N1: pop\n" is 8 characters long, so the cut keeps the second package's block whole
             // and drops the class block after it.
             const std::string script = ClassScript({"com", "foo"}, "Bar", "", Pushes::kSplit);
             return script.substr(0, script.find("N1: pop\n") + 8);
         }()},
        {"a package block that does more", [] {
             // The trace goes just before the first package block's Pop, inside that block.
             std::string script = ClassScript({"com"}, "Bar", Constructor({"com"}, "Bar"), Pushes::kSplit);
             return script.insert(script.find("N0: pop"), "push 1; trace\n");
         }()},
    };
    // A script that makes a package, or assigns a function to the name it tests,
    // registers a class: not rebuilt, it is said with the reason. The others are no
    // classes and say nothing.
    const auto refused = [](const std::string& name, const std::string& why) {
        // The single warning expected for a class `name` that is registered but refused for `why`.
        return std::vector<std::string>{"The init-clip script that registers the class " + name +
                                        " is not rebuilt as a class: " + why + "; it is written as a script."};
    };
    // The reason given when the function assigned to the tested name is neither kept in a register
    // nor empty, so it fits neither a class nor an interface.
    const std::string ownConstructor =
        "the function assigned to it is kept in no register, as a class's constructor is, and has code, as an "
        "interface's has not";
    // Cases missing from this map expect no warning at all; each listed case expects exactly its
    // one warning.
    const std::map<std::string, std::vector<std::string>> kReasons = {
        {"an interface list with a computed entry", refused("Bar", "an interface it implements is given by a value that is no name")},
        {"an interface list of computed length",
         refused("Bar", "the number of interfaces it implements is computed when the script runs")},
        {"an interface list of no interface", refused("Bar", "no interface is read from the list it implements")},
        {"an interface list for another class", refused("Bar", "the interfaces it lists are given to another class")},
        {"code after another compiler's class block", refused("Bar", "code follows the block of Bar, which a class file would lose")},
        {"code after the Pop of a class block", refused("Bar", "code follows the block of Bar, which a class file would lose")},
        {"a parent assigned twice", refused("Kid", "its prototype is given a parent twice")},
        {"a member set before the prototype is kept",
         refused("Kid", "something other than its prototype is set before the prototype is kept")},
        {"a prototype-based class guarded by its bare name", refused("Foo", ownConstructor)},
        {"a prototype-based class guarded through _global", refused("Foo", ownConstructor)},
        {"an empty function with code after it",
         refused("Foo", "code follows the function it defines, which an interface file would lose")},
        {"packages that end before their class", refused("com.foo", "the script ends after the package com.foo before any block defines the class")},
        {"a package block that does more", refused("com", "the block of com does more than make the package")},
    };
    for (const auto& [what, pcode] : cases) {
        const Rebuilt rebuilt = Rebuild(pcode);
        EXPECT_FALSE(rebuilt.ok) << what;
        // Not found means the script is no class, so the expected list is empty.
        const auto reason = kReasons.find(what);
        EXPECT_EQ(rebuilt.warnings, reason == kReasons.end() ? std::vector<std::string>{} : reason->second) << what;
    }
    // Packages are read in order: foo inside com needs com first.
    std::string outOfOrder = ClassScript({"com", "foo"}, "Bar", Constructor({"com", "foo"}, "Bar"));
    // The first "pop\n" ends the com block and the next one ends the foo block, so second and
    // third bound the foo block.
    const std::size_t second = outOfOrder.find("pop\n") + 4;
    const std::size_t third = outOfOrder.find("pop\n", second) + 4;
    // The foo block moves before the com block; the class block and its body stay after both.
    outOfOrder = outOfOrder.substr(second, third - second) + outOfOrder.substr(0, second) + outOfOrder.substr(third);
    // foo is then tested inside com before any block has made com.
    EXPECT_FALSE(Rebuild(outOfOrder).ok) << outOfOrder;
}

// Cancelling the job during the rebuilding reaches the caller.
TEST(ClassRebuilding, CancellationReachesTheCaller)
{
    as_test::WarningLog log;
    // The log is cancelled before the rebuilding starts. The name a/b makes the distiller warn,
    // and that warning to a cancelled log is expected to throw stop_exception out of Rebuild.
    log.Cancel();
    EXPECT_THROW(Rebuild(ClassScript({}, "a/b", Constructor({}, "a/b")), log), stop_exception);
}

namespace {

// An init-clip body: the sprite id as two bytes, low byte first, then the assembled actions;
// sprite 4 starts with 04 00.
testing_support::Bytes InitClip(std::uint16_t sprite, const std::string& pcode)
{
    testing_support::Bytes body = {static_cast<std::uint8_t>(sprite), static_cast<std::uint8_t>(sprite >> 8)};
    const auto code = testing_support::AssemblePcode(pcode).bytes;
    body.insert(body.end(), code.begin(), code.end());
    return body;
}

// Returns the file's bytes as they are, with no newline translation, so texts compare byte for
// byte.
std::string ReadText(const std::filesystem::path& file)
{
    const auto bytes = testing_support::ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// swftool decompile --classes DIR writes each class of the movies, in either compiler's
// layout, as a .as file in one folder per package component; a second class of one
// name gets a number.
TEST(ClassRebuilding, SwftoolWritesTheClassFilesUnderTheirPackages)
{
    // The tool is looked for under the build directory; the test stops when it has not been built.
    const std::filesystem::path tool = std::filesystem::path(QUENBY_BINARY_DIR) / "tools" / "swftool";
    ASSERT_TRUE(std::filesystem::exists(tool)) << "build the swftool target: " << tool;
    testing_support::TempDir dir;
    // One version 8 movie: four init-clip tags with code 59, for sprites 1 to 4, then an empty tag
    // of code 1. The sprites hold the given packaged class, interface IShape, a plain script, and
    // class Kid in another compiler's layout extending Base.
    const auto movie = [](const std::string& packageClass) {
        return testing_support::MakeMovie(8, {{59, InitClip(1, packageClass)},
                                              {59, InitClip(2, ClassScript({}, "IShape", R"(push "_global"; getVariable;
                                                  push "IShape"; defineFunction () { }; setMember)"))},
                                              {59, InitClip(3, R"(push "plain"; trace)")},
                                              {59, InitClip(4, BareClassScript({}, "Kid", R"(push "_global"; getVariable;
                                                  push "Kid"; defineFunction2 () regs=1 { }; storeRegister 0; setMember
                                                  push r:0; push "Base"; getVariable; extends
                                                  push r:0, "prototype"; getMember; storeRegister 1; pop
                                                  push 1, null, r:1, 3, "ASSetPropFlags"; callFunction; pop)"))},
                                              {1, {}}});
    };
    // The two movies differ only in the constructor's trace, so the second Bar's file can be told
    // apart from the first.
    testing_support::WriteBytes(dir / "one.swf",
                                movie(ClassScript({"com", "foo"}, "Bar", Constructor({"com", "foo"}, "Bar", R"(push 1; trace)"))));
    testing_support::WriteBytes(dir / "two.swf",
                                movie(ClassScript({"com", "foo"}, "Bar", Constructor({"com", "foo"}, "Bar", R"(push 2; trace)"))));
    const auto result = testing_support::RunCommand({tool.string(), "decompile", "--classes", (dir / "out").string(),
                                                     (dir / "one.swf").string(), (dir / "two.swf").string()});
    EXPECT_EQ(result.status, 0) << result.err;
    const auto bar = [](int n) {
        return "class com.foo.Bar\n{\n\n    function Bar(a)\n    {\n        trace(" + std::to_string(n) +
               ");\n    }\n\n}\n\n";
    };
    // The written files end with one more newline than WriteImpl's text in the rows above.
    EXPECT_EQ(ReadText(dir / "out/com/foo/Bar.as"), bar(1));
    // The second class of the same name gets _2 before the extension.
    EXPECT_EQ(ReadText(dir / "out/com/foo/Bar_2.as"), bar(2));
    EXPECT_EQ(ReadText(dir / "out/IShape.as"), "interface IShape\n{\n}\n\n");
    // The second IShape and Kid have the same text as the first but are still written, under _2.
    EXPECT_TRUE(std::filesystem::exists(dir / "out/IShape_2.as"));
    EXPECT_EQ(ReadText(dir / "out/Kid.as"), "class Kid extends Base\n{\n\n    function Kid()\n    {\n    }\n\n}\n\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "out/Kid_2.as"));
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "out"))
        files += entry.is_regular_file() ? 1 : 0;
    // Six files: Bar, Bar_2, IShape, IShape_2, Kid and Kid_2; the plain script writes none.
    EXPECT_EQ(files, 6u);
    // Every script is still printed, the plain one and the classes' alike.
    EXPECT_NE(result.out.find("trace(\"plain\");"), std::string::npos);
    // The tool's error stream names each class with the file it went to.
    EXPECT_NE(result.err.find("class com.foo.Bar: " + (dir / "out/com/foo/Bar_2.as").string()), std::string::npos)
        << result.err;

    // A folder that cannot be made fails the command, with the file named.
    testing_support::WriteBytes(dir / "file", {});
    const auto blocked = testing_support::RunCommand(
        {tool.string(), "decompile", "--classes", (dir / "file").string(), (dir / "one.swf").string()});
    // The command fails with status 1 and a message naming the first file that cannot be written
    // below that path.
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("swftool: cannot write " + (dir / "file/com/foo/Bar.as").string()), std::string::npos)
        << blocked.err;

    // Below the folder no symbolic link is followed: a package folder that is one
    // writes nothing where it leads, and the reason names it.
    std::filesystem::create_directories(dir / "linked");
    std::filesystem::create_directories(dir / "elsewhere");
    // linked/com is a link to the sibling folder elsewhere, so writing com/foo/Bar.as below linked
    // would go through it.
    std::filesystem::create_directory_symlink("../elsewhere", dir / "linked/com");
    const auto linked = testing_support::RunCommand(
        {tool.string(), "decompile", "--classes", (dir / "linked").string(), (dir / "one.swf").string()});
    EXPECT_EQ(linked.status, 1);
    EXPECT_NE(linked.err.find("swftool: cannot write " + (dir / "linked/com/foo/Bar.as").string() + ": \"" +
                              (dir / "linked/com").string() + "\" is a symbolic link, which is not followed\n"),
              std::string::npos)
        << linked.err;
    // Nothing reaches the link's target.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
    // The classes outside the package are written all the same.
    EXPECT_EQ(ReadText(dir / "linked/IShape.as"), "interface IShape\n{\n}\n\n");
}
