#include "as/entry/ASPipeline.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/Actions.h"
#include "LowCoreBase/base/StopException.h"
#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/entry/ASPoolFlow.h"
#include "as/entry/ASReadings.h"
#include "as/names/ASRegister.h"
#include "as/statements/ASBlock.h"
#include "as/statements/ASFunction.h"
#include "as/statements/ASJump.h"
#include "as/statements/ASTry.h"
#include "as/statements/ASWaitForFrame.h"
#include "as/statements/ASWith.h"
#include "as/support/ASLimits.h"
#include "as/support/ASStringStream.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace AS {

const char* const kErrorComment = "//An error has occured while decompiling this Action Script.";
const char* const kNotDecodedWarning = "ActionScript was not decoded.";
const char* const kRefusalOpening = "The script ";

void NotDecodedLines::Heard(const char* warning)
{
    const std::string_view line(warning);
    // The bound's reason comes right before the line that the script was not decoded.
    if (line == kNotDecodedWarning) {
        if (!m_Refused.empty())
            m_Lines.push_back(std::move(m_Refused));
        m_Lines.emplace_back(line);
    }
    m_Refused = line.starts_with(kRefusalOpening) ? std::string(line) : std::string();
}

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

// Turns the targets of the branches and blocks of the nodes (indexes of the list the
// nodes came from) into offsets from each node, and labels the branch targets.
void PlaceTargets(Context& context, SourceList& list)
{
    const std::size_t n = list.Size();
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
}

// The nodes of the script as the player runs it where a branch lands inside a record
// or past its End (see Readings), each node made in the order the readings read its
// record; false when the list runs as read.
bool BuildFromReadings(Context& context, const CActionsItem& actions, const std::uint8_t* held, std::size_t heldSize,
                       SourceList& list)
{
    Readings readings(context.m_SwfVersion);
    if (readings.Read(actions, held, heldSize) != Readings::Outcome::Read)
        return false;
    ActionFactory& factory = context.m_Factory;
    const std::vector<Readings::Step>& steps = readings.Steps();
    std::vector<Action*> nodes(steps.size());
    for (std::size_t id = 0; id < steps.size(); ++id) {
        if (readings.ExhaustedAt() == id)
            context.Warn("Branches land inside actions more often than the script has bytes to read again: "
                         "the others are taken to the end of the script.");
        nodes[id] = steps[id].record != nullptr ? factory.Fabricate(steps[id].record) : factory.Make<ActionJump>();
    }
    list.Reserve(readings.Order().size());
    for (const std::size_t id : readings.Order()) {
        const Readings::Step& step = steps[id];
        Action* node = nodes[id];
        list.Append(node);
        if (step.record == nullptr || node->Is(Jump::instanceOfRegistrator)) {
            auto* jump = static_cast<Jump*>(node);
            jump->m_TargetValid = step.placed[0];
            jump->m_Offset = step.ends[0];
        } else if (node->Is(DefineFunction::instanceOfRegistrator)) {
            auto* function = static_cast<DefineFunction*>(node);
            function->m_BodyEndValid = step.placed[0];
            function->m_BodyEnd = step.ends[0];
        } else if (node->Is(ActionWith::instanceOfRegistrator)) {
            auto* with = static_cast<ActionWith*>(node);
            with->m_BlockEndValid = step.placed[0];
            with->m_BlockEnd = step.ends[0];
        } else if (node->Is(ActionTry::instanceOfRegistrator)) {
            auto* block = static_cast<ActionTry*>(node);
            for (std::size_t part = 0; part < 3; ++part)
                block->m_Ends[part] = {step.ends[part], step.placed[part]};
        }
    }
    return true;
}

// A loop some compilers lay out with its test last, entered by a jump to the test:
// jump MID; TOP: body; MID: entry; if (condition) goto TOP. Its nodes are laid out
// again as the loop runs, the entry first: TOP': entry; if (condition) goto BODY;
// goto EXIT; BODY: body; goto TOP'; EXIT. Every way between the nodes stays as it
// was, so the loop reads as one that runs as the bytecode does. Targets are the
// absolute indexes the nodes were made with.
class LoopRotations {
public:
    explicit LoopRotations(Context& context) : m_Context(context) {}
    void Apply(SourceList& list);

private:
    struct Loop {
        std::size_t jump, mid, back;
        // A block of the body ends where the body does: the body runs on into the
        // entry, whatever the block's last node is.
        bool blockEndsBody;
    };
    struct Link {
        Jump* node;
        std::size_t target;
    };

    static std::vector<std::int64_t*> BlockEnds(Action* node);
    // Where the blocks of the node at `index` end at the latest; a block whose end
    // is not sure ends with the list.
    static std::size_t LatestBlockEnd(Action* node, std::size_t index, std::size_t size);
    void FindLoops(const std::vector<Action*>& nodes);
    void LayOut(const std::vector<Action*>& nodes);

