#include "as/entry/ASPipeline.h"

#include "as/statements/ASBlock.h"
#include "as/engine/ASContext.h"
#include "as/statements/ASFunction.h"
#include "as/statements/ASJump.h"
#include "as/engine/ASParser.h"
#include "as/names/ASRegister.h"
#include "as/support/ASStringStream.h"
#include "as/statements/ASTry.h"
#include "as/statements/ASWith.h"
#include "LowCore/actions/Actions.h"
#include "LowCoreBase/base/StopException.h"

#include <optional>
#include <string>

namespace AS {

const char* const kErrorComment = "//An error has occured while decompiling this Action Script.";

namespace {

// Where a branch or block of the record at `index` ends, as an offset from `index`.
// A target the record could not place is taken as the end of the list.
std::int64_t RelativeTarget(const Context& context, std::int64_t target, bool valid, std::size_t index,
                            std::size_t size)
{
    if (!valid) {
        context.Warn("A branch target lies outside its script; the end of the script is used instead.");
        target = static_cast<std::int64_t>(size);
    }
    return target - static_cast<std::int64_t>(index);
}

// Where a block of the record at `index` (with, try) ends, as an offset from `index`.
// A block whose byte length ends inside an action ends at the next action; one that
// reaches past the script ends with it.
std::int64_t BlockEnd(const Context& context, std::int64_t target, bool valid, std::size_t index, std::size_t size)
{
    if (!valid && target > static_cast<std::int64_t>(index)) {
        context.Warn("A block ends inside an action; it is taken to end at the next action.");
        return target - static_cast<std::int64_t>(index);
    }
    return RelativeTarget(context, target, valid, index, size);
}

SourceList BuildSourceList(Context& context, const CActionsItem* actions)
{
    SourceList list(context);
    const std::size_t n = actions != nullptr ? static_cast<std::size_t>(actions->GetSize()) : 0;
    list.Reserve(n);
    context.m_Factory.ReserveFor(n);
    for (std::size_t i = 0; i < n; ++i)
        list.Append(context.m_Factory.Fabricate(actions->GetAction(static_cast<int>(i))));
    for (std::size_t i = 0; i < n; ++i) {
        Action* node = list.GetUnlabeled(i);
        if (node->Is(Jump::instanceOfRegistrator)) {
            auto* jump = static_cast<Jump*>(node);
            jump->m_Offset = RelativeTarget(context, jump->m_Offset, jump->m_TargetValid, i, n);
            list.AddLabel(i, jump->m_Offset);
        } else if (node->Is(DefineFunction::instanceOfRegistrator)) {
            auto* function = static_cast<DefineFunction*>(node);
            function->m_BodyEnd = RelativeTarget(context, function->m_BodyEnd, function->m_BodyEndValid, i, n);
        } else if (node->Is(ActionWith::instanceOfRegistrator)) {
            auto* with = static_cast<ActionWith*>(node);
            with->m_BlockEnd = BlockEnd(context, with->m_BlockEnd, with->m_BlockEndValid, i, n);
        } else if (node->Is(ActionTry::instanceOfRegistrator)) {
            auto* block = static_cast<ActionTry*>(node);
            for (ActionTry::End& end : block->m_Ends)
                end.offset = BlockEnd(context, end.offset, end.valid, i, n);
        }
    }
    return list;
}

struct OutputMark {
    explicit OutputMark(const StringStream& out)
        : size(out.Size()), level(out.GetLevel()), statementBegun(out.IsStatementBegun())
    {
    }
    std::size_t size;
    unsigned long level;
    bool statementBegun;
};

// `reason` names the cap that refused the script, empty for other failures.
void WriteFailure(const Context& context, StringStream& out, const OutputMark& mark, const std::string& reason = {})
{
    out.Truncate(mark.size);
    out.SetLevel(mark.level);
    out.SetStatementBegun(mark.statementBegun);
    if (out.Size() > 0 && out.str().back() != '\n')
        out.NewLine();
    out.Indent();
    out << kErrorComment;
    out.NewLine();
    if (!reason.empty())
        context.Warn(reason.c_str());
    context.Warn("ActionScript was not decoded.");
}

} // namespace

SourceList MakeActions(Context& context, const CActionsItem* actions)
{
    try {
        return BuildSourceList(context, actions);
    } catch (const Exception&) {
        return SourceList(context);
    }
}

bool Parse(SourceList& list, StringStream& out)
{
    const OutputMark mark(out);
    std::string reason;
    try {
        Parser parser(list.GetContext(), Parser::OWN_STACK, Parser::OWN_REGISTER_POOL);
        parser.m_KeepsLeftovers = true;
        Block* block = parser.Parse(&list);
        RestoreUnfoldedStores(block, parser.GetRegisters());
        block->m_Braces = Block::BRACES_NONE;
        block->Write(out);
        return true;
    } catch (const stop_exception&) {
        throw;
    } catch (const LimitException& limit) {
        reason = limit.what();
    } catch (const std::exception&) {
    }
    WriteFailure(list.GetContext(), out, mark, reason);
    return false;
}

bool MakeActionsAndParse(const CActionsItem* actions, StringStream& out, const Tuning& tuning, CInterface* interface,
                         int swfVersion)
{
    Context context(tuning, interface, swfVersion);
    std::optional<SourceList> list;
    try {
        list.emplace(BuildSourceList(context, actions));
    } catch (const stop_exception&) {
        throw;
    } catch (const LimitException& limit) {
        WriteFailure(context, out, OutputMark(out), limit.what());
        return false;
    } catch (const std::exception&) {
        WriteFailure(context, out, OutputMark(out));
        return false;
    }
    return Parse(*list, out);
}

const std::string& GetConstantPoolItem(const std::vector<std::string>& pool, std::size_t index)
{
    static const std::string none;
    return index < pool.size() ? pool[index] : none;
}

} // namespace AS
