// Random trees of expressions and statements printed by the decompiler must parse
// with an independent ECMAScript 3 parser (acorn) back to the same tree: the judge of
// the parenthesis rules, of function expressions, of if-else chains and of the brace
// options. Both sides are reduced to one S-expression form; the decompiler's side is
// read from the node tree, never from the printed text.
#include "as/engine/ASContext.h"
#include "as/expressions/ASArithmetic.h"
#include "as/expressions/ASCalls.h"
#include "as/expressions/ASComparisons.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASCrement.h"
#include "as/names/ASEval.h"
#include "as/names/ASMembers.h"
#include "as/names/ASVariables.h"
#include "as/statements/ASBlock.h"
#include "as/statements/ASConditional.h"
#include "as/statements/ASFunction.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"
#include "as/tests/ASTestSupport.h"
#include "testing/helpers/ScriptSyntax.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace AS;

namespace {

// The S-expression of a program that acorn (ECMAScript 3) reads, or "ERR" and the
// parser's message. Empty statements are left out: the writer may leave one after a
// block that is empty.
const char* const kAcornCanon = R"JS(
function s(n) {
  switch (n.type) {
  case 'Literal':
    if (typeof n.value === 'number') return '(num ' + n.value + ')';
    if (typeof n.value === 'string') return '(str ' + JSON.stringify(n.value) + ')';
    if (typeof n.value === 'boolean') return '(bool ' + n.value + ')';
    if (n.value === null) return '(null)';
    break;
  case 'Identifier': return '(id ' + n.name + ')';
  case 'ThisExpression': return '(id this)';
  case 'UnaryExpression':
    if (n.operator === '-' && n.argument.type === 'Literal' && typeof n.argument.value === 'number')
      return '(num ' + (-n.argument.value) + ')';
    return '(' + n.operator + ' ' + s(n.argument) + ')';
  case 'UpdateExpression': return '(' + n.operator + (n.prefix ? 'pre ' : 'post ') + s(n.argument) + ')';
  case 'BinaryExpression':
  case 'LogicalExpression': return '(' + n.operator + ' ' + s(n.left) + ' ' + s(n.right) + ')';
  case 'AssignmentExpression': return '(= ' + s(n.left) + ' ' + s(n.right) + ')';
  case 'ConditionalExpression': return '(? ' + s(n.test) + ' ' + s(n.consequent) + ' ' + s(n.alternate) + ')';
  case 'SequenceExpression': {
    let out = s(n.expressions[0]);
    for (let i = 1; i < n.expressions.length; ++i) out = '(, ' + out + ' ' + s(n.expressions[i]) + ')';
    return out;
  }
  case 'MemberExpression':
    return n.computed ? '([] ' + s(n.object) + ' ' + s(n.property) + ')' : '(. ' + s(n.object) + ' ' + n.property.name + ')';
  case 'CallExpression':
  case 'NewExpression':
    return '(' + (n.type === 'NewExpression' ? 'new ' : 'call ') + [n.callee].concat(n.arguments).map(s).join(' ') + ')';
  case 'ArrayExpression': return '(array' + n.elements.map(e => ' ' + s(e)).join('') + ')';
  case 'ObjectExpression':
    return '(object' + n.properties.map(p => ' (' + (p.key.type === 'Identifier' ? p.key.name : String(p.key.value)) +
                                        ' ' + s(p.value) + ')').join('') + ')';
  case 'FunctionExpression': return fn(n);
  }
  return '(unknown ' + n.type + ')';
}
function fn(n) {
  return '(function ' + (n.id ? n.id.name : '') + ' (' + n.params.map(p => p.name).join(' ') + ') ' + blk(n.body) + ')';
}
function list(body) { return body.filter(x => x.type !== 'EmptyStatement').map(st).join(' '); }
function blk(n) { return '(' + list(n.type === 'BlockStatement' ? n.body : [n]) + ')'; }
function st(n) {
  switch (n.type) {
  case 'ExpressionStatement': return s(n.expression);
  case 'IfStatement': return '(if ' + s(n.test) + ' ' + blk(n.consequent) + ' ' + (n.alternate ? blk(n.alternate) : 'none') + ')';
  case 'ReturnStatement': return n.argument ? '(return ' + s(n.argument) + ')' : '(return)';
  case 'VariableDeclaration': {
    const d = n.declarations[0];
    return '(var ' + d.id.name + (d.init ? ' ' + s(d.init) : '') + ')';
  }
  case 'FunctionDeclaration': return fn(n);
  }
  return '(unknown ' + n.type + ')';
}
try {
  return list(acorn.parse(text, {ecmaVersion: 3}).body);
} catch (e) {
  return 'ERR ' + e.message;
}
)JS";

