/*
 * Turns the push, duplicate, swap, pop and constant-pool actions into operations on the parser's
 * stack. A push node keeps one or two values inline, the first in its leaf payload head and the
 * second in m_Second, and spills three or more into a factory array; when parsed, each value
 * becomes a Constant that parses itself. PushDuplicate recognises the compiled shape of a || b and
 * a && b, and either hands its If to the conditional parser through parser.m_ShortCircuit or
 * parses b on a trial copy and pushes the logical operator. Pop turns values left on the stack
 * into statements.
 */
#include "as/expressions/ASStackActions.h"

#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASRecord.h"
#include "as/engine/ASSourceList.h"
#include "as/entry/ASPipeline.h"
#include "as/expressions/ASComparisons.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/names/ASEval.h"
#include "as/names/ASRegister.h"
#include "as/names/ASVariables.h"
#include "as/statements/ASBlock.h"
#include "as/statements/ASJump.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace AS {

namespace {

// Maps each push item class to a literal kind. Strings are interned in the factory so the value
// points at the factory's copy; pool indexes keep only the index, and ReadPoolIndexesIn adds their
// text later.
PackedValue ReadPushValue(const CSWFItem* item, ActionFactory& factory)
{
    PackedValue value;
    switch (item->GetClassID()) {
    case ID_CPONull:
        value.m_Kind = KIND_NULL;
        break;
    case ID_CPONone:
        value.m_Kind = KIND_UNDEFINED;
        break;
    case ID_CPOString:
        value.m_Kind = KIND_STRING;
        value.m_Text = &factory.Intern(static_cast<const CPOString*>(item)->GetStr());
        break;
    case ID_CPOStoreRegister:
        value.m_Kind = KIND_REGISTER;
        value.m_Small = static_cast<const CPOStoreRegister*>(item)->m_Register;
        break;
    case ID_CPOBoolean:
        value.m_Kind = KIND_BOOLEAN;
        // Any nonzero byte becomes 1, so boolean values compare equal.
        value.m_Small = static_cast<const CPOBoolean*>(item)->m_Value != 0 ? 1 : 0;
        break;
    case ID_CPODouble:
        value.m_Kind = KIND_DOUBLE;
        value.m_Double = static_cast<const CPODouble*>(item)->m_Value;
        break;
    case ID_CPOU32:
        value.m_Kind = KIND_INTEGER;
        value.m_Integer = static_cast<const CPOU32*>(item)->m_Value;
        break;
    case ID_CPODictionaryU8:
        value.m_Kind = KIND_POOL8;
        value.m_Small = static_cast<const CPODictionaryU8*>(item)->m_Index;
        break;
    case ID_CPODictionaryU16:
        value.m_Kind = KIND_POOL16;
        value.m_Small = static_cast<const CPODictionaryU16*>(item)->m_Index;
        break;
    case ID_CPOFloat:
        value.m_Kind = KIND_FLOAT;
        value.m_Float = static_cast<const CPOFloat*>(item)->m_Value;
        break;
    default:
        // Any other item is read as a property push, and its property index becomes an integer
        // literal.
        value.m_Kind = KIND_INTEGER;
        value.m_Integer = Property(item).m_Index;
        break;
    }
    return value;
}

} // namespace

ActionPush::ActionPush() : m_Second()
{
    // The Head must be placed in the leaf payload before InitWith writes its count; m_Second is
    // value-initialised.
    MakeLeafPayload<Head>();
}

