#include "flaer/migrators/Component.h"

#include "LowCore/actions/Actions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/core/ClassCast.h"
#include "LowCoreBase/base/Interface.h"
#include "LowCoreBase/base/StopException.h"
#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/entry/ASPipeline.h"
#include "as/expressions/ASConstant.h"
#include "as/names/ASEval.h"
#include "as/names/ASMembers.h"
#include "as/names/ASVariables.h"
#include "as/statements/ASBlock.h"
#include "as/support/ASText.h"
#include "fla/component/SwfNode.h"
#include "fla/timeline/SwfParameter.h"

#include <algorithm>
#include <optional>

namespace Tavro::Component {

namespace {

// The decompiler's node as the class `T`, or null, by the node's registered lineage.
template <class T>
const T* down_cast(const AS::Action* node)
{
    // Is checks the registered lineage, so a subclass of T also matches; a null node gives null.
    return node != nullptr && node->Is(T::instanceOfRegistrator) ? static_cast<const T*>(node) : nullptr;
}

// The values of a push action, when it is one and pushes exactly `count` values.
const CPushArrayItems* PushedValues(const CAction* action, int count)
{
    const auto* push = dyn_cast<CPushAction>(action);
    // A push with no data or a different value count is rejected; for example a push of two values
    // asked for with count 1 gives null.
    if (push == nullptr || !push->m_Data || push->m_Data->GetSize() != count)
        return nullptr;
    return push->m_Data.get();
}

// nullopt when the item is not a pushed string, which then compares unequal to any std::string in
// Detect.
std::optional<std::string> PushedString(const CPushArrayItems& values, int index)
{
    if (const auto* text = dyn_cast<CPOString>(values.GetItem(index)))
        return text->GetStr();
    return std::nullopt;
}

// Only a CPOU32 item equal to `expected` matches; any other kind of number fails.
bool PushedInteger(const CPushArrayItems& values, int index, std::int32_t expected)
{
    const auto* number = dyn_cast<CPOU32>(values.GetItem(index));
    return number != nullptr && number->m_Value == expected;
}

// Masks tested against PackedFlags in HoldsOnlyParameters.
constexpr std::uint32_t kInitializeEvent = 1u << 9;
constexpr std::uint32_t kConstructEvent = 1u << 18;

// The handler whose actions hold the parameters: the last construct record, else the
// last initialize record.
const CActionsItem* ParameterHandler(const CClipActionsItem* clipActions)
{
    if (clipActions == nullptr || !clipActions->m_ClipActionsRecords)
        return nullptr;
    const CActionsItem* construct = nullptr;
    const CActionsItem* initialize = nullptr;
    const CClipActionsRecordsItem& records = *clipActions->m_ClipActionsRecords;
    // Every record is visited, so the last record of each kind wins, and a record with both flags
    // counts as both.
    for (int i = 0; i < records.GetSize(); ++i) {
        const auto* record = static_cast<const CClipActionsRecordItem*>(records.GetItem(i));
        if (!record->m_EventFlags)
            continue;
        if (record->m_EventFlags->m_ClipEventConstruct)
            construct = record->m_Actions.get();
        if (record->m_EventFlags->m_ClipEventInitialize)
            initialize = record->m_Actions.get();
    }
    // With records [initialize A, construct B] or [construct B, initialize A] the result is B.
    return construct != nullptr ? construct : initialize;
}

// A constant with a value of its own (not a register or an unresolved pool index).
const AS::Constant* Literal(const AS::Action* node)
{
    const auto* constant = down_cast<AS::Constant>(node);
    if (constant == nullptr)
        return nullptr;
    // Register and pool constants have no value yet at this point, so an assignment using one is
    // not a parameter.
    switch (constant->Kind()) {
    case AS::KIND_REGISTER:
    case AS::KIND_POOL8:
    case AS::KIND_POOL16: return nullptr;
    default: return constant;
    }
}

// A value as the parameter's text: numbers in the shortest form that reads back
// exactly, as the script shows them; everything else as its text.
std::string ValueText(const AS::Constant* value)
{
    switch (value->Kind()) {
    case AS::KIND_FLOAT: return AS::FormatFloat(value->Value().m_Float);
    case AS::KIND_DOUBLE: return AS::FormatDouble(value->Value().m_Double);
    default: return value->ToString();
    }
}

Fla::CSwfParameter& ParameterNamed(std::vector<Fla::CSwfParameter>& params, const std::string& name,
                                   Fla::CSwfParameter::Type type, Fla::CIdentifierGenerator& identifiers)
{
    // An existing parameter is reused by name and keeps its type, even when the new value is of
    // another kind.
    if (Fla::CSwfParameter* found = Fla::FindParameterByName(params, name))
        return *found;
    Fla::CSwfParameter& added = params.emplace_back(identifiers);
    added.m_Name = name;
    added.m_Type = type;
    // A new array parameter starts empty so that OnVector fills it index by index.
    if (type == Fla::CSwfParameter::Array)
        added.m_Values.clear();
    return added;
}

// What the compiler makes of one parameter of a placement: name = value, or
// name[index] = value, each part a constant.
struct ParameterAssignment {
    const AS::Constant* name;
    const AS::Constant* index; // null for name = value
    const AS::Constant* value;
};

std::optional<ParameterAssignment> MatchAssignment(const AS::Action* statement)
{
    const auto* assignment = down_cast<AS::Assigment>(statement);
    if (assignment == nullptr || assignment->ChildCount() < 2)
        return std::nullopt;
    const auto* value = Literal(assignment->GetChild(1));
    // The target's first child is either a literal name (a scalar) or a member access on an eval
    // (an element).
    const auto* target = down_cast<AS::VariableReference>(assignment->GetChild(0));
    if (value == nullptr || target == nullptr || target->ChildCount() < 1)
        return std::nullopt;
    const AS::Action* first = target->GetChild(0);
    if (const auto* name = Literal(first))
        return ParameterAssignment{name, nullptr, value};
    // For name[index] the member access must hold an Eval of a literal name first and a literal
    // index second.
    const auto* member = down_cast<AS::MemberAccess>(first);
    if (member == nullptr || member->ChildCount() < 2)
        return std::nullopt;
    const auto* index = Literal(member->GetChild(1));
    const auto* object = down_cast<AS::Eval>(member->GetChild(0));
    if (index == nullptr || object == nullptr || object->ChildCount() < 1)
        return std::nullopt;
    if (const auto* name = Literal(object->GetChild(0)))
        return ParameterAssignment{name, index, value};
    return std::nullopt;
}

// Decompiles a handler as the decompiler would, quietly and with its default options,
// and hands its statements to `use`; false when there is no handler or it does not
// decompile.
template <class Use>
bool WithHandlerBlock(const CActionsItem* handler, int swfVersion, Use&& use)
{
    if (handler == nullptr)
        return false;
    CNullInterface silence;
    AS::Context context(AS::Tuning(), &silence, swfVersion);
    const AS::Block* block = nullptr;
    try {
        AS::SourceList list = AS::MakeActions(context, handler);
        AS::Parser parser(context, AS::Parser::OWN_STACK, AS::Parser::OWN_REGISTER_POOL);
        block = parser.Parse(&list);
    } catch (const stop_exception&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
    return block != nullptr && use(*block);
}

void AddNames(const Fla::CSwfNode& node, std::set<std::string>& names, int depth)
{
    // The node's name is added even at the depth cap; only its children are skipped beyond depth
    // 64.
    names.insert(node.m_Name);
    // The catalog reader nests no deeper than this either.
    if (depth >= 64)
        return;
    // Children, includes and export-after nodes are all walked, so a name in any of them is
    // ignored.
    for (const Fla::CSwfNodeSet* set : {&node.m_Children, &node.m_Includes, &node.m_ExportAfter})
        for (const Fla::CSwfNode& child : *set)
            AddNames(child, names, depth + 1);
}

} // namespace

std::string Detect(const std::string& exportName, const CActionsItem* initActions)
{
    // The expected actions are: push class, get variable, push three arguments, get variable, push
    // method name, call method, pop.
    if (initActions == nullptr || initActions->GetSize() != 7)
        return {};
    const auto action = [initActions](int i) { return initActions->GetAction(i); };
    const CPushArrayItems* cls = PushedValues(action(0), 1);
    const CPushArrayItems* args = PushedValues(action(2), 3);
    const CPushArrayItems* method = PushedValues(action(4), 1);
    if (cls == nullptr || args == nullptr || method == nullptr || !dyn_cast<CGetVariableAction>(action(1)) ||
        !dyn_cast<CGetVariableAction>(action(3)) || !dyn_cast<CCallMethodAction>(action(5)) ||
        !dyn_cast<CPopAction>(action(6)))
        return {};
    const std::optional<std::string> className = PushedString(*cls, 0);
    // The arguments must be the export name, the integer 2 (the argument count) and "Object"; a
    // non-string item gives nullopt, which never equals the expected strings.
    if (!className || PushedString(*args, 0) != exportName || !PushedInteger(*args, 1, 2) ||
        PushedString(*args, 2) != "Object" || PushedString(*method, 0) != "registerClass")
        return {};
    return *className;
}

bool HasParameterHandler(const CClipActionsItem* clipActions)
{
    return ParameterHandler(clipActions) != nullptr;
}

bool HoldsOnlyParameters(const CClipActionsItem* clipActions, int swfVersion)
{
    // HasParameterHandler also proves m_ClipActionsRecords is present, which the dereference below
    // needs.
    if (!HasParameterHandler(clipActions))
        return false;
    constexpr std::uint32_t kParameterEvents = kConstructEvent | kInitializeEvent;
    const CClipActionsRecordsItem& records = *clipActions->m_ClipActionsRecords;
    for (int i = 0; i < records.GetSize(); ++i) {
        const auto* record = static_cast<const CClipActionsRecordItem*>(records.GetItem(i));
        // A record with no flags, or with any event beside construct and initialize, holds a
        // script that parameters cannot carry.
        if (!record->m_EventFlags || (record->m_EventFlags->PackedFlags() & ~kParameterEvents) != 0)
            return false;
        const bool plain = WithHandlerBlock(record->m_Actions.get(), swfVersion, [](const AS::Block& block) {
            return std::all_of(block.Children().begin(), block.Children().end(),
                               [](const AS::Action* statement) { return MatchAssignment(statement).has_value(); });
        });
        if (!plain)
            return false;
    }
    return true;
}

bool DecodeParams(std::vector<Fla::CSwfParameter>& params, const CClipActionsItem* clipActions, int swfVersion,
                  Fla::CIdentifierGenerator& identifiers)
{
    return WithHandlerBlock(ParameterHandler(clipActions), swfVersion, [&](const AS::Block& block) {
        for (Fla::CSwfParameter& param : params)
            if (param.m_Type == Fla::CSwfParameter::Array)
                param.m_Values.clear();
        ParamDecoder decoder(params, identifiers);
        // Statements that are not parameter assignments are skipped by the decoder.
        for (const AS::Action* statement : block.Children())
            decoder(statement);
        return true;
    });
}

std::set<std::string> GetItemsToIgnore(const Fla::CSwfNode& node)
{
    std::set<std::string> names;
    AddNames(node, names, 0);
    return names;
}

void ParamDecoder::operator()(const AS::Action* statement)
{
    const std::optional<ParameterAssignment> assignment = MatchAssignment(statement);
    if (!assignment)
        return;
    if (assignment->index != nullptr)
        OnVector(assignment->name, assignment->index, assignment->value);
    else
        OnScalar(assignment->name, assignment->value);
}

void ParamDecoder::OnScalar(const AS::Constant* name, const AS::Constant* value)
{
    // Numbers become Number, booleans Boolean, and any other literal String.
    Fla::CSwfParameter::Type type = Fla::CSwfParameter::String;
    if (value->IsNumber())
        type = Fla::CSwfParameter::Number;
    else if (value->Kind() == AS::KIND_BOOLEAN)
        type = Fla::CSwfParameter::Boolean;
    Fla::SetStringValue(ParameterNamed(m_Params, name->ToString(), type, m_Identifiers), ValueText(value));
}

void ParamDecoder::OnVector(const AS::Constant* name, const AS::Constant* index, const AS::Constant* value)
{
    // An index of 10 grows the array to 11 values, with empty strings in the gaps; a negative
    // index or one above 4095 is dropped.
    const int at = index->ToInt();
    if (at < 0 || static_cast<std::size_t>(at) > kMaxParameterIndex)
        return;
    Fla::CSwfParameter& param = ParameterNamed(m_Params, name->ToString(), Fla::CSwfParameter::Array, m_Identifiers);
    if (param.m_Values.size() <= static_cast<std::size_t>(at))
        param.m_Values.resize(static_cast<std::size_t>(at) + 1);
    param.m_Values[static_cast<std::size_t>(at)] = ValueText(value);
}

} // namespace Tavro::Component