// Escapes only the double quote, the backslash, newline and tab. These are the only special
// characters among the generator's strings, so the result matches what JSON.stringify produces on
// the acorn side. Any other character passes through unchanged.
std::string Json(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c; break;
        }
    }
    return out + "\"";
}

// Names that an assignment cannot stand before: a reserved word, one that names no
// variable of its own, one with a blank.
const char* const kUnassignable[] = {"this", "_global", "if", "my var"};

// The S-expression of a node tree, read from the nodes.
std::string Canon(const Action* n);
// Canon and CanonFunction call each other through function bodies, so both are declared before
// either is defined.
std::string CanonFunction(const FunctionDefinition* function);

// Integer and double constants both become "(num ...)", because acorn has one number type. The
// acorn side also folds a unary minus on a number literal, so printing -3 as "-3" still matches
// "(num -3)". Any other kind is canonized as "(id undefined)".
std::string CanonConstant(const Constant* c)
{
    switch (c->Kind()) {
    case KIND_STRING: return "(str " + Json(c->Text()) + ")";
    case KIND_INTEGER: return "(num " + std::to_string(c->Value().m_Integer) + ")";
    // FormatDouble must print the value as JavaScript prints the parsed number. Leaf's doubles are
    // quarters from -50 to 49.75. For example, Pick(400) = 202 gives 202 / 4 - 50 = 0.5, which
    // both sides must write as "(num 0.5)".
    case KIND_DOUBLE: return "(num " + FormatDouble(c->Value().m_Double) + ")";
    case KIND_BOOLEAN: return c->Value().m_Small != 0 ? "(bool true)" : "(bool false)";
    case KIND_NULL: return "(null)";
    default: return "(id undefined)";
    }
}

// Appends the canon of each child from index `from` onward, each preceded by a space. Every caller
// passes 0.
std::string Children(const Action* n, std::size_t from)
{
    std::string out;
    for (std::size_t i = from; i < n->ChildCount(); ++i)
        out += " " + Canon(n->GetChild(i));
    return out;
}

std::string Binary(const char* op, const Action* n)
{
    return std::string("(") + op + " " + Canon(n->GetChild(0)) + " " + Canon(n->GetChild(1)) + ")";
}

// The node's own UseDot decides between the dotted and the bracketed form. The canon follows that
// choice, so the printed text must parse back to the same form. In the dotted form, child 1 is a
// Constant whose text is the property name.
std::string CanonMember(const Action* n)
{
    const Action* member = n->GetChild(1);
    if (static_cast<const MemberAccess*>(n)->UseDot())
        return "(. " + Canon(n->GetChild(0)) + " " + static_cast<const Constant*>(member)->Text() + ")";
    return "([] " + Canon(n->GetChild(0)) + " " + Canon(member) + ")";
}

