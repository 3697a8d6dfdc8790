#include "as/entry/ASPipeline.h"

#include "LowCore/actions/ActionTable.h"
#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/Actions.h"
#include "LowCore/actions/OperandActions.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/StopException.h"
#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/entry/ASPoolFlow.h"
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
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

// The byte distance a branch record goes from its own end; none for other records.
std::optional<std::int64_t> BranchDistance(const CAction* record)
{
    const int id = record->GetClassID();
    if (id == ID_CJumpAction || id == ID_CIfAction)
        return static_cast<const CBranchAction*>(record)->m_BranchOffset;
    return std::nullopt;
}

// A branch may land inside a record: the player runs the bytes from there, which read
// as other records than the script's own. Those bytes are read again from that byte,
// as the player reads them, until they meet a record of the script (or one read so
// already), the script's end or bytes that read as no record. Each such reading goes
// in right after the first branch that lands on it, where a jump stands for the
// branch's way there; an if is followed by a jump over the reading for its other way.
// The bytes a tag holds past the script's End are read so too, when a branch lands
// there or a function's body ends there: the player goes on after the function with
// them, and that reading goes in after the script, where the function's body ends. So
// are those of a record whose length runs past the tag, where the script ends for
// the player as at an End. The tag is whatever holds the script: the tag of a frame
// or an init clip, the record of a button condition or a clip event.
// A byte is read as the start of a record at most once, and all readings together read
// no more than a few times the bytes, so that crafted scripts stay linear.
class SecondReadings {
public:
    // `held`: the bytes the tag holds from the script on, past its End; null for none.
    SecondReadings(Context& context, const CActionsItem& actions, const std::uint8_t* held, std::size_t heldSize)
        : m_Context(context), m_Actions(actions), m_Held(held), m_HeldSize(heldSize)
    {}

    // False when no branch lands inside a record of the script or past its End, no
    // function's body ends past it, or the script's bytes cannot be had: the list is
    // then made as read.
    bool Build(SourceList& list);

private:
    static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

    struct Item {
        Action* node = nullptr;
        // The record read, for the targets of its branches and blocks; null for a jump
        // made here, which goes to `linkTo`.
        const CAction* record = nullptr;
        // Where the record ends in the script's bytes.
        std::int64_t end = -1;
        std::size_t linkTo = kEnd;
        // The item that follows this one where it was read.
        std::size_t next = kEnd;
        // The items of a reading that go in right after this one.
        std::vector<std::size_t> after;
    };

    bool ReadBytes();
    // Whether the record at `at` in the bytes the tag holds runs past them.
    bool RunsPastHeld(std::size_t at) const;
    // Where the body of the script's function at `index` ends past the script's End,
    // in bytes the tag holds; none for any other record.
    std::optional<std::int64_t> BodyEndPastEnd(std::size_t index) const;
    // The item of the record that starts at `byte`, reading the bytes from there when
    // no record of the script starts there; kEnd for the script's end and for bytes
    // outside the script, or when the readings have read all they may.
    std::size_t ItemAt(std::int64_t byte, std::size_t branch);
    // Reads records from `byte` on, to go in after the item `branch`, or after the
    // script for kEnd.
    std::size_t Read(std::int64_t byte, std::size_t branch);
    std::size_t AddLink(std::size_t to);
    // The index in the final list of the item at `byte`, or the end of the list.
    std::optional<std::int64_t> IndexAt(std::int64_t byte) const;

    Context& m_Context;
    const CActionsItem& m_Actions;
    const std::uint8_t* m_Held;
    std::size_t m_HeldSize;
    std::vector<std::uint8_t> m_Bytes;
    // Where each record of the script starts, then where its End starts.
    std::vector<std::int64_t> m_Starts;
    std::int64_t m_ScriptEnd = 0;
    // The last byte a branch may reach: the script's End, or the end of the bytes the
    // tag holds past it once they are known to hold the script.
    std::int64_t m_Reach = 0;
    std::vector<Item> m_Items;
    // The readings that go in after the script.
    std::vector<std::size_t> m_Tail;
    std::unordered_map<std::int64_t, std::size_t> m_ItemAt;
    std::vector<std::size_t> m_Index;
    std::size_t m_Size = 0;
    std::int64_t m_Budget = 0;
    bool m_Exhausted = false;
    // The records of the readings, kept for their items' targets.
    std::vector<std::unique_ptr<CActionsItem>> m_Records;
    std::unique_ptr<CSWF> m_Document;
};

