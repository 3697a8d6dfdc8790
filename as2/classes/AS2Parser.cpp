/*
 * Rebuilds an ActionScript 2 class or interface from the body of an init-clip script. Parse first
 * reads the assignment of the constructor function, and whether a store-register follows it
 * decides between class and interface. For a class, ReadParent and ReadImplements consume the
 * prototype setup while m_Position advances through the action list. The rest is then parsed with
 * the constructor and prototype registers bound to "~s" and "~d", and each assignment to those
 * becomes a method or a variable. m_Members and m_Fields gather names across these steps, and the
 * definition is stored in OopInfo only when every step succeeds; most failures leave a reason in
 * m_Why, while a bad name warns through the context instead.
 */
#include "as2/classes/AS2Parser.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASWriting.h"
#include "as/expressions/ASCalls.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASStackActions.h"
#include "as/names/ASEval.h"
#include "as/names/ASMembers.h"
#include "as/names/ASRegister.h"
#include "as/names/ASVariables.h"
#include "as/statements/ASBlock.h"
#include "as/statements/ASClassActions.h"
#include "as/statements/ASFunction.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"

#include <algorithm>
#include <unordered_set>

namespace AS2 {

const char* const Parser::STR_GLOBAL = "_global";
const char* const Parser::STR_PROTOTYPE = "prototype";
// Compiled accessors carry these prefixes: the getter of width is assigned as __get__width and the
// setter as __set__width.
const char* const Parser::STR_GET = "__get__";
const char* const Parser::STR_SET = "__set__";

namespace {

bool IsA(const AS::Action* node, AS::ActionCode code)
{
    return node != nullptr && node->Is(code);
}

// The text of a string constant; null for anything else.
const std::string* StringOf(const AS::Action* node)
{
    if (!IsA(node, AS::Constant::instanceOfRegistrator))
        return nullptr;
    const auto* constant = static_cast<const AS::Constant*>(node);
    // Number and boolean constants give null as well, so callers treat them as no name.
    return constant->IsString() ? &constant->Text() : nullptr;
}

// The one statement of a block; null when it holds another number.
AS::Action* OnlyStatement(const AS::Block* block)
{
    return block != nullptr && block->ChildCount() == 1 ? block->GetChild(0) : nullptr;
}

std::string Dotted(const std::vector<std::string>& path)
{
    return ConcatStringArray(path, '.');
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // rfind from position 0 can only match at the start: "__get__x" starts with "__get__", but
    // "a__get__x" does not.
    return text.rfind(prefix, 0) == 0;
}

// The accessor a call on this or super reaches under its compiled name: "__get__x"
// with no argument or "__set__x" with one; anything else gives nothing.
const std::string* AccessorCall(const AS::Action* node, const char* prefix, std::size_t arguments)
{
    // Child 0 of a call is its callee, so a getter call has 1 child and a setter call with its one
    // argument has 2.
    if (!IsA(node, AS::FunctionCall::instanceOfRegistrator) || node->ChildCount() != arguments + 1)
        return nullptr;
    const AS::Action* callee = node->GetChild(0);
    if (!IsA(callee, AS::Eval::instanceOfRegistrator) ||
        !IsA(callee->GetChild(0), AS::MemberAccess::instanceOfRegistrator))
        return nullptr;
    const AS::Action* access = callee->GetChild(0);
    const AS::Action* object = access->GetChild(0);
    const std::string* owner = IsA(object, AS::Eval::instanceOfRegistrator) ? StringOf(object->GetChild(0)) : nullptr;
    const std::string* member = StringOf(access->GetChild(1));
    // The owner must be the literal this or super, and the text after the prefix must be a plain
    // name: this.__set__width(v) passes and gives "__set__width".
    if (owner == nullptr || (*owner != "super" && *owner != "this") || member == nullptr || !StartsWith(*member, prefix) ||
        !AS::IsPlainIdentifier(member->substr(std::char_traits<char>::length(prefix))))
        return nullptr;
    return member;
}

} // namespace

// Walks an Eval/MemberAccess chain from its outermost member inward, then reverses it. For
// eval(eval(eval("_global").com).Foo) it collects ["Foo","com","_global"], reverses that to
// ["_global","com","Foo"] and drops _global, giving ["com","Foo"].
std::optional<std::vector<std::string>> MemberAccessToPath(const AS::Action* node)
{
    std::vector<std::string> names;
    for (;;) {
        if (!IsA(node, AS::Eval::instanceOfRegistrator))
            return std::nullopt;
        const AS::Action* child = node->GetChild(0);
        // A string constant is the root name, which ends the walk.
        if (const std::string* name = StringOf(child)) {
            names.push_back(*name);
            break;
        }
        if (!IsA(child, AS::MemberAccess::instanceOfRegistrator))
            return std::nullopt;
        const std::string* member = StringOf(child->GetChild(1));
        // A computed member such as a[b] makes the whole expression no path.
        if (member == nullptr)
            return std::nullopt;
        names.push_back(*member);
        node = child->GetChild(0);
    }
    std::reverse(names.begin(), names.end());
    // A leading _global is dropped, so _global.com.Foo and com.Foo give the same path; _global
    // alone leaves nothing and gives no path.
    if (names.front() == Parser::STR_GLOBAL)
        names.erase(names.begin());
    if (names.empty())
        return std::nullopt;
    return names;
}

Parser::Parser(AS::Context& context, OopInfo& info, unsigned long id)
    : m_Context(context), m_Info(info), m_Id(id), m_Body(context)
{
}

Parser::~Parser() = default;

bool Parser::Parse(AS::SourceList& body, const std::vector<std::string>& path)
{
    m_Position = 0;
    m_Size = body.Size();
    // A script with no actions after its class path is stored as an interface with no parent, once
    // its name passes the check.
    if (m_Size == 0) {
        if (!CheckNames({path}))
            return false;
        m_Info.Add(m_Id, std::make_unique<Interface>(Dotted(path), std::string()));
        return true;
    }
    // Only scripts with a body are kept for the later steps, which read m_Body and m_Path.
    m_Body = body;
    m_Path = path;
    AS::FunctionDefinition* constructor = nullptr;
    switch (ParseConstructor(constructor)) {
    case kClass:
        return ParseClass(constructor);
    case kInterface:
        return ParseInterface(constructor);
    case kNone:
        break;
    }
    // No constructor assignment was recognised, so the script is neither class nor interface.
    m_Why = "no function is assigned to the class as its constructor";
    return false;
}

std::string Parser::Name() const
{
    return Dotted(m_Path);
}

// Builds a part from the actions between m_Position and last, followed by the action at extra. It
// parses that part with its own stack and the given register pool, and moves m_Position past extra
// so the next part starts after it.
AS::Block* Parser::ParsePart(std::size_t last, std::size_t extra, AS::RegisterPool& pool)
{
    AS::SourceList part(m_Context);
    part.Add(m_Body, m_Position, last);
    part.Append(m_Body.GetUnlabeled(extra));
    m_Position = extra + 1;
    AS::Parser parser(m_Context, AS::Parser::OWN_STACK, &pool);
    return parser.Parse(&part);
}

// Gives the constructor register the value of the class path, so that code reading the register
// before ParseClass binds it resolves to the class name. For the path ["com","Foo"] the register
// holds eval(eval("com").Foo). With no constructor register or an empty path, the pool is returned
// empty.
std::unique_ptr<AS::RegisterPool> Parser::MakeConstructorPool()
{
    auto pool = std::make_unique<AS::RegisterPool>();
    if (!m_HasConstructorRegister || m_Path.empty())
        return pool;
    AS::ActionFactory& factory = m_Context.m_Factory;
    AS::Action* path = AS::Eval::Evaluate(factory, AS::Constant::FromString(factory, m_Path.front()));
    for (std::size_t i = 1; i < m_Path.size(); ++i)
        path = AS::Eval::Evaluate(
            factory, AS::MemberAccess::Make(factory, path, AS::Constant::FromString(factory, m_Path[i])));
    auto* reg = factory.Make<AS::RegisterX>();
    reg->m_Number = m_ConstructorRegister;
    reg->SetChild(0, path);
    pool->m_Registers[m_ConstructorRegister] = reg;
    return pool;
}

// The constructor: the function assigned to the class path. A class keeps it in a
// register for what follows; an interface does not.
Parser::Shape Parser::ParseConstructor(AS::FunctionDefinition*& constructor)
{
    // Skips the pushes and reads that build the assignment target, up to the function definition.
    std::size_t i = m_Position;
    while (i < m_Size && (IsA(m_Body.GetUnlabeled(i), AS::ActionPush::instanceOfRegistrator) ||
                          IsA(m_Body.GetUnlabeled(i), AS::ActionGetVariable::instanceOfRegistrator) ||
                          IsA(m_Body.GetUnlabeled(i), AS::ActionGetMember::instanceOfRegistrator)))
        ++i;
    if (i >= m_Size || !IsA(m_Body.GetUnlabeled(i), AS::DefineFunction::instanceOfRegistrator))
        return kNone;
    const std::int64_t bodyEnd = static_cast<const AS::DefineFunction*>(m_Body.GetUnlabeled(i))->m_BodyEnd;
    // m_BodyEnd counts actions from the definition and must land inside the list: with m_Size 10
    // and i 2, an offset of 8 or more is rejected, and 5 gives end 7.
    if (bodyEnd <= 0 || static_cast<std::uint64_t>(bodyEnd) >= m_Size - i)
        return kNone;
    const std::size_t end = i + static_cast<std::size_t>(bodyEnd);
    // At least one action must follow the end index, since it is read as the set-member or as the
    // store that keeps the constructor.
    if (end + 1 >= m_Size)
        return kNone;
    Shape shape = kInterface;
    std::size_t extra = end;
    // A store-register right after the function keeps the constructor for the members, which marks
    // a class; the assignment is then the action after it.
    if (const AS::Action* store = m_Body.GetUnlabeled(end); IsA(store, AS::ActionStoreRegister::instanceOfRegistrator)) {
        m_ConstructorRegister = static_cast<const AS::ActionStoreRegister*>(store)->m_Register;
        m_HasConstructorRegister = true;
        shape = kClass;
        extra = end + 1;
    }
    AS::RegisterPool pool;
    // The part must parse to exactly one statement, which must assign a function literal.
    const AS::Action* statement = OnlyStatement(ParsePart(end, extra, pool));
    if (!IsA(statement, AS::Assigment::instanceOfRegistrator))
        return kNone;
    const auto* assignment = static_cast<const AS::Assigment*>(statement);
    AS::Action* value = assignment->GetChild(1);
    if (!IsA(value, AS::FunctionDefinition::instanceOfRegistrator))
        return kNone;
    const auto target =
        MemberAccessToPath(AS::Eval::Evaluate(m_Context.m_Factory, assignment->GetTargetInner()));
    // The target must extend the reader's path by exactly one name, and that becomes the full
    // path: ["com","foo"] with the target com.foo.Bar gives ["com","foo","Bar"].
    if (!target || target->size() != m_Path.size() + 1 || !std::equal(m_Path.begin(), m_Path.end(), target->begin()))
        return kNone;
    m_Path = *target;
    constructor = static_cast<AS::FunctionDefinition*>(value);
    return shape;
}

// Whether `statement` assigns a new instance of a parent to the class's prototype;
// `parentPath` is then the parent's path.
bool Parser::IsParentAssignment(const AS::Action* statement, std::vector<std::string>& parentPath) const
{
    // The extends form names both classes directly, and its subclass must be this class.
    if (IsA(statement, AS::ActionExtends::instanceOfRegistrator)) {
        const auto* extends = static_cast<const AS::ActionExtends*>(statement);
        const auto parent = MemberAccessToPath(extends->GetSuperclass());
        const auto owner = MemberAccessToPath(extends->GetSubclass());
        if (!parent || !owner || *owner != m_Path)
            return false;
        parentPath = *parent;
        return true;
    }
    if (!IsA(statement, AS::Assigment::instanceOfRegistrator))
        return false;
    const auto* assignment = static_cast<const AS::Assigment*>(statement);
    const AS::Action* value = assignment->GetChild(1);
    // The other form is Parent.prototype-style new Parent(), which is a New holding a call whose
    // callee is a dotted name.
    if (!IsA(value, AS::New::instanceOfRegistrator) || !IsA(value->GetChild(0), AS::FunctionCall::instanceOfRegistrator))
        return false;
    const auto parent = MemberAccessToPath(value->GetChild(0)->GetChild(0));
    const AS::Action* target = assignment->GetTargetInner();
    if (!parent || !IsA(target, AS::MemberAccess::instanceOfRegistrator))
        return false;
    const std::string* member = StringOf(target->GetChild(1));
    const auto owner = MemberAccessToPath(target->GetChild(0));
    // The target must be exactly <class path>.prototype; a prototype assigned on another class is
    // no parent.
    if (member == nullptr || *member != STR_PROTOTYPE || !owner || *owner != m_Path)
        return false;
    parentPath = *parent;
    return true;
}

// The parent: a new instance of it becomes the prototype, which a register then keeps
// for the members that follow. The authoring tool keeps the new instance itself;
// other compilers assign it first and then keep the prototype read back.
bool Parser::ReadParent(std::vector<std::string>& parentPath)
{
    // Scans from m_Position to the first store-register, which keeps the prototype.
    parentPath.clear();
    // The constructor register reads as the class path here, so Foo.prototype is recognised even
    // when it is written through the register.
    const auto pool = MakeConstructorPool();
    bool assigned = false;
    std::size_t a = m_Position;
    for (; a < m_Size; ++a) {
        const AS::Action* node = m_Body.GetUnlabeled(a);
        if (IsA(node, AS::ActionStoreRegister::instanceOfRegistrator))
            break;
        // The first set-member before the store is parsed alone and must be the parent assignment;
        // a second one falls through to the check below and fails.
        if (IsA(node, AS::ActionSetMember::instanceOfRegistrator) && !assigned) {
            // Only the assignment to the prototype may come before the register.
            if (!IsParentAssignment(OnlyStatement(ParsePart(a, a, *pool)), parentPath)) {
                m_Why = "something other than its prototype is set before the prototype is kept";
                return false;
            }
            assigned = true;
            continue;
        }
        // Any other assignment, pop or function before the store is code the class form cannot
        // hold.
        if (IsA(node, AS::ActionSetVariable::instanceOfRegistrator) ||
            IsA(node, AS::ActionSetMember::instanceOfRegistrator) || IsA(node, AS::ActionPop::instanceOfRegistrator) ||
            IsA(node, AS::DefineFunction::instanceOfRegistrator)) {
            m_Why = "code runs between the constructor and the prototype the members are set on";
            return false;
        }
    }
    // Either no store was found, which leaves a at m_Size, or the store is the last action and
    // nothing after it can be read.
    if (a + 1 >= m_Size) {
        m_Why = "no register keeps the prototype for the members";
        return false;
    }
    m_PrototypeRegister = static_cast<const AS::ActionStoreRegister*>(m_Body.GetUnlabeled(a))->m_Register;
    // Parses what precedes the store together with the action after it, and moves m_Position to a
    // + 2.
    const AS::Block* block = ParsePart(a, a + 1, *pool);
    if (block->ChildCount() == 0) {
        m_Why = "the prototype the members are set on is not read";
        return false;
    }
    const AS::Action* statement = block->GetChild(0);
    // Anything but an assignment or extends, such as the prototype read back after an earlier
    // assignment, leaves the parent found so far.
    if (!IsA(statement, AS::Assigment::instanceOfRegistrator) && !IsA(statement, AS::ActionExtends::instanceOfRegistrator))
        return true;
    // A parent is assigned once.
    if (!assigned && IsParentAssignment(statement, parentPath))
        return true;
    // A second parent assignment, or a prototype assignment that names no class, fails the class.
    m_Why = assigned ? "its prototype is given a parent twice" : "its prototype is set in a form that names no parent class";
    return false;
}

bool Parser::ReadImplements(std::vector<std::vector<std::string>>& interfaces)
{
    interfaces.clear();
    std::size_t a = m_Position;
    // As with the constructor, the pushes and reads that build the operands are skipped.
    while (a < m_Size && (IsA(m_Body.GetUnlabeled(a), AS::ActionPush::instanceOfRegistrator) ||
                          IsA(m_Body.GetUnlabeled(a), AS::ActionGetVariable::instanceOfRegistrator) ||
                          IsA(m_Body.GetUnlabeled(a), AS::ActionGetMember::instanceOfRegistrator)))
        ++a;
    if (a >= m_Size) {
        m_Why = "the script ends before the block that defines it does";
        return false;
    }
    const AS::Action* node = m_Body.GetUnlabeled(a);
    // No implements action means the class lists no interfaces, which is allowed.
    if (!IsA(node, AS::ActionImplements::instanceOfRegistrator))
        return true;
    const auto pool = MakeConstructorPool();
    // Parsed for its effect: afterwards the implements action holds the class as child 0 and the
    // interfaces after it, and m_Position moves past it.
    ParsePart(a, a, *pool);
    if (static_cast<const AS::ActionImplements*>(node)->m_CountComputed) {
        m_Why = "the number of interfaces it implements is computed when the script runs";
        return false;
    }
    // Child 0 is the class itself, so at least 2 children are needed to name one interface.
    if (node->ChildCount() < 2) {
        m_Why = "no interface is read from the list it implements";
        return false;
    }
    const auto owner = MemberAccessToPath(node->GetChild(0));
    if (!owner || *owner != m_Path) {
        m_Why = "the interfaces it lists are given to another class";
        return false;
    }
    // Each further child must be a dotted name, kept in the order listed.
    for (std::size_t i = 1; i < node->ChildCount(); ++i) {
        const auto path = MemberAccessToPath(node->GetChild(i));
        if (!path) {
            m_Why = "an interface it implements is given by a value that is no name";
            return false;
        }
        interfaces.push_back(*path);
    }
    return true;
}

bool Parser::ParseClass(AS::FunctionDefinition* constructor)
{
    std::vector<std::string> parent;
    // The parent is read before the interfaces because each step consumes actions from m_Position
    // onward.
    if (!ReadParent(parent))
        return false;
    m_Class = std::make_unique<Class>(Dotted(m_Path), Dotted(parent));
    std::vector<std::vector<std::string>> interfaces;
    if (!ReadImplements(interfaces))
        return false;
    std::vector<std::vector<std::string>> names = {m_Path};
    if (!parent.empty())
        names.push_back(parent);
    for (const auto& path : interfaces) {
        m_Class->m_Interfaces.push_back(Dotted(path));
        names.push_back(path);
    }
    // All names are checked before anything is bound, parsed or stored, so a bad name leaves
    // OopInfo untouched.
    if (!CheckNames(names))
        return false;

    // The constructor register reads as the class ("~s", static members), the
    // prototype register as its instances ("~d").
    AS::ActionFactory& factory = m_Context.m_Factory;
    AS::RegisterPool pool;
    AS::BindRegister(factory, pool, m_ConstructorRegister, "~s");
    AS::BindRegister(factory, pool, m_PrototypeRegister, "~d");
    // Everything after the prototype setup is parsed in one pass, so assignments on the bound
    // registers appear as statements on "~s" and "~d".
    AS::SourceList rest(m_Body, m_Position, m_Size);
    m_Position = m_Size;
    AS::Parser parser(m_Context, AS::Parser::OWN_STACK, &pool);
    const AS::Block* block = parser.Parse(&rest);

    // The constructor is added first, under the last name of the path and not static, so it leads
    // the functions. The body's members come next, and unknown fields last, once m_Members is
    // complete.
    if (!AddMethod(m_Path.back(), constructor, false) || !ParseClassBody(block))
        return false;
    AddUnknownFields();
    // m_Class is moved out, so it is stored only after every step has succeeded.
    m_Info.Add(m_Id, std::move(m_Class));
    return true;
}

// An interface compiles to an empty function and at most its list of parents. A
// function with a body, or code after it, is a script of another kind: reading it as
// an interface would lose that code.
bool Parser::ParseInterface(const AS::FunctionDefinition* function)
{
    // A function with no body, or with an empty one, is accepted.
    const AS::Block* body = function->GetBody();
    if (body != nullptr && body->ChildCount() != 0) {
        m_Why = "the function assigned to it is kept in no register, as a class's constructor is, and has code, as "
                "an interface's has not";
        return false;
    }
    std::vector<std::vector<std::string>> interfaces;
    if (!ReadImplements(interfaces))
        return false;
    // After the implements list, at most one action may remain, and it must be a pop.
    if (m_Position + 1 < m_Size ||
        (m_Position < m_Size && !IsA(m_Body.GetUnlabeled(m_Position), AS::ActionPop::instanceOfRegistrator))) {
        m_Why = "code follows the function it defines, which an interface file would lose";
        return false;
    }
    std::vector<std::vector<std::string>> names = {m_Path};
    // Only the first interface in the list is checked and written as the parent.
    if (!interfaces.empty())
        names.push_back(interfaces.front());
    if (!CheckNames(names))
        return false;
    // An interface extends at most one other; later ones leave no trace in its text.
    m_Info.Add(m_Id,
               std::make_unique<Interface>(Dotted(m_Path), interfaces.empty() ? std::string() : Dotted(interfaces[0])));
    return true;
}

bool Parser::ParseClassBody(const AS::Block* block)
{
    // Statements other than assignments are skipped; the assigned value decides between a method
    // and a variable.
    for (AS::Action* statement : block->Children()) {
        if (!IsA(statement, AS::Assigment::instanceOfRegistrator))
            continue;
        const auto* assignment = static_cast<const AS::Assigment*>(statement);
        const AS::Action* target = assignment->GetTargetInner();
        AS::Action* value = assignment->GetChild(1);
        const bool added = IsA(value, AS::FunctionDefinition::instanceOfRegistrator)
                               ? AddMethod(target, static_cast<AS::FunctionDefinition*>(value))
                               : AddVariable(target, value);
        if (!added)
            return false;
    }
    return true;
}

// A member target has the form eval("~x").name, where the owner names one of the registers bound
// in ParseClass: "~s".count is the static count, and "~d".count is an instance count.
bool Parser::ReadStaticAndName(const AS::Action* target, bool& isStatic, std::string& name) const
{
    if (!IsA(target, AS::MemberAccess::instanceOfRegistrator))
        return false;
    const AS::Action* object = target->GetChild(0);
    if (!IsA(object, AS::Eval::instanceOfRegistrator))
        return false;
    const std::string* owner = StringOf(object->GetChild(0));
    const std::string* member = StringOf(target->GetChild(1));
    // Targets on any other object, or with a computed member, are not members.
    if (owner == nullptr || owner->empty() || owner->front() != '~' || member == nullptr)
        return false;
    isStatic = owner->size() > 1 && (*owner)[1] == 's';
    name = *member;
    return true;
}

// Members assigned to anything but the class or its prototype are no members. A
// member whose name cannot stand in source fails the class: its script is then
// written as it is, with nothing left out.
bool Parser::AddMethod(const AS::Action* target, AS::FunctionDefinition* function)
{
    bool isStatic = false;
    std::string name;
    // A non-member is skipped with true, so the rest of the class is still read.
    if (!ReadStaticAndName(target, isStatic, name) || name.empty())
        return true;
    std::string plain = name;
    // "__get__width" gives the plain name width and the method name "get width"; "__set__width"
    // gives "set width".
    if (StartsWith(name, STR_GET)) {
        plain = name.substr(std::char_traits<char>::length(STR_GET));
        name = "get " + plain;
    } else if (StartsWith(name, STR_SET)) {
        plain = name.substr(std::char_traits<char>::length(STR_SET));
        name = "set " + plain;
    }
    // A name that is not plain fails the class: CheckNames rejects the same name and warns.
    if (!AS::IsPlainIdentifier(plain))
        return CheckNames({{plain}});
    // Methods call the accessors under the names they were assigned to, and reach them
    // through this under their plain name: neither is a field of its own.
    m_Members.insert(plain);
    // Both the plain name and the compiled name, such as "__get__width", are recorded as members,
    // so AddUnknownFields adds neither as a field.
    if (plain != name)
        m_Members.insert((name.front() == 'g' ? STR_GET : STR_SET) + plain);
    return AddMethod(name, function, isStatic);
}

bool Parser::AddMethod(const std::string& name, AS::FunctionDefinition* function, bool isStatic)
{
    // The constructor's name is recorded here as well, since it also passes through this overload.
    m_Members.insert(name);
    AS::Block* body = function->GetBody();
    // Accessor calls are turned back into property uses before the setter is trimmed and the
    // fields are gathered, so both work on the source form.
    if (body != nullptr)
        RestoreAccessors(body);
    // Only direct Return statements in a setter's body are removed; returns nested deeper stay.
    if (StartsWith(name, "set ") && body != nullptr) {
        // A setter returns what the compiler added to it, never a value of its own.
        std::vector<AS::Action*> statements;
        for (AS::Action* statement : body->Children()) {
            if (!IsA(statement, AS::Return::instanceOfRegistrator))
                statements.push_back(statement);
        }
        // The remaining statements are put back in their original order.
        body->ClearChildren();
        for (AS::Action* statement : statements)
            body->AppendChild(statement);
    }
    // The fields are those the source reaches: through the accessors' names, and not
    // in the return a setter loses.
    DetectVariables(function);
    AS::StringStream text(m_Context.m_Tuning.look, 1);
    if (body != nullptr)
        body->Write(text);
    MemberFunction member;
    // The header is copied and then renamed, so accessors take the "get x" or "set x" form and the
    // constructor takes the class name.
    member.m_Header = function->GetHeader();
    member.SetName(name);
    member.m_Body = text.str();
    member.m_Static = isStatic;
    m_Class->m_Functions.push_back(std::move(member));
    return true;
}

bool Parser::AddVariable(const AS::Action* target, AS::Action* value)
{
    bool isStatic = false;
    std::string name;
    // As with methods, assignments to anything but a member register are skipped without failing.
    if (!ReadStaticAndName(target, isStatic, name) || name.empty())
        return true;
    if (!AS::IsPlainIdentifier(name))
        return CheckNames({{name}});
    m_Members.insert(name);
    MemberVariable variable;
    variable.m_Name = name;
    variable.m_Static = isStatic;
    // The value's text is written as a list item, and it stays empty when there is no value.
    AS::StringStream text(m_Context.m_Tuning.look, 0);
    if (value != nullptr)
        AS::WriteListItem(text, value);
    variable.m_Value = text.str();
    // Only constants give a type: "abc" gives String, 3 gives Number and true gives Boolean. Other
    // kinds, and values that are not constants, leave the type empty, so ToString omits it.
    if (IsA(value, AS::Constant::instanceOfRegistrator)) {
        switch (static_cast<const AS::Constant*>(value)->Kind()) {
        case AS::KIND_STRING:
            variable.m_Type = "String";
            break;
        case AS::KIND_FLOAT:
        case AS::KIND_DOUBLE:
        case AS::KIND_INTEGER:
            variable.m_Type = "Number";
            break;
        case AS::KIND_BOOLEAN:
            variable.m_Type = "Boolean";
            break;
        default:
            break;
        }
    }
    m_Class->m_Variables.push_back(std::move(variable));
    return true;
}

// The fields a method reaches through this.name. Each node is visited once: the tree
// may share subtrees.
void Parser::DetectVariables(const AS::FunctionDefinition* function)
{
    // Visits the tree depth first with an explicit stack, including nested function literals;
    // `seen` keeps a shared subtree from being counted twice.
    std::vector<const AS::Action*> pending = {function->GetBody()};
    std::unordered_set<const AS::Action*> seen;
    while (!pending.empty()) {
        const AS::Action* node = pending.back();
        pending.pop_back();
        if (node == nullptr || !seen.insert(node).second)
            continue;
        if (IsA(node, AS::MemberAccess::instanceOfRegistrator)) {
            const AS::Action* object = node->GetChild(0);
            const std::string* owner = IsA(object, AS::Eval::instanceOfRegistrator) ? StringOf(object->GetChild(0))
                                                                                     : nullptr;
            const std::string* member = StringOf(node->GetChild(1));
            // Only the literal this counts as the owner, so other.x adds no field.
            if (owner != nullptr && *owner == "this" && member != nullptr)
                m_Fields.insert(*member);
        }
        for (const AS::Action* child : node->Children())
            pending.push_back(child);
    }
}

// The compiler calls the class's and the parent's accessors by their compiled names;
// source reads and assigns the property. An assignment stands only where the call was a statement,
// whose result nothing uses. Each node is visited once: the tree may share subtrees.
void Parser::RestoreAccessors(AS::Block* body)
{
    AS::ActionFactory& factory = m_Context.m_Factory;
    // Builds the property a compiled call names, on the call's own object: this.__get__x() gives
    // this.x. Child 0 of the call is the Eval, and its child is the member access.
    const auto propertyOf = [&factory](const AS::Action* call, const std::string& compiled, const char* prefix) {
        const AS::Action* access = call->GetChild(0)->GetChild(0);
        return AS::MemberAccess::Make(
            factory, access->GetChild(0),
            AS::Constant::FromString(factory, compiled.substr(std::char_traits<char>::length(prefix))));
    };
    std::vector<AS::Action*> pending = {body};
    std::unordered_set<const AS::Action*> seen;
    while (!pending.empty()) {
        AS::Action* node = pending.back();
        pending.pop_back();
        if (node == nullptr || !seen.insert(node).second)
            continue;
        // Setter calls are rewritten only as direct children of a block, where they are statements
        // and nothing uses their result.
        const bool statements = IsA(node, AS::Block::instanceOfRegistrator);
        for (std::size_t i = 0; i < node->ChildCount(); ++i) {
            AS::Action* child = node->GetChild(i);
            if (const std::string* getter = AccessorCall(child, STR_GET, 0)) {
                // A getter call becomes a read of the property, for example eval(this.x).
                child = AS::Eval::Evaluate(factory, propertyOf(child, *getter, STR_GET));
                node->SetChild(i, child);
            } else if (const std::string* setter = statements ? AccessorCall(child, STR_SET, 1) : nullptr) {
                // A setter call becomes an assignment of its one argument, for example this.x = v.
                child = AS::Assigment::MakeWithoutChecks(factory, propertyOf(child, *setter, STR_SET),
                                                         child->GetChild(1));
                node->SetChild(i, child);
            }
            // A function literal has a this of its own.
            if (!IsA(child, AS::FunctionDefinition::instanceOfRegistrator))
                pending.push_back(child);
        }
    }
}

void Parser::AddUnknownFields()
{
    // Names reached through this that no method or variable already declares, and that are plain,
    // become variables with no type and no value.
    for (const std::string& field : m_Fields) {
        if (m_Members.count(field) != 0 || !AS::IsPlainIdentifier(field))
            continue;
        MemberVariable variable;
        variable.m_Name = field;
        m_Class->m_Variables.push_back(std::move(variable));
    }
}

// Class, package, parent and interface names become source and file names: each
// component must be a plain name.
bool Parser::CheckNames(const std::vector<std::vector<std::string>>& paths) const
{
    for (const auto& path : paths) {
        // An empty path fails as well, and the first bad path warns once and ends the check.
        if (path.empty() || !std::all_of(path.begin(), path.end(), [](const std::string& component) {
                return AS::IsPlainIdentifier(component);
            })) {
            m_Context.Warn("A class has a name that cannot stand in source; its script is written as it is.");
            return false;
        }
    }
    return true;
}

} // namespace AS2