void ActionPush::InitWith(const CAction* record, ActionFactory& factory)
{
    Head& head = GetHead();
    // The count is zeroed first, so a missing or empty record leaves a push of no values.
    head.count = 0;
    const CPushArrayItems* data = RecordAs<CPushAction>(record)->m_Data.get();
    if (data == nullptr || data->GetSize() == 0)
        return;
    const auto count = static_cast<std::size_t>(data->GetSize());
    // One or two values stay inline: with two values the second goes into m_Second and the count
    // is 2.
    if (count <= 2) {
        head.first = ReadPushValue(data->GetItem(0), factory);
        if (count == 2)
            m_Second = ReadPushValue(data->GetItem(1), factory);
        head.count = static_cast<std::uint8_t>(count);
        return;
    }
    // Three or more values go into a factory array; head.count then holds the kSpilled marker, and
    // the real count lives in m_Spilled.count.
    PackedValue* values = factory.MakeArray<PackedValue>(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = ReadPushValue(data->GetItem(static_cast<int>(i)), factory);
    m_Spilled = {values, static_cast<std::uint32_t>(count)};
    head.count = kSpilled;
}

std::size_t ActionPush::ValueCount() const
{
    const Head& head = GetHead();
    return head.count == kSpilled ? m_Spilled.count : head.count;
}

const PackedValue& ActionPush::Packed(std::size_t index) const
{
    const Head& head = GetHead();
    // The index must stay below ValueCount: in the inline case every nonzero index returns
    // m_Second.
    if (head.count == kSpilled)
        return m_Spilled.values[index];
    return index == 0 ? head.first : m_Second;
}

PackedValue& ActionPush::Packed(std::size_t index)
{
    // The non-const overload reuses the const lookup and casts the constness away.
    return const_cast<PackedValue&>(std::as_const(*this).Packed(index));
}

bool ActionPush::HasPoolIndexes() const
{
    for (std::size_t i = 0; i < ValueCount(); ++i) {
        if (Packed(i).m_Kind == KIND_POOL8 || Packed(i).m_Kind == KIND_POOL16)
            return true;
    }
    return false;
}

void ActionPush::ReadPoolIndexesIn(const std::vector<std::string>& pool, ActionFactory& factory)
{
    for (std::size_t i = 0; i < ValueCount(); ++i) {
        PackedValue& value = Packed(i);
        if (value.m_Kind == KIND_POOL8 || value.m_Kind == KIND_POOL16)
            value.m_Text = &factory.Intern(GetConstantPoolItem(pool, value.m_Small));
    }
}

void ActionPush::DropLeading(std::size_t count)
{
    Head& head = GetHead();
    // The count is clamped to the values held. A spilled array just advances its pointer and keeps
    // the kSpilled marker even when few values remain.
    count = std::min(count, ValueCount());
    if (head.count == kSpilled) {
        m_Spilled.values += count;
        m_Spilled.count -= static_cast<std::uint32_t>(count);
    } else if (count > 0) {
        // Dropping one of two inline values moves the second into the first slot (count 2 becomes
        // 1); dropping both leaves a count of 0.
        if (count == 1 && head.count == 2)
            head.first = m_Second;
        head.count = static_cast<std::uint8_t>(head.count - count);
    }
}

void ActionPush::OnParse(Parser& parser)
{
    const std::size_t count = ValueCount();
    // Values are parsed in push order, so the last value pushed ends up on top of the stack.
    for (std::size_t i = 0; i < count; ++i)
        Constant::FromPushed(parser.Factory(), Packed(i))->Parse(parser);
}

void ActionConstantPool::InitWith(const CAction* record, ActionFactory&)
{
    // Clearing first means a second InitWith replaces the strings instead of appending to them.
    m_Strings.clear();
    const C0TrmStringsItem* pool = RecordAs<CConstantPoolAction>(record)->m_ConstantPool.get();
    if (pool == nullptr)
        return;
    m_Strings.reserve(static_cast<std::size_t>(pool->GetSize()));
    for (int i = 0; i < pool->GetSize(); ++i)
        m_Strings.push_back(static_cast<const CStringMainItem*>(pool->GetItem(i))->GetStr());
}

void ActionConstantPool::OnParse(Parser& parser)
{
    // This pool becomes the one in force for the pushes parsed after it.
    parser.m_Context.SetConstantPool(m_Strings);
}

bool ActionConstantPool::operator==(const Action& other) const
{
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const ActionConstantPool&>(other).m_Strings == m_Strings;
}

namespace {

// The If of a || b or a && b after the PushDuplicate at the parser's index: a ||
// b compiles to a, PushDuplicate, If L, Pop, b, L:; a && b has a Not before the If.
std::optional<ShortCircuitStart> FindShortCircuit(const Parser& parser)
{
    const SourceList& source = *parser.m_Source;
    ShortCircuitStart start;
    start.list = &source;
    std::size_t i = parser.m_Next;
    // Each Not before the If flips negate: one Not means a && b, two mean a || b again.
    while (i < source.Size() && source.GetUnlabeled(i)->Is(ActionLogicalNot::instanceOfRegistrator)) {
        start.negate = !start.negate;
        ++i;
    }
    // The If, the Pop and at least one more action must all fit inside the list.
    if (i + 2 >= source.Size())
        return std::nullopt;
    const Action* branch = source.GetUnlabeled(i);
    // The If's offset counts list entries from the If. An offset of at least 3 makes it jump past
    // the Pop and at least one action of b: with offset 3 and the If at i, end is i + 3 and b is
    // the single item at i + 2.
    if (!branch->Is(ActionIf::instanceOfRegistrator) || static_cast<const ActionIf*>(branch)->m_Offset < 3 ||
        !source.GetUnlabeled(i + 1)->Is(ActionPop::instanceOfRegistrator))
        return std::nullopt;
    start.at = i;
    start.end = std::min(source.Size(), i + static_cast<std::size_t>(static_cast<const ActionIf*>(branch)->m_Offset));
    // The local counter at this point is recorded so that a trial parse can number its locals from
    // here.
    start.locals = parser.m_Context.m_LocalCounter;
    return start;
}

// Whether the conditional parser of this parser's list takes the If of `start`: no loop
// starts at a Not or at the If. The value to copy must be an item of the stack, not one
// read from an empty stack or from an array the stack was kept in.
bool ConditionalParserTakes(const Parser& parser, const ShortCircuitStart& start)
{
    const Stack& stack = parser.GetStack();
    // An empty stack or a spilled top gives no stack item to copy.
    if (stack.empty() || stack.m_Items.back()->Is(SpilledValues::instanceOfRegistrator))
        return false;
    for (std::size_t k = parser.m_Next; k <= start.at; ++k) {
        const Action* node = start.list->At(k);
        // A loop label anywhere from the next action up to the If means a loop starts there, so
        // the conditional parser does not take this shape.
        if (node->Is(Label::instanceOfRegistrator) && static_cast<const Label*>(node)->GetLoopOffset() >= 0)
            return false;
    }
    return true;
}

} // namespace

// b is tried on copies of its nodes, on a copy of the stack under the value, with the
// registers kept aside: only when it leaves exactly one more value and no statement is
// it that shape. Otherwise nothing of the trial remains. A trial that fails is parsed
// again where its code lies, so trials inside one another double the work at every
// level: the nodes they copy, all together, are bounded by the script's.
Action* TryShortCircuitOperand(Parser& parser, const ShortCircuitStart& start)
{
    Context& context = parser.m_Context;
    // b runs from two past the If up to end: with at = 10 and end = 14, the size is 2, covering
    // items 12 and 13.
    const std::size_t size = start.end - start.at - 2;
    if (size > context.m_TrialNodesLeft)
        return nullptr;
    // The budget is spent before the trial and is not given back on failure, which bounds the
    // total copying across nested trials.
    context.m_TrialNodesLeft -= size;
    ActionFactory& factory = parser.Factory();
    SourceList right(context);
    right.Reserve(size);
    // Clones keep the trial from touching the nodes the normal parse will read if the trial fails.
    for (std::size_t k = start.at + 2; k < start.end; ++k)
        right.Append(factory.Clone(start.list->At(k)));
    right.RemoveExternalJumps();

    RegisterPool& registers = parser.GetRegisters();
    const RegisterPool kept = registers;
    std::array<Action*, 256> bindings{};
    // The children of the registers' nodes are saved apart from the pool copy and put back onto
    // those same nodes after a failed trial.
    for (std::size_t r = 0; r < bindings.size(); ++r) {
        if (registers.m_Registers[r] != nullptr && registers.m_Registers[r]->ChildCount() > 0)
            bindings[r] = registers.m_Registers[r]->GetChild(0);
    }
    const std::int32_t locals = context.m_LocalCounter;
    // The trial numbers its locals from the counter recorded at the If; a success keeps its
    // numbering, and a failure restores the counter.
    context.m_LocalCounter = start.locals;

    Stack trial(context);
    // The trial stack holds only the items below the duplicated value; the value itself is not on
    // it.
    trial.m_Items = start.below;
    Parser operand(context, &trial, &registers);
    const Block* statements = operand.Parse(&right);
    // Success needs no statements, exactly one new item, and the items below unchanged as the same
    // nodes; that new item is b's value.
    if (statements->ChildCount() == 0 && trial.size() == start.below.size() + 1 &&
        std::equal(start.below.begin(), start.below.end(), trial.m_Items.begin()))
        return trial.pop();
    registers = kept;
    for (std::size_t r = 0; r < bindings.size(); ++r) {
        if (registers.m_Registers[r] != nullptr && registers.m_Registers[r]->ChildCount() > 0)
            registers.m_Registers[r]->SetChild(0, bindings[r]);
    }
    context.m_LocalCounter = locals;
    return nullptr;
}

void PushShortCircuit(Parser& parser, Action* left, Action* right, bool negate)
{
    ActionFactory& factory = parser.Factory();
    ExpressionConvertor convertor(factory);
    Stack& stack = parser.GetStack();
    stack.push(convertor.Simplify(left));
    stack.push(convertor.Simplify(right));
    if (negate)
        factory.Make<LogicalAnd>()->Parse(parser);
    else
        factory.Make<LogicalOr>()->Parse(parser);
}

// The If of a short-circuit shape is left to the conditional parser, which reads b once
// as the code the If falls through to, when it takes that If; otherwise b is tried here.
void ActionPushDuplicate::OnParse(Parser& parser)
{
    // Any shape still pending from an earlier duplicate is cleared first.
    parser.m_ShortCircuit.reset();
    if (std::optional<ShortCircuitStart> start = FindShortCircuit(parser)) {
        Stack& stack = parser.GetStack();
        if (ConditionalParserTakes(parser, *start)) {
            // The value, the items below it and any declaration made by Duplicate are recorded for
            // the conditional parser, and the duplicate is still performed.
            start->value = stack.m_Items.back();
            start->below.assign(stack.m_Items.begin(), stack.m_Items.end() - 1);
            start->declaration = Duplicate(parser);
            parser.m_ShortCircuit = std::move(start);
            return;
        }
        // Here the items below leave out the top value, unless the stack is empty.
        start->below.assign(stack.m_Items.begin(), stack.m_Items.end() - (stack.empty() ? 0 : 1));
        if (Action* right = TryShortCircuitOperand(parser, *start)) {
            // The original value a, never duplicated on this path, is popped and joined with b;
            // m_Next then skips past the whole shape up to end.
            PushShortCircuit(parser, stack.pop(), right, start->negate);
            parser.m_Next = start->end;
            return;
        }
    }
    Duplicate(parser);
}

Action* ActionPushDuplicate::Duplicate(Parser& parser)
{
    Stack& stack = parser.GetStack();
    Action* top = stack.top();
    // A constant, or a read of a local or a constant, gives the same result when read twice, so
    // the same node is pushed again.
    if (top->Is(Constant::instanceOfRegistrator) ||
        (top->Is(Eval::instanceOfRegistrator) && top->GetChild(0) != nullptr &&
         (top->GetChild(0)->Is(LocalVariable::instanceOfRegistrator) ||
          top->GetChild(0)->Is(Constant::instanceOfRegistrator)))) {
        stack.push(top);
        return nullptr;
    }
    // For an assignment to a local, a read of that local is pushed, so the assignment stays a
    // single evaluation.
    if (top->Is(Assigment::instanceOfRegistrator)) {
        Action* inner = static_cast<Assigment*>(top)->GetTargetInner();
        if (inner != nullptr && inner->Is(LocalVariable::instanceOfRegistrator)) {
            stack.push(Eval::Evaluate(parser.Factory(), inner));
            return nullptr;
        }
    }
    // Any other value is stored in a new local whose read is pushed twice. The parser's last
    // statement is returned and kept as the short-circuit declaration; the other paths return
    // null.
    stack.pop_back();
    Action* local = Eval::Evaluate(parser.Factory(), LocalVariable::Create(parser, top));
    stack.push(local);
    stack.push(local);
    return parser.LastStatement();
}

void ActionStackSwap::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    // a is the old top; pushing a and then b puts b back on top.
    Action* a = stack.pop();
    Action* b = stack.pop();
    stack.push(a);
    stack.push(b);
}