bool SecondReadings::ReadBytes()
{
    const std::vector<std::int32_t>& sizes = m_Actions.m_ActionSizes;
    // The records are written back as they were read (what did not read keeps its
    // bytes): their bytes are the script's, as long as every record keeps its size.
    m_Document = std::make_unique<CSWF>(nullptr, kAnyStyle);
    m_Document->m_Header->m_Version = static_cast<std::uint8_t>(std::clamp(m_Context.m_SwfVersion, 1, 255));
    const auto copy = m_Actions.Copy<CActionsItem>(m_Document.get(), m_Actions.GetItemStyle());
    CSWFStream out;
    if (!copy || !copy->WriteSWF(&out) || copy->m_ActionSizes.size() != sizes.size() ||
        !std::equal(sizes.begin(), sizes.end() - 1, copy->m_ActionSizes.begin()))
        return false;
    // The bytes the tag holds are those the list was read from, as long as they start
    // with the records the list writes, then its End or the record it stopped at, one
    // whose length runs past the bytes.
    const auto written = static_cast<std::size_t>(m_ScriptEnd);
    if (m_Reach > m_ScriptEnd && out.GetSize() > written &&
        std::equal(out.GetData(), out.GetData() + written, m_Held) && (m_Held[written] == 0 || RunsPastHeld(written))) {
        m_Bytes.assign(m_Held, m_Held + m_HeldSize);
    } else {
        m_Reach = m_ScriptEnd;
        m_Bytes.assign(out.GetData(), out.GetData() + out.GetSize());
    }
    m_Budget = 4 * static_cast<std::int64_t>(m_Bytes.size()) + 65536;
    return static_cast<std::int64_t>(m_Bytes.size()) > m_ScriptEnd;
}

bool SecondReadings::RunsPastHeld(std::size_t at) const
{
    const std::size_t left = m_HeldSize - at;
    return m_Held[at] >= 0x80 && (left < 3 || CActionsItem::RecordSize(m_Held + at) > left);
}

std::optional<std::int64_t> SecondReadings::BodyEndPastEnd(std::size_t index) const
{
    const CAction* record = m_Actions.GetAction(static_cast<int>(index));
    const int id = record->GetClassID();
    std::int64_t size = 0;
    if (id == ID_CDefineFunctionAction && !static_cast<const CDefineFunctionAction*>(record)->m_BodyEndValid)
        size = static_cast<const CDefineFunctionAction*>(record)->m_CodeSize;
    else if (id == ID_CDefineFunction2Action && !static_cast<const CDefineFunction2Action*>(record)->m_BodyEndValid)
        size = static_cast<const CDefineFunction2Action*>(record)->m_CodeSize;
    else
        return std::nullopt;
    const std::int64_t byte = m_Starts[index + 1] + size;
    if (byte <= m_ScriptEnd || byte > m_Reach)
        return std::nullopt;
    return byte;
}

std::size_t SecondReadings::AddLink(std::size_t to)
{
    Item link;
    link.node = m_Context.m_Factory.Make<ActionJump>();
    link.linkTo = to;
    m_Items.push_back(std::move(link));
    return m_Items.size() - 1;
}

std::size_t SecondReadings::ItemAt(std::int64_t byte, std::size_t branch)
{
    if (byte < 0 || byte == m_ScriptEnd || byte >= static_cast<std::int64_t>(m_Bytes.size()))
        return kEnd;
    if (const auto found = m_ItemAt.find(byte); found != m_ItemAt.end())
        return found->second;
    return Read(byte, branch);
}