// Dispatches on the node's class through Is, trying the binary operator table first and each other
// class in turn. Anything not matched becomes "(unknown)", which acorn never produces, so an
// unhandled class always shows up as a mismatch.
std::string Canon(const Action* n)
{
    struct Op {
        ActionCode code;
        const char* text;
    };
    static const Op kBinary[] = {
        {ActionAdd2::instanceOfRegistrator, "+"},          {ActionSubtract::instanceOfRegistrator, "-"},
        {ActionMultiply::instanceOfRegistrator, "*"},      {ActionDivide::instanceOfRegistrator, "/"},
        {ActionModulo::instanceOfRegistrator, "%"},        {ActionBitAnd::instanceOfRegistrator, "&"},
        {ActionBitOr::instanceOfRegistrator, "|"},         {ActionBitXor::instanceOfRegistrator, "^"},
        {ActionBitLShift::instanceOfRegistrator, "<<"},    {ActionBitRShift::instanceOfRegistrator, ">>"},
        {ActionBitURShift::instanceOfRegistrator, ">>>"},  {Less::instanceOfRegistrator, "<"},
        {LessEquals::instanceOfRegistrator, "<="},         {Greater::instanceOfRegistrator, ">"},
        {GreaterEquals::instanceOfRegistrator, ">="},      {StrictEquals::instanceOfRegistrator, "==="},
        {NotStrictEquals::instanceOfRegistrator, "!=="},   {Equals::instanceOfRegistrator, "=="},
        {NotEquals::instanceOfRegistrator, "!="},          {ActionInstanceOf::instanceOfRegistrator, "instanceof"},
        {LogicalAnd::instanceOfRegistrator, "&&"},         {LogicalOr::instanceOfRegistrator, "||"},
        {Comma::instanceOfRegistrator, ","},
    };
    for (const Op& op : kBinary) {
        if (n->Is(op.code))
            return Binary(op.text, n);
    }
    if (n->Is(Constant::instanceOfRegistrator))
        return CanonConstant(static_cast<const Constant*>(n));
    // A variable read is wrapped in an Eval. A member inside it canonizes as that member. A string
    // that is a valid identifier becomes (id name). Any other name must be printed as an eval
    // call. For example, "my var" gives (call (id eval) (str "my var")).
    if (n->Is(Eval::instanceOfRegistrator)) {
        const Action* c = n->GetChild(0);
        if (c->Is(MemberAccess::instanceOfRegistrator))
            return CanonMember(c);
        const auto* name = static_cast<const Constant*>(c);
        if (name->IsString() && IsCorrectIdentifier(name->Text()))
            return "(id " + name->Text() + ")";
        return "(call (id eval) " + CanonConstant(name) + ")";
    }
    if (n->Is(MemberAccess::instanceOfRegistrator))
        return CanonMember(n);
    if (n->Is(VariableReference::instanceOfRegistrator)) {
        const Action* c = n->GetChild(0);
        return c->Is(Constant::instanceOfRegistrator) ? "(id " + static_cast<const Constant*>(c)->Text() + ")" : Canon(c);
    }
    if (n->Is(ActionLogicalNot::instanceOfRegistrator))
        return "(! " + Canon(n->GetChild(0)) + ")";
    if (n->Is(ActionTypeOf::instanceOfRegistrator))
        return "(typeof " + Canon(n->GetChild(0)) + ")";
    if (n->Is(ActionDelete::instanceOfRegistrator))
        return "(delete " + Canon(n->GetChild(0)) + ")";
    // The form follows acorn's UpdateExpression, for example "(++pre (id a))". Prefix or postfix
    // placement comes from the node's class.
    if (n->Is(Crement::instanceOfRegistrator)) {
        const auto* crement = static_cast<const Crement*>(n);
        const char* where = n->Is(PreCrement::instanceOfRegistrator) ? "pre " : "post ";
        return std::string("(") + crement->GetSign() + where + Canon(n->GetChild(0)) + ")";
    }
    // A standalone increment or decrement action is expected to print as an addition or
    // subtraction of 1. For example, incrementing a gives "(+ (id a) (num 1))".
    if (n->Is(CrementAction::instanceOfRegistrator))
        return std::string("(") + (static_cast<const CrementAction*>(n)->m_Increment ? "+ " : "- ") +
               Canon(n->GetChild(0)) + " (num 1))";
    if (n->Is(Assigment::instanceOfRegistrator)) {
        // A name source cannot assign is set through set("name", value).
        const Action* target = n->GetChild(0)->GetChild(0);
        if (target->Is(Constant::instanceOfRegistrator)) {
            const std::string& name = static_cast<const Constant*>(target)->Text();
            if (std::find(std::begin(kUnassignable), std::end(kUnassignable), name) != std::end(kUnassignable))
                return "(call (id set) (str " + Json(name) + ") " + Canon(n->GetChild(1)) + ")";
        }
        return Binary("=", n);
    }
    if (n->Is(Conditional::instanceOfRegistrator))
        return "(?" + Children(n, 0) + ")";
    if (n->Is(FunctionCall::instanceOfRegistrator))
        return "(call" + Children(n, 0) + ")";
    // Child 0 is a FunctionCall. Its callee and arguments become the operands of the new
    // expression.
    if (n->Is(New::instanceOfRegistrator))
        return "(new" + Children(n->GetChild(0), 0) + ")";
    if (n->Is(ActionInitArray::instanceOfRegistrator))
        return "(array" + Children(n, 0) + ")";
    if (n->Is(ActionInitObject::instanceOfRegistrator)) {
        std::string out = "(object";
        // Children come in pairs: the value at 2k and the key at 2k+1. The loop walks k downward,
        // so the last pair prints first. For example, children [v0, "a", v1, "b"] give "(object (b
        // v1) (a v0))".
        for (std::size_t k = n->ChildCount() / 2; k-- > 0;) {
            const auto* key = static_cast<const Constant*>(n->GetChild(2 * k + 1));
            const std::string name = key->IsString() ? key->Text() : std::to_string(key->Value().m_Integer);
            out += " (" + name + " " + Canon(n->GetChild(2 * k)) + ")";
        }
        return out + ")";
    }
    if (n->Is(FunctionDefinition::instanceOfRegistrator))
        return CanonFunction(static_cast<const FunctionDefinition*>(n));
    return "(unknown)";
}

