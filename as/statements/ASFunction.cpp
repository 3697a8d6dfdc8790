#include "as/statements/ASFunction.h"

#include "as/statements/ASBlock.h"
#include "as/statements/ASConditional.h"
#include "as/expressions/ASConstant.h"
#include "as/engine/ASContext.h"
#include "as/names/ASEval.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/statements/ASJump.h"
#include "as/statements/ASLoop.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASRecord.h"
#include "as/names/ASRegister.h"
#include "as/expressions/ASStackActions.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"
#include "as/names/ASVariables.h"
#include "LowCore/actions/OperandActions.h"

#include <algorithm>
#include <map>
#include <set>

namespace AS {
namespace {

std::string Text(const C0TrmStringItem* item)
{
    return item != nullptr ? item->GetStr() : std::string();
}

std::string RegisterName(std::size_t reg)
{
    return "__reg" + std::to_string(reg);
}

const ActionPush* AsPush(const Action* node)
{
    return node != nullptr && node->Is(ActionPush::instanceOfRegistrator) ? static_cast<const ActionPush*>(node)
                                                                          : nullptr;
}

// A push of exactly one value of `kind` (and, for a register, of register `reg`).
bool IsSinglePush(const Action* node, std::int32_t kind, int reg = -1)
{
    const ActionPush* push = AsPush(node);
    if (push == nullptr || push->ValueCount() != 1)
        return false;
    const ConstantValue value = push->ValueAt(0);
    return value.m_Kind == kind && (reg < 0 || value.m_Small == reg);
}

bool IsReturnWithoutValue(const Action* node)
{
    if (node == nullptr || !node->Is(Return::instanceOfRegistrator))
        return false;
    const Action* value = node->GetChild(0);
    return value == nullptr ||
           (value->Is(Constant::instanceOfRegistrator) && static_cast<const Constant*>(value)->Kind() == KIND_UNDEFINED);
}

void ReplaceStatements(Block* block, const std::vector<Action*>& statements)
{
    block->ClearChildren();
    for (Action* statement : statements)
        block->AppendChild(statement);
}

bool IsReturnFromJump(const Action* node)
{
    return node != nullptr && node->Is(Return::instanceOfRegistrator) && static_cast<const Return*>(node)->m_FromJump &&
           node->GetChild(0) == nullptr;
}

// Whether a block holds nothing but returns made from jumps to the end of the body.
bool TrimsToNothing(const Block* block)
{
    return block == nullptr || std::all_of(block->Children().begin(), block->Children().end(), IsReturnFromJump);
}

void TrimTail(ActionFactory& factory, Block* block);

// The compiled while whose exit jumps to the end of the body reads as an endless loop
// that first leaves the function under a condition. Where the loop ends the body
// anyway, leaving the loop is leaving the function: it is that while.
Action* TrimLoop(ActionFactory& factory, ForLoop* loop)
{
    auto* body = static_cast<Block*>(loop->GetChild(3));
    if (loop->GetChild(0) != nullptr || loop->GetChild(1) != nullptr || loop->GetChild(2) != nullptr ||
        body == nullptr || body->ChildCount() == 0 || !IsReturnFromJump(CheckIfStatement(body->GetChild(0), CHECK_RETURN)))
        return loop;
    Action* condition =
        ExpressionConvertor(factory).Invert(static_cast<IfThenElse*>(body->GetChild(0))->GetCondition());
    std::vector<Action*> statements = body->CopyChildren();
    statements.erase(statements.begin());
    Block* block = factory.Make<Block>();
    ReplaceStatements(block, statements);
    return WhileLoop::Make(factory, condition, block);
}

// Trims an else-if chain as the ifs it stands for, each in the else-block of the
// one before: the blocks from the first link on, the last link with the final
// else-block unless both would be left empty, then each if tidied from the last.
Action* TrimChain(ActionFactory& factory, IfThenElse* chain)
{
    const std::size_t links = chain->LinkCount();
    for (std::size_t link = 0; link + 1 < links; ++link)
        TrimTail(factory, chain->GetLinkBlock(link));
    Block* last = chain->GetLinkBlock(links - 1);
    Action* rest = IfThenElse::Make(factory, chain->GetLinkCondition(links - 1), last, chain->GetElse());
    if (!(TrimsToNothing(last) && TrimsToNothing(chain->GetElse()))) {
        TrimTail(factory, last);
        TrimTail(factory, chain->GetElse());
        rest = IfParser::Tidy(factory, static_cast<IfThenElse*>(rest));
    }
    for (std::size_t link = links - 1; link-- > 0;) {
        Block* holder = factory.Make<Block>();
        holder->AppendChild(rest);
        rest = IfParser::Tidy(factory, IfThenElse::Make(factory, chain->GetLinkCondition(link),
                                                         chain->GetLinkBlock(link), holder));
        if (rest->Is(IfThenElse::instanceOfRegistrator))
            rest = IfThenElse::JoinChain(static_cast<IfThenElse*>(rest));
    }
    rest->UpdateHeight();
    return rest;
}

// Removes the returns made from jumps to the end of the body where nothing follows
// them: the function ends there anyway.
void TrimTail(ActionFactory& factory, Block* block)
{
    if (block == nullptr)
        return;
    std::vector<Action*> statements = block->CopyChildren();
    while (!statements.empty()) {
        Action* last = statements.back();
        if (IsReturnFromJump(last)) {
            statements.pop_back();
            continue;
        }
        if (last != nullptr && last->Is(ForLoop::instanceOfRegistrator)) {
            statements.back() = TrimLoop(factory, static_cast<ForLoop*>(last));
            break;
        }
        if (last != nullptr && last->Is(IfThenElse::instanceOfRegistrator)) {
            auto* branch = static_cast<IfThenElse*>(last);
            if (branch->LinkCount() > 1) {
                statements.back() = TrimChain(factory, branch);
                break;
            }
            // An if would be left without a block: it stays as it reads.
            if (TrimsToNothing(branch->GetThen()) && TrimsToNothing(branch->GetElse()))
                break;
            TrimTail(factory, branch->GetThen());
            TrimTail(factory, branch->GetElse());
            statements.back() = IfParser::Tidy(factory, branch);
        }
        break;
    }
    ReplaceStatements(block, statements);
}

} // namespace

std::string FunctionHeader::ToString() const
{
    std::string text = "function " + m_Name + "(";
    for (std::size_t i = 0; i < m_Args.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += m_Args[i];
    }
    return text + ")";
}

void DefineFunction::OnParse(Parser& parser)
{
    const std::size_t size = parser.m_Source->Size();
    if (m_BodyEnd <= 0)
        throw Exception("Incorrect function definition was found.");
    const std::size_t end = std::min(size, parser.m_Index + static_cast<std::size_t>(m_BodyEnd));
    FunctionDefinition* definition =
        FunctionParser::Parse(this, SourceList(*parser.m_Source, parser.m_Index + 1, end));
    if (m_Name.empty()) {
        parser.GetStack().push(definition);
    } else if (IsPlainIdentifier(definition->GetHeader().m_Name)) {
        parser.AddStatement(definition);
    } else {
        // A path or any other name that no identifier can write: the player sets the
        // variable of that name to the function.
        parser.m_Context.Warn("A function is defined under a name no identifier can write: the text sets it by that "
                              "name with set().");
        FunctionHeader header = definition->GetHeader();
        Constant* name = Constant::FromString(parser.Factory(), header.m_Name);
        header.m_Name.clear();
        definition->SetHeader(header);
        parser.AddStatement(MakeSetCall(parser.Factory(), name, definition));
    }
    parser.m_Next = end;
}

void ActionDefineFunction::InitWith(const CAction* record, ActionFactory&)
{
    const auto* function = RecordAs<CDefineFunctionAction>(record, ID_CDefineFunctionAction);
    m_Name = Text(function->m_Name.get());
    m_Args.clear();
    if (function->m_Params) {
        for (int i = 0; i < function->m_Params->GetSize(); ++i)
            m_Args.push_back(static_cast<const CStringMainItem*>(function->m_Params->GetItem(i))->GetStr());
    }
    m_RecordArgs = m_Args;
    m_BodyEnd = function->m_BodyEndIndex;
    m_BodyEndValid = function->m_BodyEndValid;
}

void ActionDefineFunction2::InitWith(const CAction* record, ActionFactory&)
{
    const auto* function = RecordAs<CDefineFunction2Action>(record, ID_CDefineFunction2Action);
    m_Name = Text(function->m_Name.get());
    m_NameIssues = 0;
    const int count = function->m_Params ? function->m_Params->GetSize() : 0;
    std::vector<std::uint8_t> registers(static_cast<std::size_t>(count), 0);
    m_Args.assign(static_cast<std::size_t>(count), std::string());
    for (int i = 0; i < count; ++i) {
        const auto* param = static_cast<const CRegisterParam*>(function->m_Params->GetItem(i));
        registers[static_cast<std::size_t>(i)] = param->m_Register;
        SetArg(static_cast<std::size_t>(i), Text(param->m_TrmString.get()));
    }
    m_RecordArgs = m_Args;

    std::vector<std::string> names(1);
    const std::pair<bool, const char*> preloads[] = {
        {function->m_PreloadThisFlag, "this"},   {function->m_PreloadArgumentsFlag, "arguments"},
        {function->m_PreloadSuperFlag, "super"}, {function->m_PreloadRootFlag, "_root"},
        {function->m_PreloadParentFlag, "_parent"}, {function->m_PreloadGlobalFlag, "_global"}};
    for (const auto& [flag, name] : preloads) {
        if (flag)
            names.emplace_back(name);
    }
    // The function has the registers 0 up to its count: preloads and parameters past
    // it are not stored (the player drops them), and the body reaches the registers
    // of the code around the function there.
    m_LocalRegisters = std::max<std::size_t>(function->m_RegisterCount, 1);
    if (names.size() > m_LocalRegisters)
        m_NameIssues |= NAMES_BEYOND_COUNT;
    names.resize(m_LocalRegisters);
    for (std::size_t i = 0; i < registers.size(); ++i) {
        if (registers[i] == 0)
            continue;
        if (registers[i] < names.size())
            names[registers[i]] = m_Args[i];
        else
            m_NameIssues |= NAMES_BEYOND_COUNT;
    }

    // Parameters kept as variables and the preloads that stay claim their names; a
    // parameter in a register whose name is claimed by them or by a later parameter
    // (the later one of two equal names is the one source text reaches) is named
    // after its register, as is one whose name cannot stand in source.
    std::set<std::string> claimed;
    for (std::size_t i = 0; i < registers.size(); ++i) {
        if (registers[i] == 0)
            claimed.insert(m_Args[i]);
    }
    for (std::size_t reg = 1; reg < names.size(); ++reg) {
        if (std::find(registers.begin(), registers.end(), reg) == registers.end() && !names[reg].empty())
            claimed.insert(names[reg]);
    }
    for (std::size_t i = registers.size(); i-- > 0;) {
        const std::uint8_t reg = registers[i];
        if (reg == 0 || reg >= names.size() || names[reg] != m_Args[i] ||
            std::find(registers.begin() + static_cast<std::ptrdiff_t>(i) + 1, registers.end(), reg) != registers.end())
            continue;
        if (claimed.count(m_Args[i]) == 0 && IsPlainIdentifier(m_Args[i])) {
            claimed.insert(m_Args[i]);
            continue;
        }
        names[reg] = RegisterName(reg);
        SetArg(i, names[reg]);
        m_NameIssues |= PARAMETER_RENAMED;
    }
    m_RegisterNames = std::move(names);
    m_BodyEnd = function->m_BodyEndIndex;
    m_BodyEndValid = function->m_BodyEndValid;
}

FunctionDefinition* FunctionDefinition::Create(ActionFactory& factory)
{
    FunctionDefinition* definition = factory.Make<FunctionDefinition>();
    definition->SetBody(factory.Make<Block>());
    return definition;
}

void FunctionDefinition::SetBody(Block* body)
{
    body->m_Braces = Block::BRACES_ALWAYS;
    SetChild(0, body);
}

Block* FunctionDefinition::GetBody() const
{
    return static_cast<Block*>(GetChild(0));
}

void FunctionDefinition::SetHeader(const FunctionHeader& header)
{
    m_Header = header;
    // An anonymous function is a value; a named one is a declaration.
    SetExpression(header.m_Name.empty());
}

void FunctionDefinition::OnWrite(StringStream& out) const
{
    out << m_Header.ToString();
    if (const Block* body = GetBody())
        body->Write(out);
    if (m_Header.m_Name.empty())
        out.WriteStatementBegin();
}

void Return::OnParse(Parser& parser)
{
    if (!m_FromJump) {
        if (!parser.GetStack().empty())
            SetChild(0, parser.GetStack().pop());
        parser.AddStatement(this);
        return;
    }
    parser.AddStatement(this);
    // Leaving through the end of the body returns nothing, whatever the stack holds,
    // and what follows up to the next branch target is never reached.
    const SourceList& source = *parser.m_Source;
    std::size_t next = parser.m_Next;
    while (next < source.Size() && !source.At(next)->Is(Label::instanceOfRegistrator))
        ++next;
    parser.m_Next = next;
}

void Return::OnWrite(StringStream& out) const
{
    out << "return";
    if (const Action* value = GetChild(0)) {
        out << ' ';
        value->Write(out);
    }
}

void ActionReturn::OnParse(Parser& parser)
{
    parser.Factory().Make<Return>()->Parse(parser);
}

FunctionParser::FunctionParser(const DefineFunction* function, SourceList body)
    : m_Context(body.GetContext()), m_Source(std::move(body)), m_Function(function)
{
}

FunctionDefinition* FunctionParser::Parse(const DefineFunction* function, SourceList body)
{
    return FunctionParser(function, std::move(body)).DoParse();
}

FunctionDefinition* FunctionParser::DoParse()
{
    if ((m_Function->m_NameIssues & DefineFunction::NAMES_BEYOND_COUNT) != 0 || UsesRegistersBeyondCount())
        m_Context.Warn("A function uses registers past the count it declares; they are those of the code around it.");
    if ((m_Function->m_NameIssues & DefineFunction::PARAMETER_RENAMED) != 0)
        m_Context.Warn("A parameter kept in a register is written under the register's name: its own is taken "
                       "or cannot stand in source.");
    if (m_Function->m_RegisterNames.empty())
        RemovePrologueAndEpilogue();
    FixJumps();
    // Jumps from outside into the body no longer reach it.
    m_Source.RemoveExternalJumps();

    RegisterPool pool;
    MakeRegisterPool(pool);
    ActionFactory& factory = m_Context.m_Factory;
    FunctionDefinition* definition = FunctionDefinition::Create(factory);
    FunctionHeader header;
    header.m_Name = m_Context.DecodeText(m_Function->m_Name);

    Parser parser(m_Context, Parser::OWN_STACK, &pool);
    parser.m_KeepsLeftovers = true;
    Block* body = nullptr;
    {
        // The names renamed in the function stay with it.
        struct FunctionNesting {
            explicit FunctionNesting(Context& context)
                : depth(context.m_FunctionDepth), renamed(context.m_RenamedVariables), outer(renamed)
            {
                ++depth;
            }
            ~FunctionNesting()
            {
                --depth;
                renamed = std::move(outer);
            }
            std::size_t& depth;
            std::map<std::string, std::string>& renamed;
            std::map<std::string, std::string> outer;
        } nesting(m_Context);
        header.m_Args = NameParameters();
        definition->SetHeader(header);
        body = parser.Parse(&m_Source);
    }
    RestoreUnfoldedStores(body, pool);
    NormalizeReturns(body);
    if (const Action* reg0 = GetReg0(body)) {
        std::vector<Action*> statements = body->CopyChildren();
        statements.insert(statements.begin(),
                          DefineLocal::Create(factory, Eval::Evaluate(factory, const_cast<Action*>(reg0)), nullptr));
        ReplaceStatements(body, statements);
    }
    definition->SetBody(body);
    return definition;
}

// A parameter whose name no identifier can write is named __p and its place, with its
// own name in a comment, as is one in a register named after the register (unless its
// name is empty). Reads and
// writes of the name by the body reach the parameter that is not in a register (the
// later of two of one name), so they take its new name.
std::vector<std::string> FunctionParser::NameParameters()
{
    const std::vector<std::string>& args = m_Function->m_Args;
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const std::string& arg : args)
        taken.insert(m_Context.DecodeText(arg));
    bool renamed = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = m_Context.DecodeText(args[i]);
        const std::string own =
            i < m_Function->m_RecordArgs.size() ? m_Context.DecodeText(m_Function->m_RecordArgs[i]) : name;
        if (name != own) {
            // Compilers leave the name of a parameter in a register empty: it has none.
            names.push_back(own.empty() ? name : name + NameComment(own));
            continue;
        }
        if (IsPlainIdentifier(name)) {
            names.push_back(name);
            continue;
        }
        name = "__p" + std::to_string(i);
        while (!taken.insert(name).second)
            name += '_';
        if (NamesOneVariable(own))
            m_Context.RenameVariable(own, name);
        names.push_back(name + NameComment(own));
        renamed = true;
    }
    if (renamed)
        m_Context.Warn("A parameter is named with a text no identifier can write: the text names it __p and its "
                       "place, with its own name in a comment.");
    return names;
}