void ActionPop::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    // A pop on an empty stack does nothing.
    if (stack.empty())
        return;
    // An element of an array the stack was kept in is dropped without a word.
    if (stack.m_Items.back()->Is(SpilledValues::instanceOfRegistrator)) {
        stack.pop_back();
        return;
    }
    Action* value = stack.pop();
    // A plain undefined left on the stack is dropped without writing a statement.
    if (value->Is(Constant::instanceOfRegistrator) && static_cast<Constant*>(value)->Kind() == KIND_UNDEFINED)
        return;
    if (value->Is(Assigment::instanceOfRegistrator)) {
        // var __reg1; followed by __reg1 = x merge into var __reg1 = x.
        Action* inner = static_cast<Assigment*>(value)->GetTargetInner();
        Action* last = parser.LastStatement();
        // The merge happens only when the last statement defines the very same register node that
        // is being assigned.
        if (inner != nullptr && inner->Is(RegisterX::instanceOfRegistrator) && last != nullptr &&
            last->Is(ActionDefineLocal2::instanceOfRegistrator) && last->GetChild(0) == inner) {
            parser.RemoveLastStatement();
            stack.push(inner);
            stack.push(value->GetChild(1));
            parser.Factory().Make<ActionDefineLocal>()->Parse(parser);
            return;
        }
    }
    // Any other value becomes an expression statement of its own.
    parser.AddStatement(value);
}

bool GetStringFromPush1(const Action* node, const std::vector<std::string>& pool, std::string& out)
{
    if (node == nullptr || !node->Is(ActionPush::instanceOfRegistrator))
        return false;
    const auto* push = static_cast<const ActionPush*>(node);
    // Only a push of exactly one value counts; a push of two values gives false even when its
    // first value is a string.
    return push->ValueCount() == 1 && push->ValueAt(0).GetString(pool, out);
}

} // namespace AS