std::string CanonStatement(const Action* n);

// A null block canonizes as "()", the same as an empty one. On the acorn side, an empty statement
// or empty block also reduces to "()".
std::string CanonBlock(const Block* block)
{
    std::string out;
    if (block != nullptr) {
        for (const Action* statement : block->Children())
            out += (out.empty() ? "" : " ") + CanonStatement(statement);
    }
    return "(" + out + ")";
}

// An unnamed function expression leaves the name empty, for example "(function  (p) ())" with two
// spaces. The acorn side's fn produces the same text when id is null.
std::string CanonFunction(const FunctionDefinition* function)
{
    std::string params;
    for (const std::string& arg : function->GetHeader().m_Args)
        params += (params.empty() ? "" : " ") + arg;
    return "(function " + function->GetHeader().m_Name + " (" + params + ") " + CanonBlock(function->GetBody()) + ")";
}

// Handles the three statement-only forms here. Expression statements and function declarations
// fall through to Canon, which matches acorn's handling of ExpressionStatement and
// FunctionDeclaration.
std::string CanonStatement(const Action* n)
{
    if (n->Is(IfThenElse::instanceOfRegistrator)) {
        const auto* branch = static_cast<const IfThenElse*>(n);
        return "(if " + Canon(branch->GetCondition()) + " " + CanonBlock(branch->GetThen()) + " " +
               (branch->GetElse() != nullptr ? CanonBlock(branch->GetElse()) : "none") + ")";
    }
    if (n->Is(Return::instanceOfRegistrator))
        return n->GetChild(0) != nullptr ? "(return " + Canon(n->GetChild(0)) + ")" : "(return)";
    // Child 0 is the declared name. Child 1, the initial value, may be null, which gives "(var
    // a)".
    if (n->Is(DefineLocal::instanceOfRegistrator)) {
        const auto* name = static_cast<const Constant*>(n->GetChild(0));
        return "(var " + name->Text() + (n->GetChild(1) != nullptr ? " " + Canon(n->GetChild(1)) : "") + ")";
    }
    return Canon(n);
}

// Builds random expression trees from the decompiler's node classes.
class Generator {
public:
    // All nodes are made through the factory, and the fixed seed makes every run build the same
    // trees.
    Generator(ActionFactory& factory, unsigned seed) : f(factory), rng(seed) {}