// The leading register values of the pushes at the start of the body: whole pushes
// of registers, then the leading registers of a push that also carries other values.
FunctionParser::Prologue FunctionParser::FindPrologue() const
{
    Prologue prologue;
    for (; prologue.pushes < m_Source.Size(); ++prologue.pushes) {
        const ActionPush* push = AsPush(m_Source.At(prologue.pushes));
        if (push == nullptr)
            break;
        std::size_t leading = 0;
        for (; leading < push->ValueCount(); ++leading) {
            const ConstantValue value = push->ValueAt(leading);
            if (value.m_Kind != KIND_REGISTER)
                break;
            prologue.saved.push_back(value.m_Small);
        }
        if (leading < push->ValueCount()) {
            prologue.partial = leading;
            break;
        }
    }
    return prologue;
}

std::size_t FunctionParser::CalcRestoreRegsSectionSize(std::size_t last) const
{
    std::size_t result = last;
    for (std::size_t i = last; i > 1;) {
        if (!m_Source.At(i)->Is(ActionPop::instanceOfRegistrator) ||
            !m_Source.GetUnlabeled(i - 1)->Is(ActionStoreRegister::instanceOfRegistrator))
            break;
        result = i - 1;
        // A jump target may start the section but not lie inside it.
        if (m_Source.At(i - 1)->Is(Label::instanceOfRegistrator))
            break;
        i -= 2;
    }
    return result;
}