    Context& m_Context;
    std::vector<Loop> m_Loops;
    // For each index, the loop whose entering jump stands there, or none.
    std::vector<std::size_t> m_LoopAt;
    std::vector<Action*> m_Order;
    std::vector<std::size_t> m_NewIndex;
    std::vector<Link> m_Links;
    // For each loop, where its body ends in the new order.
    std::vector<std::size_t> m_BodyEnd;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
};

// Where the blocks of a node end; one whose bytes end inside a record ends at the
// next record all the same.
std::vector<std::int64_t*> LoopRotations::BlockEnds(Action* node)
{
    std::vector<std::int64_t*> ends;
    if (node->Is(DefineFunction::instanceOfRegistrator)) {
        ends.push_back(&static_cast<DefineFunction*>(node)->m_BodyEnd);
    } else if (node->Is(ActionWith::instanceOfRegistrator)) {
        ends.push_back(&static_cast<ActionWith*>(node)->m_BlockEnd);
    } else if (node->Is(ActionTry::instanceOfRegistrator)) {
        for (ActionTry::End& end : static_cast<ActionTry*>(node)->m_Ends)
            ends.push_back(&end.offset);
    }
    return ends;
}

std::size_t LoopRotations::LatestBlockEnd(Action* node, std::size_t index, std::size_t size)
{
    std::size_t latest = index;
    bool sure = true;
    if (node->Is(DefineFunction::instanceOfRegistrator)) {
        sure = static_cast<DefineFunction*>(node)->m_BodyEndValid;
    } else if (node->Is(ActionWith::instanceOfRegistrator)) {
        sure = static_cast<ActionWith*>(node)->m_BlockEndValid;
    } else if (node->Is(ActionTry::instanceOfRegistrator)) {
        for (const ActionTry::End& end : static_cast<ActionTry*>(node)->m_Ends)
            sure = sure && end.valid;
    }
    for (const std::int64_t* end : BlockEnds(node)) {
        if (!sure || *end <= static_cast<std::int64_t>(index) || *end > static_cast<std::int64_t>(size))
            return size;
        latest = std::max(latest, static_cast<std::size_t>(*end));
    }
    return latest;
}

void LoopRotations::FindLoops(const std::vector<Action*>& nodes)
{
    const std::size_t n = nodes.size();
    // The last branch back to each index, and where blocks lie: a block must stay
    // whole, so one inside a loop lies in its body or in its entry, and none ends
    // inside a loop from outside.
    std::vector<std::size_t> lastBack(n, kNone);
    std::vector<std::size_t> latestEnd(n, 0);
    std::vector<std::size_t> earliestStartEndingAt(n + 1, kNone);
    for (std::size_t i = 0; i < n; ++i) {
        Action* node = nodes[i];
        if (node->Is(WaitForFrame::instanceOfRegistrator))
            return;
        if (node->Is(Jump::instanceOfRegistrator)) {
            const auto* branch = static_cast<const Jump*>(node);
            if (branch->m_TargetValid && branch->m_Offset >= 0 && static_cast<std::size_t>(branch->m_Offset) < i)
                lastBack[static_cast<std::size_t>(branch->m_Offset)] = i;
            continue;
        }
        const std::vector<std::int64_t*> ends = BlockEnds(node);
        if (ends.empty())
            continue;
        latestEnd[i] = LatestBlockEnd(node, i, n);
        for (const std::int64_t* end : ends) {
            if (*end > static_cast<std::int64_t>(i) && *end <= static_cast<std::int64_t>(n))
                earliestStartEndingAt[static_cast<std::size_t>(*end)] =
                    std::min(earliestStartEndingAt[static_cast<std::size_t>(*end)], i);
        }
    }
    std::vector<Loop> open;
    // The checks scan each loop's nodes; the scans together stay within a few times
    // the script, whatever crafted nesting asks.
    std::size_t work = 16 * n + 4096;
    for (std::size_t j = 0; j + 1 < n; ++j) {
        if (!nodes[j]->Is(ActionJump::instanceOfRegistrator))
            continue;
        const auto* jump = static_cast<const Jump*>(nodes[j]);
        const std::size_t top = j + 1;
        const std::size_t back = lastBack[top];
        if (!jump->m_TargetValid || jump->m_Offset <= static_cast<std::int64_t>(top) || back == kNone ||
            static_cast<std::int64_t>(back) < jump->m_Offset)
            continue;
        Loop loop{j, static_cast<std::size_t>(jump->m_Offset), back, false};
        while (!open.empty() && open.back().back < j)
            open.pop_back();
        // Within a loop taken already, a loop lies inside its body or its entry.
        if (!open.empty()) {
            const Loop& outer = open.back();
            const bool inBody = j > outer.jump && loop.back < outer.mid;
            const bool inEntry = j >= outer.mid && loop.back < outer.back;
            if ((!inBody && !inEntry) || open.size() >= Limits::kMaxNesting)
                continue;
        }
        if (back - j > work)
            continue;
        work -= back - j;
        bool cut = false;
        for (std::size_t e = top; e <= back && !cut; ++e) {
            const std::size_t part = e < loop.mid ? loop.mid : back;
            cut = (e > top && earliestStartEndingAt[e] < j) || (e < back && latestEnd[e] > part);
            loop.blockEndsBody = loop.blockEndsBody || (e < loop.mid && latestEnd[e] == loop.mid);
        }
        if (cut)
            continue;
        m_LoopAt[j] = m_Loops.size();
        m_Loops.push_back(loop);
        open.push_back(loop);
    }
}