std::size_t SecondReadings::Read(std::int64_t byte, std::size_t branch)
{
    std::vector<std::size_t> reading;
    std::size_t first = kEnd;
    std::int64_t at = byte;
    for (;;) {
        if (const auto found = m_ItemAt.find(at); found != m_ItemAt.end()) {
            reading.push_back(AddLink(found->second));
            break;
        }
        // A record: its code, then for codes from 0x80 a length and that many bytes.
        const auto left = static_cast<std::int64_t>(m_Bytes.size()) - at;
        const bool ends = at == m_ScriptEnd || left <= 0;
        std::int64_t size = 1;
        if (!ends && m_Bytes[at] >= 0x80)
            size = left >= 3 ? static_cast<std::int64_t>(CActionsItem::RecordSize(&m_Bytes[at])) : left + 1;
        if (ends || m_Bytes[at] == 0 || size > left || (m_Budget -= size) < 0) {
            // The script ends here for the player, or would read past its bytes.
            if (m_Budget < 0 && !m_Exhausted) {
                m_Exhausted = true;
                m_Context.Warn("Branches land inside actions more often than the script has bytes to read again: "
                               "the others are taken to the end of the script.");
            }
            reading.push_back(AddLink(kEnd));
            break;
        }
        auto records = std::make_unique<CActionsItem>(m_Document.get(), m_Actions.GetItemStyle());
        std::vector<std::uint8_t> one(m_Bytes.begin() + at, m_Bytes.begin() + at + size);
        one.push_back(0);
        CSWFStream in;
        in.Assign(one.data(), static_cast<unsigned long>(one.size()));
        records->ReadSWF(&in);
        if (records->GetSize() != 1) {
            reading.push_back(AddLink(kEnd));
            break;
        }
        Item item;
        item.record = records->GetAction(0);
        item.node = m_Context.m_Factory.Fabricate(item.record);
        item.end = at + size;
        m_Records.push_back(std::move(records));
        m_Items.push_back(std::move(item));
        const std::size_t id = m_Items.size() - 1;
        m_ItemAt.emplace(at, id);
        if (first == kEnd)
            first = id;
        reading.push_back(id);
        at += size;
    }
    // An if goes on without the branch too: a jump takes that way over the reading.
    if (branch != kEnd && m_Items[branch].record != nullptr && m_Items[branch].record->GetClassID() == ID_CIfAction)
        reading.insert(reading.begin(), AddLink(m_Items[branch].next));
    for (std::size_t i = 0; i + 1 < reading.size(); ++i)
        m_Items[reading[i]].next = reading[i + 1];
    std::vector<std::size_t>& after = branch != kEnd ? m_Items[branch].after : m_Tail;
    after.insert(after.end(), reading.begin(), reading.end());
    return first != kEnd ? first : reading.back();
}

std::optional<std::int64_t> SecondReadings::IndexAt(std::int64_t byte) const
{
    if (byte == m_ScriptEnd || (m_Reach > m_ScriptEnd && byte == m_Reach))
        return static_cast<std::int64_t>(m_Size);
    const auto found = m_ItemAt.find(byte);
    if (found == m_ItemAt.end())
        return std::nullopt;
    return static_cast<std::int64_t>(m_Index[found->second]);
}

