/*
 * Fills the factory's creator storage with each node class of the tree and gives each class one of
 * three kinds: a fresh node per request, one shared instance, or only an id for Is tests. The rest
 * of this code depends on these choices. ActionInitArray and ActionInitObject write their operands
 * into their own children and push themselves, so each literal needs its own node. The built-in
 * calls gather their arguments during each parse and never change their own node. The abstract
 * bases give the ids that checks such as IsNumberValued's tests on Add, CrementAction and
 * BitwiseOperator look for.
 */
#include "as/engine/ASFactory.h"
#include "as/engine/ASSourceList.h"
#include "as/expressions/ASArithmetic.h"
#include "as/expressions/ASBuiltIns.h"
#include "as/expressions/ASCalls.h"
#include "as/expressions/ASComparisons.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASCrement.h"
#include "as/expressions/ASStackActions.h"
#include "as/names/ASEval.h"
#include "as/names/ASMembers.h"
#include "as/names/ASRegister.h"
#include "as/names/ASVariables.h"
#include "as/statements/ASBlock.h"
#include "as/statements/ASClassActions.h"
#include "as/statements/ASConditional.h"
#include "as/statements/ASFunction.h"
#include "as/statements/ASJump.h"
#include "as/statements/ASLoop.h"
#include "as/statements/ASMovieControl.h"
#include "as/statements/ASTellTarget.h"
#include "as/statements/ASTry.h"
#include "as/statements/ASWaitForFrame.h"
#include "as/statements/ASWith.h"