void LoopRotations::LayOut(const std::vector<Action*>& nodes)
{
    const std::size_t n = nodes.size();
    ActionFactory& factory = m_Context.m_Factory;
    m_NewIndex.assign(n, kNone);
    m_Order.reserve(n + 2 * m_Loops.size());
    // A range of nodes; with `link`, that jump, to `first` (or to where `exit` sets
    // it); with `exit`, the jump that goes to where the loop's layout ends; with
    // `bodyOf`, the mark of where that loop's body ends.
    struct Task {
        std::size_t first, last;
        Jump* link;
        Jump* exit;
        std::size_t bodyOf = kNone;
    };
    m_BodyEnd.assign(m_Loops.size(), kNone);
    std::vector<Task> tasks = {{0, n, nullptr, nullptr}};
    while (!tasks.empty()) {
        Task task = tasks.back();
        tasks.pop_back();
        if (task.bodyOf != kNone) {
            m_BodyEnd[task.bodyOf] = m_Order.size();
            continue;
        }
        if (task.exit != nullptr) {
            // Whatever follows the layout is where the test's other way went.
            task.exit->m_Offset = static_cast<std::int64_t>(m_Order.size());
            continue;
        }
        if (task.link != nullptr) {
            if (task.first != kNone)
                m_Links.push_back({task.link, task.first});
            m_Order.push_back(task.link);
            continue;
        }
        for (std::size_t i = task.first; i < task.last; ++i) {
            if (m_LoopAt[i] == kNone) {
                m_NewIndex[i] = m_Order.size();
                m_Order.push_back(nodes[i]);
                continue;
            }
            // In reverse, as the tasks run last first: entry, test, the way out,
            // body, the way back, then the rest of the range.
            const std::size_t at = m_LoopAt[i];
            const Loop& loop = m_Loops[at];
            tasks.push_back({loop.back + 1, task.last, nullptr, nullptr});
            // The test's other way goes to what follows the loop's layout: the node
            // after the test, or, where the test ended a body or an entry, what ran on
            // from there.
            Jump* exit = nodes[loop.back]->Is(ActionIf::instanceOfRegistrator) ? factory.Make<ActionJump>() : nullptr;
            if (exit != nullptr)
                tasks.push_back({0, 0, nullptr, exit});
            // A body that never runs on into the entry has no way back of its own.
            const Action* last = nodes[loop.mid - 1];
            if (loop.blockEndsBody ||
                (!last->Is(ActionJump::instanceOfRegistrator) && !last->Is(ActionReturn::instanceOfRegistrator) &&
                 !last->Is(ActionThrow::instanceOfRegistrator)))
                tasks.push_back({loop.mid, kNone, factory.Make<ActionJump>(), nullptr});
            tasks.push_back({0, 0, nullptr, nullptr, at});
            tasks.push_back({i + 1, loop.mid, nullptr, nullptr});
            if (exit != nullptr)
                tasks.push_back({kNone, kNone, exit, nullptr});
            tasks.push_back({loop.back, loop.back + 1, nullptr, nullptr});
            tasks.push_back({loop.mid, loop.back, nullptr, nullptr});
            break;
        }
    }
}