bool FunctionParser::FindFunctionEpilogue(std::size_t& start) const
{
    if (start < 2 || !IsSinglePush(m_Source.GetUnlabeled(start - 1), KIND_UNDEFINED))
        return false;
    std::size_t k = start - 2;
    if (m_Source.At(k)->Is(ActionPop::instanceOfRegistrator)) {
        if (start < 3)
            return false;
        k = start - 3;
    }
    if (!m_Source.GetUnlabeled(k)->Is(ActionJump::instanceOfRegistrator))
        return false;
    start = k + 2;
    return true;
}

std::size_t FunctionParser::FindEpilogueStart() const
{
    const std::size_t n = m_Source.Size();
    if (n < 2)
        return n;
    const bool returns = m_Source.At(n - 1)->Is(ActionReturn::instanceOfRegistrator);
    if (returns && (n < 3 || !IsSinglePush(m_Source.At(n - 2), KIND_REGISTER, 0)))
        return n;
    const std::size_t last = returns ? n - 3 : n - 1;
    std::size_t start = CalcRestoreRegsSectionSize(last);
    if (start == last)
        return n;
    if (returns && !FindFunctionEpilogue(start))
        return n;
    return start;
}

// A compiler that keeps values in the global registers saves them with pushes at
// the start of the body and restores them with StoreRegister/Pop pairs at its end.
// Both go together: they are removed only when the pairs restore exactly the
// registers the pushes saved, so that a body that merely starts by reading a
// register keeps that read.
void FunctionParser::RemovePrologueAndEpilogue()
{
    const Prologue prologue = FindPrologue();
    if (prologue.saved.empty())
        return;
    const std::size_t start = FindEpilogueStart();
    if (start >= m_Source.Size() || start <= prologue.pushes)
        return;
    std::vector<std::uint16_t> restored;
    for (std::size_t i = start; i < m_Source.Size(); ++i) {
        const Action* node = m_Source.GetUnlabeled(i);
        if (node->Is(ActionStoreRegister::instanceOfRegistrator))
            restored.push_back(static_cast<const ActionStoreRegister*>(node)->m_Register);
    }
    std::reverse(restored.begin(), restored.end());
    if (restored != prologue.saved)
        return;
    m_Source.RemoveLast(m_Source.Size() - start);
    if (prologue.partial > 0)
        static_cast<ActionPush*>(m_Source.At(prologue.pushes))->DropLeading(prologue.partial);
    m_Source.RemoveFirst(prologue.pushes);
}

