/*
 * Turns function definition actions into FunctionDefinition nodes and writes return statements.
 * InitWith copies the name, the argument names and the body end from the record; DefineFunction2
 * also builds a table of register names. OnParse takes the actions after the definition up to the
 * body end as a SourceList, hands them to FunctionParser and sets m_Next past the body, so the
 * outer parser goes on after it. A named definition becomes a statement, and an unnamed one is
 * pushed as an expression.
 */
#include "ASFunction.h"

#include "ASContext.h"
#include "ASParser.h"
#include "ASRecord.h"
#include "ASSourceList.h"
#include "ASStringStream.h"
#include "actions/OperandActions.h"

#include <algorithm>

namespace AS {

void DefineFunction::OnParse(Parser& parser)
{
    const std::size_t size = parser.m_Source->Size();
    // m_BodyEnd counts actions after the definition; a value of zero or less throws.
    if (m_BodyEnd <= 0)
        throw Exception("Incorrect function definition was found.");
    // The end is clamped to the list: at index 10 with a body end of 5, the end is 15, or 12 if
    // the list has only 12 actions.
    const std::size_t end = std::min(size, parser.m_Index + static_cast<std::size_t>(m_BodyEnd));
    const SourceList body(*parser.m_Source, parser.m_Index + 1, end);
    FunctionDefinition* definition = FunctionParser::Parse(this, body);
    if (m_Name.empty())
        parser.GetStack().push(definition);
    else
        parser.AddStatement(definition);
    parser.m_Next = end;
}

void ActionDefineFunction::InitWith(const CAction* record)
{
    const auto* function = RecordAs<CDefineFunctionAction>(record, ID_CDefineFunctionAction);
    m_Name = function->m_Name ? function->m_Name->GetStr() : std::string();
    m_Args.clear();
    if (function->m_Params) {
        for (int i = 0; i < function->m_Params->GetSize(); ++i)
            m_Args.push_back(static_cast<const CStringMainItem*>(function->m_Params->GetItem(i))->GetStr());
    }
    m_BodyEnd = function->m_BodyEndIndex;
    m_BodyEndValid = function->m_BodyEndValid;
}

void ActionDefineFunction2::InitWith(const CAction* record)
{
    const auto* function = RecordAs<CDefineFunction2Action>(record, ID_CDefineFunction2Action);
    m_Name = function->m_Name ? function->m_Name->GetStr() : std::string();
    const int count = function->m_Params ? function->m_Params->GetSize() : 0;
    m_Args.assign(static_cast<std::size_t>(count), std::string());

    // Register names are indexed by register number, with slot 0 left empty; each set preload flag
    // takes the next register in the fixed order this, arguments, super, _root, _parent, _global.
    // For example, with only this and _root set, register 1 is this and register 2 is _root.
    std::vector<std::string> names(1);
    const std::pair<bool, const char*> preloads[] = {
        {function->m_PreloadThisFlag, "this"},   {function->m_PreloadArgumentsFlag, "arguments"},
        {function->m_PreloadSuperFlag, "super"}, {function->m_PreloadRootFlag, "_root"},
        {function->m_PreloadParentFlag, "_parent"}, {function->m_PreloadGlobalFlag, "_global"}};
    for (const auto& [flag, name] : preloads) {
        if (flag)
            names.emplace_back(name);
    }
    // Resized to the record's register count plus one, which pads with empty names or drops extra
    // preload names.
    names.resize(static_cast<std::size_t>(function->m_RegisterCount) + 1);
    for (int i = 0; i < count; ++i) {
        const auto* param = static_cast<const CRegisterParam*>(function->m_Params->GetItem(i));
        const std::string name = param->m_TrmString ? param->m_TrmString->GetStr() : std::string();
        // A parameter in register 0 or in one past the table keeps its name only in m_Args.
        if (param->m_Register != 0 && param->m_Register < names.size())
            names[param->m_Register] = name;
        m_Args[static_cast<std::size_t>(i)] = name;
    }
    m_RegisterNames = std::move(names);
    m_BodyEnd = function->m_BodyEndIndex;
    m_BodyEndValid = function->m_BodyEndValid;
}

void Return::OnParse(Parser& parser)
{
    // The value is taken only when the stack holds one; otherwise the statement writes a bare
    // "return".
    if (!parser.GetStack().empty())
        SetChild(0, parser.GetStack().pop());
    parser.AddStatement(this);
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
    // Parsing is handed to a new Return node made by the factory.
    parser.Factory().Make<Return>()->Parse(parser);
}

FunctionDefinition* FunctionParser::Parse(const DefineFunction*, const SourceList& body)
{
    NotSupportedYet(body.GetContext(), "Function definitions are not supported yet.");
}

} // namespace AS