    Action* Expr(int depth)
    {
        // At depth 0 or below, Expr always returns a leaf. Otherwise it returns a leaf one time in
        // four, so trees usually stop before the depth limit.
        if (depth <= 0 || Pick(4) == 0)
            return Leaf();
        switch (Pick(16)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            static const ActionCode kCodes[] = {
                ActionAdd2::instanceOfRegistrator,   ActionSubtract::instanceOfRegistrator,
                ActionMultiply::instanceOfRegistrator, ActionDivide::instanceOfRegistrator,
                ActionModulo::instanceOfRegistrator, ActionBitAnd::instanceOfRegistrator,
                ActionBitOr::instanceOfRegistrator,  ActionBitXor::instanceOfRegistrator,
                ActionBitLShift::instanceOfRegistrator, ActionBitRShift::instanceOfRegistrator,
                ActionBitURShift::instanceOfRegistrator, Less::instanceOfRegistrator,
                LessEquals::instanceOfRegistrator,   Greater::instanceOfRegistrator,
                GreaterEquals::instanceOfRegistrator, StrictEquals::instanceOfRegistrator,
                NotStrictEquals::instanceOfRegistrator, Equals::instanceOfRegistrator,
                NotEquals::instanceOfRegistrator,    ActionInstanceOf::instanceOfRegistrator,
                LogicalAnd::instanceOfRegistrator,   LogicalOr::instanceOfRegistrator,
                Comma::instanceOfRegistrator};
            // Cases 0 to 3 give binary operators 4 chances in 16. Both operands are one level
            // shallower.
            return Node(kCodes[Pick(std::size(kCodes))], {Expr(depth - 1), Expr(depth - 1)});
        }
        case 4:
            return Node(ActionLogicalNot::instanceOfRegistrator, {Expr(depth - 1)});
        case 5:
            return Node(ActionTypeOf::instanceOfRegistrator, {Expr(depth - 1)});
        case 6:
            // The operand of delete is always a member read, never a plain name.
            return Node(ActionDelete::instanceOfRegistrator, {Eval::Evaluate(f, Member(depth - 1))});
        case 7: {
            const bool increment = Pick(2) == 0;
            Action* operand = LValueRead(depth - 1);
            // One time in three, the operand gets a standalone increment or decrement action node.
            // Otherwise it is split evenly between a prefix and a postfix crement.
            if (Pick(3) == 0)
                return Node(increment ? ActionIncrement::instanceOfRegistrator : ActionDecrement::instanceOfRegistrator,
                            {operand});
            return Pick(2) == 0 ? static_cast<Action*>(PreCrement::Make(f, operand, increment))
                                : PostCrement::Make(f, operand, increment);
        }
        case 8:
            return Call(depth);
        case 9: {
            Action* callee = Pick(2) == 0 ? Name() : Eval::Evaluate(f, Member(depth - 1));
            FunctionCall* call = FunctionCall::Create(f, callee);
            AddArguments(call, depth);
            return New::Make(f, call);
        }
        case 10: {
            Action* target = nullptr;
            // The target is one of the unassignable names one time in four, a member one time in
            // four, and a plain identifier otherwise. MakeWithoutChecks keeps the unassignable
            // names, so Canon's set(...) path is exercised.
            switch (Pick(4)) {
            case 0: target = Constant::FromString(f, kUnassignable[Pick(std::size(kUnassignable))]); break;
            case 1: target = Member(depth - 1); break;
            default: target = Identifier(); break;
            }
            return Assigment::MakeWithoutChecks(f, target, Expr(depth - 1));
        }
        case 11:
            return Node(Conditional::instanceOfRegistrator, {Expr(depth - 1), Expr(depth - 1), Expr(depth - 1)});
        case 12:
            return Eval::Evaluate(f, Member(depth - 1));
        case 13: {
            Action* array = f.Fabricate(ActionInitArray::instanceOfRegistrator);
            AddArguments(array, depth);
            return array;
        }
        // Function expressions are never named, so they cannot clash with the names that Function
        // hands out to declarations.
        case 15:
            return Function(depth - 1, false);
        case 14: {
            Action* object = f.Fabricate(ActionInitObject::instanceOfRegistrator);
            static const char* const kKeys[] = {"a", "b c", "if", "_x", "1"};
            // Builds zero to two pairs, appending the value and then the key, in the order Canon's
            // 2k and 2k+1 reading expects. Keys such as "b c", "if" and "1" cannot be written as
            // bare names.
            for (std::size_t k = Pick(3); k-- > 0;) {
                object->AppendChild(Expr(depth - 1));
                object->AppendChild(Constant::FromString(f, kKeys[Pick(std::size(kKeys))]));
            }
            return object;
        }
        default:
            return Leaf();
        }
    }

    // A statement: an expression, an if with an else, an else-if chain or none, a
    // declaration, a named function, or in a function body a return.
    Action* Statement(int depth, bool inFunction)
    {
        // At depth 0, only an expression or a declaration is chosen, so recursion through if and
        // function bodies stops.
        switch (Pick(depth <= 0 ? 2 : 6)) {
        case 0:
            return Expr(depth);
        case 1:
            return DefineLocal::Create(f, Unquoted(Identifier()), Pick(2) == 0 ? Expr(depth) : nullptr);
        case 2:
        case 3: {
            Block* otherwise = nullptr;
            // The else part is a full body one time in three, a block holding one statement one
            // time in three (which yields an else-if chain when that statement is an if), and
            // absent otherwise.
            switch (Pick(3)) {
            case 0:
                otherwise = Body(depth - 1, inFunction);
                break;
            case 1:
                otherwise = f.Make<Block>();
                otherwise->AppendChild(Statement(depth - 1, inFunction));
                break;
            default:
                break;
            }
            // The then-body is null one time in eight, which tests printing of an if with nothing
            // to run.
            return IfThenElse::Make(f, Expr(depth - 1), Pick(8) == 0 ? nullptr : Body(depth - 1, inFunction),
                                    otherwise);
        }
        case 4:
            return Function(depth - 1, true);
        default:
            // Only Pick value 5 reaches here. Inside a function it gives a bare return or a return
            // of a value, each half the time. Outside a function it falls back to an expression.
            if (inFunction)
                return Pick(2) == 0 ? static_cast<Action*>(f.Make<Return>()) : ReturnOf(Expr(depth - 1));
            return Expr(depth);
        }
    }

    // Holds zero to two statements, so empty blocks are generated too.
    Block* Body(int depth, bool inFunction)
    {
        Block* block = f.Make<Block>();
        for (std::size_t k = Pick(3); k-- > 0;)
            block->AppendChild(Statement(depth, inFunction));
        return block;
    }