void FunctionParser::FixJumps()
{
    ActionFactory& factory = m_Context.m_Factory;
    const std::size_t size = m_Source.Size();
    for (std::size_t i = 0; i < size; ++i) {
        Action* node = m_Source.GetUnlabeled(i);
        if (node == nullptr || !node->Is(Jump::instanceOfRegistrator))
            continue;
        const std::int64_t target = static_cast<std::int64_t>(i) + static_cast<Jump*>(node)->m_Offset;
        if (target >= 0 && target < static_cast<std::int64_t>(size))
            continue;
        Return* exit = factory.Make<Return>();
        exit->m_FromJump = true;
        Action* replacement = exit;
        if (node->Is(ActionIf::instanceOfRegistrator))
            replacement = ConditionalStatement::Create(factory, exit);
        m_Source.SetUnlabeled(i, replacement);
    }
}

bool FunctionParser::UsesRegistersBeyondCount() const
{
    const std::size_t count = m_Function->m_LocalRegisters;
    for (std::size_t i = 0; i < m_Source.Size(); ++i) {
        const Action* node = m_Source.GetUnlabeled(i);
        if (node->Is(DefineFunction::instanceOfRegistrator)) {
            // A nested function has registers of its own.
            const std::int64_t end = static_cast<const DefineFunction*>(node)->m_BodyEnd;
            if (end > 1)
                i += static_cast<std::size_t>(end) - 1;
            continue;
        }
        if (node->Is(ActionStoreRegister::instanceOfRegistrator) &&
            static_cast<const ActionStoreRegister*>(node)->m_Register >= count)
            return true;
        if (const ActionPush* push = AsPush(node)) {
            for (std::size_t k = 0; k < push->ValueCount(); ++k) {
                const ConstantValue value = push->ValueAt(k);
                if (value.m_Kind == KIND_REGISTER && value.m_Small >= count)
                    return true;
            }
        }
    }
    return false;
}