bool SecondReadings::Build(SourceList& list)
{
    const auto n = static_cast<std::size_t>(m_Actions.GetSize());
    const std::vector<std::int32_t>& sizes = m_Actions.m_ActionSizes;
    if (sizes.size() != n + 1)
        return false;
    m_Starts.assign(1, 0);
    for (std::size_t i = 0; i < n; ++i)
        m_Starts.push_back(m_Starts.back() + sizes[i]);
    m_ScriptEnd = m_Starts.back();
    const bool holdsMore = m_Held != nullptr && static_cast<std::int64_t>(m_HeldSize) > m_ScriptEnd + 1;
    m_Reach = holdsMore ? static_cast<std::int64_t>(m_HeldSize) : m_ScriptEnd;
    // Only a branch that lands inside a record of the script, or in bytes the tag holds
    // past its End, asks for a reading, as does a function's body that ends there.
    bool inside = false;
    bool past = false;
    for (std::size_t i = 0; i < n && !inside; ++i) {
        const std::optional<std::int64_t> distance = BranchDistance(m_Actions.GetAction(static_cast<int>(i)));
        if (!distance) {
            past = past || BodyEndPastEnd(i).has_value();
            continue;
        }
        const std::int64_t byte = m_Starts[i + 1] + *distance;
        inside = byte > 0 && byte < m_ScriptEnd && !std::binary_search(m_Starts.begin(), m_Starts.end(), byte);
        past = past || (byte > m_ScriptEnd && byte <= m_Reach);
    }
    if ((!inside && !past) || !ReadBytes() || (!inside && m_Reach == m_ScriptEnd))
        return false;

    ActionFactory& factory = m_Context.m_Factory;
    m_Items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Item item;
        item.record = m_Actions.GetAction(static_cast<int>(i));
        item.node = factory.Fabricate(item.record);
        item.end = m_Starts[i + 1];
        item.next = i + 1 < n ? i + 1 : kEnd;
        m_Items.push_back(std::move(item));
        m_ItemAt.emplace(m_Starts[i], i);
    }
    // What follows a function whose body ends past the End: the later functions
    // first, whose bodies lie inside the earlier ones'.
    if (m_Reach > m_ScriptEnd) {
        for (std::size_t i = n; i-- > 0;) {
            if (const std::optional<std::int64_t> byte = BodyEndPastEnd(i))
                ItemAt(*byte, kEnd);
        }
    }
    // Every branch, of the script and of the readings, finds its item; a reading
    // appends the items it reads, whose branches are found in turn.
    std::vector<std::optional<std::size_t>> targets;
    for (std::size_t k = 0; k < m_Items.size(); ++k) {
        targets.resize(m_Items.size());
        const std::optional<std::int64_t> distance =
            m_Items[k].record != nullptr ? BranchDistance(m_Items[k].record) : std::nullopt;
        if (!distance)
            continue;
        const std::int64_t byte = m_Items[k].end + *distance;
        if (byte >= 0 && byte <= m_Reach)
            targets[k] = ItemAt(byte, k);
    }
    targets.resize(m_Items.size());

    // The final order: the script's records, each followed by the readings that go in
    // after it, and those by theirs.
    m_Index.assign(m_Items.size(), 0);
    std::vector<std::size_t> order;
    order.reserve(m_Items.size());
    std::vector<std::pair<const std::vector<std::size_t>*, std::size_t>> pending;
    std::vector<std::size_t> script(n);
    for (std::size_t i = 0; i < n; ++i)
        script[i] = i;
    pending.emplace_back(&m_Tail, 0);
    pending.emplace_back(&script, 0);
    while (!pending.empty()) {
        auto& [sequence, position] = pending.back();
        if (position >= sequence->size()) {
            pending.pop_back();
            continue;
        }
        const std::size_t id = (*sequence)[position++];
        m_Index[id] = order.size();
        order.push_back(id);
        if (!m_Items[id].after.empty())
            pending.emplace_back(&m_Items[id].after, 0);
    }
    m_Size = order.size();
    const auto indexOf = [this](std::size_t id) {
        return static_cast<std::int64_t>(id == kEnd ? m_Size : m_Index[id]);
    };
    // A block of a record of the script ends at an index of the script's records.
    const auto scriptIndex = [&](std::int64_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < n ? indexOf(static_cast<std::size_t>(index))
                                                                 : static_cast<std::int64_t>(m_Size);
    };
    // One of a reading ends where its bytes say, when a record starts there.
    const auto blockEnd = [&](const Item& item, std::int64_t bytes, std::int64_t& index, bool& valid) {
        const std::optional<std::int64_t> at = IndexAt(item.end + bytes);
        valid = at.has_value();
        index = at.value_or(0);
    };
    list.Reserve(m_Size);
    for (const std::size_t id : order) {
        const Item& item = m_Items[id];
        Action* node = item.node;
        list.Append(node);
        const bool read = id >= n;
        if (item.record == nullptr || node->Is(Jump::instanceOfRegistrator)) {
            auto* jump = static_cast<Jump*>(node);
            const std::optional<std::size_t> target = item.record == nullptr ? std::optional(item.linkTo) : targets[id];
            jump->m_TargetValid = target.has_value();
            jump->m_Offset = target ? indexOf(*target) : 0;
        } else if (node->Is(DefineFunction::instanceOfRegistrator)) {
            auto* function = static_cast<DefineFunction*>(node);
            const std::optional<std::int64_t> past = !read ? BodyEndPastEnd(id) : std::nullopt;
            if (past) {
                const std::optional<std::int64_t> end = IndexAt(*past);
                function->m_BodyEndValid = end.has_value();
                function->m_BodyEnd = end.value_or(0);
            } else if (!read)
                function->m_BodyEnd = scriptIndex(function->m_BodyEnd);
            else if (item.record->GetClassID() == ID_CDefineFunction2Action)
                blockEnd(item, static_cast<const CDefineFunction2Action*>(item.record)->m_CodeSize,
                         function->m_BodyEnd, function->m_BodyEndValid);
            else
                blockEnd(item, static_cast<const CDefineFunctionAction*>(item.record)->m_CodeSize, function->m_BodyEnd,
                         function->m_BodyEndValid);
        } else if (node->Is(ActionWith::instanceOfRegistrator)) {
            auto* with = static_cast<ActionWith*>(node);
            if (!read)
                with->m_BlockEnd = scriptIndex(with->m_BlockEnd);
            else
                blockEnd(item, static_cast<const CWithAction*>(item.record)->m_Size, with->m_BlockEnd,
                         with->m_BlockEndValid);
        } else if (node->Is(ActionTry::instanceOfRegistrator)) {
            auto* block = static_cast<ActionTry*>(node);
            const auto* record = static_cast<const CTryAction*>(item.record);
            const std::int64_t sizes[3] = {record->m_TrySize, record->m_TrySize + record->m_CatchSize,
                                           record->m_TrySize + record->m_CatchSize + record->m_FinallySize};
            for (std::size_t part = 0; part < 3; ++part) {
                ActionTry::End& end = block->m_Ends[part];
                if (!read)
                    end.offset = scriptIndex(end.offset);
                else
                    blockEnd(item, sizes[part], end.offset, end.valid);
            }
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

// The number of records of a script kept as bytes, when none of its branches may land
// inside a record; none when one may, or when the bytes do not frame as a script
// closed by its End: those are read whole.
std::optional<std::size_t> StraightRecordCount(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::int64_t> targets;
    std::size_t count = 0;
    std::size_t at = 0;
    for (; at < size && data[at] != SwfAction::End; ++count) {
        if (data[at] >= 0x80 && size - at < 3)
            return std::nullopt;
        const std::size_t record = CActionsItem::RecordSize(data + at);
        if (size - at < record)
            return std::nullopt;
        if (data[at] == SwfAction::Jump || data[at] == SwfAction::If) {
            if (record < 5)
                return std::nullopt;
            const auto distance = static_cast<std::int16_t>(data[at + 3] | (data[at + 4] << 8));
            targets.push_back(static_cast<std::int64_t>(at + record) + distance);
        }
        at += record;
    }
    if (at >= size)
        return std::nullopt;
    const auto scriptEnd = static_cast<std::int64_t>(at);
    std::erase_if(targets, [scriptEnd](std::int64_t byte) { return byte <= 0 || byte >= scriptEnd; });
    std::sort(targets.begin(), targets.end());
    auto next = targets.begin();
    for (std::size_t start = 0; start < at && next != targets.end();) {
        const auto here = static_cast<std::int64_t>(start);
        if (*next < here)
            return std::nullopt;
        while (next != targets.end() && *next == here)
            ++next;
        start += CActionsItem::RecordSize(data + start);
    }
    return next == targets.end() ? std::optional(count) : std::nullopt;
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
        if (items == nullptr || !SecondReadings(context, *items, actions.HeldBytes(), actions.HeldSize()).Build(list)) {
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