void LoopRotations::Apply(SourceList& list)
{
    const std::vector<Action*>& nodes = list.m_Items;
    const std::size_t n = nodes.size();
    // Such a loop ends in a branch back; a script without one, which a long script
    // mostly is, is spared the tables below.
    bool back = false;
    for (std::size_t i = 0; i < n && !back; ++i) {
        if (!nodes[i]->Is(Jump::instanceOfRegistrator))
            continue;
        const auto* branch = static_cast<const Jump*>(nodes[i]);
        back = branch->m_TargetValid && branch->m_Offset >= 0 && static_cast<std::size_t>(branch->m_Offset) < i;
    }
    if (!back)
        return;
    m_LoopAt.assign(n, kNone);
    FindLoops(nodes);
    if (m_Loops.empty())
        return;
    LayOut(nodes);
    const auto newIndex = [&](std::int64_t old) {
        if (old < 0 || old >= static_cast<std::int64_t>(n))
            return static_cast<std::int64_t>(m_Order.size());
        return static_cast<std::int64_t>(m_NewIndex[static_cast<std::size_t>(old)]);
    };
    // A jump that entered a loop stands nowhere now: a way to it goes where it went.
    // A block that ends with a body ends where the body's layout does, the entry now
    // lying before it.
    std::unordered_map<std::size_t, std::size_t> bodyEndAt;
    for (std::size_t k = 0; k < m_Loops.size(); ++k) {
        m_NewIndex[m_Loops[k].jump] = m_NewIndex[m_Loops[k].mid];
        if (m_Loops[k].blockEndsBody)
            bodyEndAt.emplace(m_Loops[k].mid, m_BodyEnd[k]);
    }
    for (Action* node : nodes) {
        if (node->Is(Jump::instanceOfRegistrator)) {
            auto* branch = static_cast<Jump*>(node);
            if (branch->m_TargetValid)
                branch->m_Offset = newIndex(branch->m_Offset);
            continue;
        }
        for (std::int64_t* end : BlockEnds(node)) {
            const auto body = *end >= 0 ? bodyEndAt.find(static_cast<std::size_t>(*end)) : bodyEndAt.end();
            *end = body != bodyEndAt.end() ? static_cast<std::int64_t>(body->second) : newIndex(*end);
        }
    }
    for (const Link& link : m_Links)
        link.node->m_Offset = newIndex(static_cast<std::int64_t>(link.target));
    list.m_Items = std::move(m_Order);
}

SourceList BuildSourceList(Context& context, const CActionsView& actions)
{
    SourceList list(context);
    // Bytes a tag holds past the script may be reached only by a reading of the whole.
    const std::optional<std::size_t> straight = actions.Bytes() != nullptr && actions.HeldBytes() == nullptr
                                                    ? StraightRecordCount(actions.Bytes(), actions.Size())
                                                    : std::nullopt;
    if (straight) {
        // Each record becomes its node as it is read: a long script's records are
        // never all held at once.
        list.Reserve(*straight);
        actions.ReadEach([&](long, CAction& record) { list.Append(context.m_Factory.Fabricate(&record)); });
    } else {
        const CActionsItem* items = actions.get();
        if (items == nullptr || !BuildFromReadings(context, *items, actions.HeldBytes(), actions.HeldSize(), list)) {
            list = SourceList(context);
            const std::size_t n = items != nullptr ? static_cast<std::size_t>(items->GetSize()) : 0;
            list.Reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                list.Append(context.m_Factory.Fabricate(items->GetAction(static_cast<int>(i))));
        }
    }
    LoopRotations(context).Apply(list);
    PlaceTargets(context, list);
    ResolvePoolIndexes(context, list);
    context.m_TrialNodesLeft += Limits::kTrialNodesPerNode * list.Size();
    context.m_CopiesLeft += Limits::kCopiesPerNode * list.Size();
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

// Writes the script's statements, the nodes printed (a subtree that both values of a
// conditional share at each of its places) bounded by what its decompilation made.
void WriteWithinBound(const Block& block, const Context& context, StringStream& out)
{
    struct Bound {
        StringStream& out;
        std::size_t before;
        ~Bound() { out.LimitNodes(before); }
    } bound{out, out.NodesLeft()};
    const std::size_t made = context.m_Factory.NodeCount();
    out.LimitNodes(
        std::min({bound.before, Limits::kMaxPrintedNodes, Limits::kPrintsPerNode * made + Limits::kPrintsPerScript}));
    block.Write(out);
}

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
    context.Warn(kNotDecodedWarning);
}

} // namespace

SourceList MakeActions(Context& context, const CActionsItem* actions)
{
    try {
        return BuildSourceList(context, CActionsView(actions));
    } catch (const Exception&) {
        return SourceList(context);
    }
}

bool Parse(SourceList& list, StringStream& out)
{
    const OutputMark mark(out);
    std::string reason;
    try {
        Block* block = nullptr;
        {
            Parser parser(list.GetContext(), Parser::OWN_STACK, Parser::OWN_REGISTER_POOL);
            parser.m_KeepsLeftovers = true;
            block = parser.Parse(&list);
            RestoreUnfoldedStores(block, parser.GetRegisters());
        }
        // The block holds the statements: a long script's list and parser are let go
        // before its text is written.
        list = SourceList(list.GetContext());
        block->m_Braces = Block::BRACES_NONE;
        WriteWithinBound(*block, list.GetContext(), out);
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
    return MakeActionsAndParse(CActionsView(actions), out, tuning, interface, swfVersion);
}

bool MakeActionsAndParse(const CActionsView& actions, StringStream& out, const Tuning& tuning, CInterface* interface,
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