void FunctionParser::MakeRegisterPool(RegisterPool& pool)
{
    pool.m_LocalCount = m_Function->m_LocalRegisters;
    const std::vector<std::string>& names = m_Function->m_RegisterNames;
    if (names.empty()) {
        BindRegisters(pool);
        return;
    }
    for (std::size_t reg = 1; reg < names.size() && reg < pool.m_Registers.size(); ++reg) {
        if (!names[reg].empty())
            BindRegister(m_Context.m_Factory, pool, static_cast<std::uint8_t>(reg), m_Context.DecodeText(names[reg]));
    }
}

// An old-style body may start by copying its arguments (or a built-in value) into
// registers: push the name, GetVariable, StoreRegister, Pop. The registers then
// read and write as those names.
void FunctionParser::BindRegisters(RegisterPool& pool)
{
    if (m_Context.m_Tuning.decoding.argToRegBinding != 2)
        return;
    std::set<std::string> args;
    for (const std::string& arg : m_Function->m_Args)
        args.insert(m_Context.DecodeText(arg));
    std::size_t i = 0;
    for (; i + 3 < m_Source.Size(); i += 4) {
        std::string name;
        if (!GetStringFromPush1(m_Source.At(i), m_Context.m_ConstantPool, name) ||
            !m_Source.At(i + 1)->Is(ActionGetVariable::instanceOfRegistrator) ||
            !m_Source.At(i + 2)->Is(ActionStoreRegister::instanceOfRegistrator) ||
            !m_Source.At(i + 3)->Is(ActionPop::instanceOfRegistrator))
            break;
        name = m_Context.DecodeText(name);
        if (args.count(name) == 0 && !IsFunctionBuiltInArg(name))
            break;
        BindRegister(m_Context.m_Factory, pool, static_cast<const ActionStoreRegister*>(m_Source.At(i + 2))->m_Register,
                     name);
    }
    m_Source.RemoveFirst(i);
}

// A return without a value under a condition, followed by more statements, becomes
// an if on the opposite condition around those statements; returns made from jumps
// to the end of the body say nothing where the body ends anyway.
void FunctionParser::NormalizeReturns(Block* body) const
{
    ActionFactory& factory = m_Context.m_Factory;
    if (m_Context.m_Tuning.decoding.normalizeIfInFunctions) {
        std::vector<Action*> statements = body->CopyChildren();
        TurnGuards(factory, statements, [](Action* statement) {
            return IsReturnWithoutValue(CheckIfStatement(statement, CHECK_RETURN));
        });
        ReplaceStatements(body, statements);
    }
    TrimTail(factory, body);
}

const Action* GetReg0(const Action* node)
{
    if (node == nullptr || node->Is(FunctionDefinition::instanceOfRegistrator))
        return nullptr;
    if (node->Is(Register0::instanceOfRegistrator))
        return node;
    for (const Action* child : node->Children()) {
        if (const Action* found = GetReg0(child))
            return found;
    }
    return nullptr;
}

} // namespace AS