namespace AS {

// Every node class with its creation kind. Operand-free actions whose node only acts
// when parsed are shared; abstract bases have an id for class tests only.
void RegisterNodeClasses(ActionFactory::CreatorsStorage& t)
{
    // Classes with a SWF action code.
    t.AddShared<ActionEnd>();
    t.AddShared<ActionNextFrame>();
    t.AddShared<ActionPrevFrame>();
    t.AddShared<ActionPlay>();
    t.AddShared<ActionStop>();
    t.AddShared<ActionToggleQuality>();
    t.AddShared<ActionStopSounds>();
    // Per node because OnParse stores the form for the movie's version in m_Form.
    t.AddPerNode<ActionAdd>();
    t.AddPerNode<ActionSubtract>();
    t.AddPerNode<ActionMultiply>();
    t.AddPerNode<ActionDivide>();
    t.AddPerNode<ActionEquals>();
    t.AddPerNode<ActionLess>();
    t.AddPerNode<ActionLogicalAnd>();
    t.AddPerNode<ActionLogicalOr>();
    t.AddPerNode<ActionLogicalNot>();
    t.AddPerNode<ActionStringEquals>();
    // Shared: UnaryBIFunctionCall::OnParse pops its argument and pushes a new FunctionCall, so the
    // action node itself never changes.
    t.AddShared<ActionStringLength>();
    t.AddShared<ActionStringExtract>();
    t.AddShared<ActionPop>();
    t.AddShared<ActionToInteger>();
    t.AddShared<ActionGetVariable>();
    t.AddShared<ActionSetVariable>();
    t.AddPerNode<ActionSetTarget2>();
    // Per node because OnParse may switch m_Form from Word to Plain, depending on the version and
    // the two operands.
    t.AddPerNode<ActionStringAdd>();
    t.AddShared<ActionGetProperty>();
    t.AddShared<ActionSetProperty>();
    t.AddShared<ActionCloneSprite>();
    t.AddShared<ActionRemoveSprite>();
    t.AddShared<ActionTrace>();
    // Shared even though its parse depends on the constraint flag: every branch builds separate
    // FunctionCall and Conditional nodes and leaves this one untouched.
    t.AddShared<ActionStartDrag>();
    t.AddShared<ActionEndDrag>();
    t.AddPerNode<ActionStringLess>();
    t.AddPerNode<ActionThrow>();
    t.AddPerNode<ActionCast>();
    t.AddPerNode<ActionImplements>();
    t.AddShared<ActionRandom>();
    t.AddShared<ActionMbStringLength>();
    t.AddShared<ActionCharToAscii>();
    t.AddShared<ActionAsciiToChar>();
    t.AddShared<ActionGetTime>();
    t.AddShared<ActionMbStringExtract>();
    t.AddShared<ActionMbCharToAscii>();
    t.AddShared<ActionMbAsciiToChar>();
    t.AddPerNode<ActionDelete>();
    t.AddPerNode<ActionDelete2>();
    t.AddPerNode<ActionDefineLocal>();
    t.AddPerNode<ActionCallFunction>();
    t.AddShared<ActionReturn>();
    t.AddPerNode<ActionModulo>();
    t.AddPerNode<ActionNewObject>();
    t.AddPerNode<ActionDefineLocal2>();
    // Per node: OnParse clears its own children, refills them with the elements and pushes itself.
    // A shared instance would be overwritten by the next array literal.
    t.AddPerNode<ActionInitArray>();
    // Per node for the same reason as the array: ReadFromStack stores the key and value pairs as
    // this node's children.
    t.AddPerNode<ActionInitObject>();
    t.AddPerNode<ActionTypeOf>();
    t.AddShared<ActionTargetPath>();
    t.AddPerNode<ActionEnumerate>();
    t.AddPerNode<ActionAdd2>();
    t.AddPerNode<ActionLess2>();
    t.AddPerNode<ActionEquals2>();
    t.AddShared<ActionToNumber>();
    t.AddShared<ActionToString>();
    t.AddShared<ActionPushDuplicate>();
    t.AddPerNode<ActionStackSwap>();
    // Shared; MakeMethodCall gets it through Factory().Make and parses it in place to resolve a
    // method's callee.
    t.AddShared<ActionGetMember>();
    t.AddShared<ActionSetMember>();
    t.AddPerNode<ActionIncrement>();
    t.AddPerNode<ActionDecrement>();
    t.AddPerNode<ActionCallMethod>();
    t.AddPerNode<ActionNewMethod>();
    t.AddPerNode<ActionInstanceOf>();
    t.AddPerNode<ActionEnumerate2>();
    t.AddPerNode<ActionBitAnd>();
    t.AddPerNode<ActionBitOr>();
    t.AddPerNode<ActionBitXor>();
    t.AddPerNode<ActionBitLShift>();
    t.AddPerNode<ActionBitRShift>();
    t.AddPerNode<ActionBitURShift>();
    t.AddPerNode<ActionStrictEquals>();
    t.AddPerNode<ActionGreater>();
    t.AddPerNode<ActionStringGreater>();
    t.AddPerNode<ActionExtends>();
    t.AddPerNode<ActionGotoFrame>();
    t.AddPerNode<ActionGetUrl>();
    t.AddPerNode<ActionStoreRegister>();
    t.AddPerNode<ActionConstantPool>();
    t.AddPerNode<ActionWaitForFrame>();
    t.AddPerNode<ActionSetTarget>();
    t.AddPerNode<ActionGotoLabel>();
    t.AddPerNode<ActionWaitForFrame2>();
    t.AddPerNode<ActionDefineFunction2>();
    t.AddPerNode<ActionTry>();
    t.AddPerNode<ActionWith>();
    t.AddPerNode<ActionPush>();
    t.AddPerNode<ActionJump>();
    t.AddPerNode<ActionGetUrl2>();
    t.AddPerNode<ActionDefineFunction>();
    t.AddPerNode<ActionIf>();
    t.AddShared<ActionCall>();
    t.AddPerNode<ActionGotoFrame2>();

    // Classes that only the parser builds, and abstract bases.
    t.AddPerNode<Block>();
    t.AddAbstract<DefineFunction>();
    t.AddPerNode<FunctionDefinition>();
    t.AddAbstract<UnaryAction>();
    t.AddPerNode<With>();
    // Abstract, yet its id is what IsNumberValued and Add::operator== test, so every addition
    // class matches it.
    t.AddAbstract<Add>();
    t.AddPerNode<New>();
    t.AddShared<Nop>();
    t.AddPerNode<Eval>();
    t.AddAbstract<Jump>();
    t.AddShared<Continue>();
    t.AddShared<Break>();
    t.AddPerNode<Loop>();
    t.AddPerNode<ForInLoop>();
    t.AddPerNode<ForLoop>();
    t.AddPerNode<WhileLoop>();
    t.AddPerNode<DoWhileLoop>();
    t.AddPerNode<Comma>();
    t.AddPerNode<Label>();
    t.AddAbstract<Delete>();
    t.AddAbstract<GetUrl>();
    t.AddPerNode<Return>();
    t.AddAbstract<CrementAction>();
    t.AddAbstract<Crement>();
    t.AddPerNode<PostCrement>();
    t.AddPerNode<PreCrement>();
    t.AddAbstract<Logical>();
    t.AddPerNode<LogicalAnd>();
    t.AddPerNode<LogicalOr>();
    // Per node: each literal carries its own value, which the parsing code reads through IsNumber,
    // IsString, Text and ToInt.
    t.AddPerNode<Constant>();
    t.AddAbstract<Register>();
    t.AddShared<Register0>();
    t.AddPerNode<RegisterX>();
    t.AddPerNode<NamedRegister>();
    t.AddPerNode<Assigment>();
    t.AddPerNode<Enumerate>();
    t.AddAbstract<GotoFrame>();
    t.AddAbstract<StackCall>();
    t.AddAbstract<MethodCallAcion>();
    t.AddAbstract<Comparator>();
    t.AddPerNode<Less>();
    t.AddPerNode<LessEquals>();
    t.AddPerNode<Equals>();
    t.AddPerNode<StrictEquals>();
    t.AddPerNode<GreaterEquals>();
    t.AddPerNode<Greater>();
    t.AddPerNode<NotEquals>();
    t.AddPerNode<NotStrictEquals>();
    t.AddPerNode<IfThenElse>();
    // Per node: startDrag with a computed flag fills its three children with the flag and the two
    // calls.
    t.AddPerNode<Conditional>();
    t.AddAbstract<DefineLocalBase>();
    t.AddPerNode<DefineLocal>();
    t.AddAbstract<BinaryAction>();
    // Per node: each call is built through FunctionCall::Create, and its arguments are then
    // appended as children.
    t.AddPerNode<FunctionCall>();
    t.AddPerNode<MemberAccess>();
    t.AddAbstract<WaitForFrame>();
    t.AddPerNode<LocalVariable>();
    t.AddAbstract<TernaryAction>();
    t.AddAbstract<UnaryOperator>();
    t.AddAbstract<BIFunctionCall>();
    t.AddAbstract<BinaryOperator>();
    t.AddAbstract<PropertyAccess>();
    t.AddAbstract<BitwiseOperator>();
    t.AddPerNode<VariableReference>();
    t.AddAbstract<FullCurcuitLogical>();
    t.AddAbstract<MovieControlAction>();
    t.AddAbstract<BuiltInFunctionCall>();
    t.AddAbstract<UnaryBIFunctionCall>();
    t.AddPerNode<ConditionalStatement>();
    t.AddAbstract<UnaryBIProcedureCall>();
    t.AddAbstract<TernaryBIFunctionCall>();
    t.AddAbstract<StringExtract>();
    t.AddAbstract<TernaryBIProcedureCall>();
    t.AddAbstract<SetTarget>();
    t.AddPerNode<TellTarget>();
    t.AddPerNode<SpilledValues>();
}

} // namespace AS