private:
    // Uniform over 0 to n-1. Every caller passes a constant or the size of a non-empty array, so n
    // is never 0.
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

    Action* Function(int depth, bool named)
    {
        static const char* const kParams[] = {"p", "q", "_r", "$s"};
        FunctionHeader header;
        // Names of their own: acorn takes a function and a variable of one name in
        // one block for a redeclaration.
        if (named)
            header.m_Name = "fn" + std::to_string(m_Functions++);
        // Adds zero to three parameters, always taken in the order p, q, _r. The index is the
        // current count, so it never passes the four-entry table.
        for (std::size_t k = Pick(4); k-- > 0;)
            header.m_Args.push_back(kParams[header.m_Args.size()]);
        FunctionDefinition* function = FunctionDefinition::Create(f);
        function->SetHeader(header);
        function->SetBody(Body(depth, true));
        return function;
    }

    Action* ReturnOf(Action* value)
    {
        // A Return with no value leaves child 0 null, and CanonStatement reads that null as
        // "(return)".
        Action* statement = f.Make<Return>();
        statement->SetChild(0, value);
        return statement;
    }

    Constant* Unquoted(Constant* name)
    {
        // The name of a declaration is marked unquoted before DefineLocal takes it.
        name->SetQuoted(false);
        return name;
    }

    // Places the children at indices 0, 1, 2 and so on in the order given. Binary and Conditional
    // read them back in that order in Canon.
    Action* Node(ActionCode code, std::initializer_list<Action*> children)
    {
        Action* node = f.Fabricate(code);
        std::size_t i = 0;
        for (Action* child : children)
            node->SetChild(i++, child);
        return node;
    }

    // A name that can be assigned to.
    Constant* Identifier()
    {
        static const char* const kNames[] = {"a", "b", "c", "foo", "_x", "$y"};
        return Constant::FromString(f, kNames[Pick(std::size(kNames))]);
    }

    // Gives "this" one time in eight. Canon and acorn both canonize it as "(id this)".
    Action* Name() { return Eval::Evaluate(f, Pick(8) == 0 ? Constant::FromString(f, "this") : Identifier()); }

    Action* Leaf()
    {
        // Names take 3 chances in 8 (cases 0, 1 and the default case). Each other case takes 1 in
        // 8: an integer from -100 to 99, a double, a string, a boolean or null, or a name that is
        // not an identifier.
        switch (Pick(8)) {
        case 0:
        case 1:
            return Name();
        case 2:
            return Constant::FromInt(f, static_cast<long>(Pick(200)) - 100);
        case 3: {
            ConstantValue value;
            value.m_Kind = KIND_DOUBLE;
            value.m_Double = static_cast<double>(Pick(400)) / 4 - 50;
            return Constant::FromValue(f, value);
        }
        case 4: {
            static const char* const kTexts[] = {"", "text", "q\"uote", "back\\slash", "line\nfeed", "it's", "tab\t"};
            return Constant::FromString(f, kTexts[Pick(std::size(kTexts))]);
        }
        case 5: {
            ConstantValue value;
            value.m_Kind = Pick(2) == 0 ? KIND_BOOLEAN : KIND_NULL;
            // The small value is drawn for both kinds, but CanonConstant reads it only for
            // booleans.
            value.m_Small = static_cast<std::uint16_t>(Pick(2));
            return Constant::FromValue(f, value);
        }
        case 6:
            // Neither name is a valid identifier, so Canon expects each to print as an eval call.
            return Eval::Evaluate(f, Constant::FromString(f, Pick(2) == 0 ? "my var" : "a:b"));
        default:
            return Name();
        }
    }

    Action* Member(int depth)
    {
        static const char* const kMembers[] = {"m", "length", "b c", "if"};
        // The property is an arbitrary expression one time in four and a fixed name otherwise. "b
        // c" and "if" test which names can follow a dot.
        Action* member = Pick(4) == 0 ? Expr(depth) : Constant::FromString(f, kMembers[Pick(std::size(kMembers))]);
        return MemberAccess::Make(f, Expr(depth), member);
    }

    Action* LValueRead(int depth)
    {
        // A crement operand is a read of either a plain identifier or a member, each half the
        // time.
        return Pick(2) == 0 ? Eval::Evaluate(f, Identifier()) : Eval::Evaluate(f, Member(depth));
    }

    Action* Call(int depth)
    {
        Action* callee = nullptr;
        switch (Pick(3)) {
        case 0: callee = Name(); break;
        case 1: callee = Eval::Evaluate(f, Member(depth - 1)); break;
        // Any expression can be the callee, including a function expression or an operator result,
        // so the printer's parentheses around callees are tested.
        default: callee = Expr(depth - 1); break;
        }
        FunctionCall* call = FunctionCall::Create(f, callee);
        AddArguments(call, depth);
        return call;
    }

    void AddArguments(Action* node, int depth)
    {
        // Adds zero to three children, each one level shallower. Calls and arrays share this
        // helper.
        for (std::size_t k = Pick(4); k-- > 0;)
            node->AppendChild(Expr(depth - 1));
    }

    ActionFactory& f;
    std::mt19937 rng;
    // Counts the named functions made so far. Function uses it to build distinct names.
    int m_Functions = 0;
};

} // namespace

TEST(ExpressionProperty, PrintedTreesParseBackToTheSameTree)
{
    // When node or acorn is missing, the test returns early and passes without checking anything.
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    as_test::WarningLog log;
    Context context(Tuning(), &log, 8);
    Generator generator(context.m_Factory, 20240611);
    std::vector<std::string> expected;
    std::vector<std::string> programs;
    for (int i = 0; i < 3000; ++i) {
        // Every look of the blocks: braces on the next line or not, braces around a
        // single statement or not, tabs.
        LookTuning look;
        // The low three bits of i cycle through all eight combinations of the three look options.
        look.bracesOnNextLine = (i & 1) == 0;
        look.bracesForSingleStatement = (i & 2) == 0;
        look.useTabs = (i & 4) != 0;
        Block* program = context.m_Factory.Make<Block>();
        // The top-level block is printed without braces, so acorn reads the output as a program
        // and not as a block.
        program->m_Braces = Block::BRACES_NONE;
        // The depth runs from 1 to 6. Every third program is a bare expression, and the rest come
        // from Statement outside any function.
        const int depth = 1 + i % 6;
        if (i % 3 == 0)
            program->AppendChild(generator.Expr(depth));
        else
            program->AppendChild(generator.Statement(depth, false));
        StringStream out{look};
        program->Write(out);
        programs.push_back(out.str());
        // The expected form is read from the node tree, never from the printed text, so a printer
        // fault cannot hide itself.
        expected.push_back(CanonStatement(program->GetChild(0)));
    }
    // All 3000 programs are parsed in a single RunAcorn call, and the results come back in the
    // same order as the programs.
    const std::vector<std::string> parsed = testing_support::RunAcorn(kAcornCanon, programs);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        // Every mismatch is counted, but only the first ten are reported in detail, which keeps
        // the failure output readable.
        if (parsed[i] != expected[i] && ++mismatches <= 10)
            ADD_FAILURE() << "printed:\n" << programs[i] << "\nacorn: " << parsed[i] << "\nnodes: " << expected[i];
    }
    EXPECT_EQ(mismatches, 0u);
}
