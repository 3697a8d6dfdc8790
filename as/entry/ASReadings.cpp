/*
 * Reads a script's bytes again as the player would, where a branch lands inside one of its records
 * or past its End, and lays the readings out as steps whose branches and block ends are positions
 * in one order. The public Read first checks whether any branch or function body asks for this.
 * ReadBytes then settles the bytes to read and the budget. ItemAt and the private Read walk
 * records from each target, sharing m_ItemAt so a byte is read as a record start at most once, and
 * m_Budget so the total stays bounded. LayOut then turns the items into m_Order and fills each
 * step's ends. StraightRecordCount stands apart and checks raw bytes only.
 */
#include "as/entry/ASReadings.h"

#include "LowCore/actions/ActionTable.h"
#include "LowCore/actions/Actions.h"
#include "LowCore/actions/OperandActions.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"

#include <algorithm>
#include <utility>

namespace AS {

namespace {

// The byte distance a branch record goes from its own end; none for other records.
std::optional<std::int64_t> BranchDistance(const CAction* record)
{
    // Only Jump and If carry an offset, counted from the end of the record: a 5-byte jump at byte
    // 0 with offset -2 lands at byte 3.
    const int id = record->GetClassID();
    if (id == ID_CJumpAction || id == ID_CIfAction)
        return static_cast<const CBranchAction*>(record)->m_BranchOffset;
    return std::nullopt;
}

} // namespace

// Frames the records up to the End, collects every branch target, then checks that each target
// strictly inside the script is the start of a record.
std::optional<std::size_t> StraightRecordCount(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::int64_t> targets;
    std::size_t count = 0;
    std::size_t at = 0;
    for (; at < size && data[at] != SwfAction::End; ++count) {
        // A code from 0x80 is followed by a two-byte length; with fewer than 3 bytes left that
        // length cannot be read.
        if (data[at] >= 0x80 && size - at < 3)
            return std::nullopt;
        const std::size_t record = CActionsItem::RecordSize(data + at);
        if (size - at < record)
            return std::nullopt;
        // The offset is the signed little-endian word after the 3-byte header, so a branch record
        // shorter than 5 bytes cannot hold one.
        if (data[at] == SwfAction::Jump || data[at] == SwfAction::If) {
            if (record < 5)
                return std::nullopt;
            const auto distance = static_cast<std::int16_t>(data[at + 3] | (data[at + 4] << 8));
            targets.push_back(static_cast<std::int64_t>(at + record) + distance);
        }
        at += record;
    }
    // The bytes ran out before an End code: they do not frame as a script.
    if (at >= size)
        return std::nullopt;
    const auto scriptEnd = static_cast<std::int64_t>(at);
    // Targets at byte 0 or at the End are record starts, and those before the script or past its
    // End cannot land inside a record, so only targets strictly between are kept.
    std::erase_if(targets, [scriptEnd](std::int64_t byte) { return byte <= 0 || byte >= scriptEnd; });
    std::sort(targets.begin(), targets.end());
    auto next = targets.begin();
    // Walks the record starts beside the sorted targets; a target below the current start fell
    // between two starts. Example: a jump at 0 of 5 bytes with offset -2 targets 3, which start 0
    // passes and start 5 finds below it, so the count is none.
    for (std::size_t start = 0; start < at && next != targets.end();) {
        const auto here = static_cast<std::int64_t>(start);
        if (*next < here)
            return std::nullopt;
        while (next != targets.end() && *next == here)
            ++next;
        start += CActionsItem::RecordSize(data + start);
    }
    // Targets left over lie past the last start the walk reached, inside the final record.
    return next == targets.end() ? std::optional(count) : std::nullopt;
}

Readings::Readings(int version) : m_Version(version)
{}

Readings::~Readings() = default;

bool Readings::ReadBytes(const CActionsItem& actions)
{
    const std::vector<std::int32_t>& sizes = actions.m_ActionSizes;
    // The records are written back as they were read (what did not read keeps its
    // bytes): their bytes are the script's, as long as every record keeps its size.
    m_Document = std::make_unique<CSWF>(nullptr, kAnyStyle);
    // The version is clamped to a byte's range. The copy lives in m_Document, which later also
    // holds the records the readings parse.
    m_Document->m_Header->m_Version = static_cast<std::uint8_t>(std::clamp(m_Version, 1, 255));
    const auto copy = actions.Copy<CActionsItem>(m_Document.get(), actions.GetItemStyle());
    CSWFStream out;
    // Every record but the End must write back at its read size, or the byte positions computed
    // from the sizes would not match the bytes, and Read reports Unreadable.
    if (!copy || !copy->WriteSWF(&out) || copy->m_ActionSizes.size() != sizes.size() ||
        !std::equal(sizes.begin(), sizes.end() - 1, copy->m_ActionSizes.begin()))
        return false;
    // The bytes the tag holds are those the list was read from, as long as they start
    // with the records the list writes, then its End or the record it stopped at, one
    // whose length runs past the bytes.
    const auto written = static_cast<std::size_t>(m_ScriptEnd);
    // The held bytes are kept whole only when the tag holds more than the script, they begin with
    // exactly the written records, and what follows is an End or a record running past them.
    // Otherwise m_Reach falls back to the script's End, so targets past it end the script.
    if (m_Reach > m_ScriptEnd && out.GetSize() > written &&
        std::equal(out.GetData(), out.GetData() + written, m_Held) && (m_Held[written] == 0 || RunsPastHeld(written))) {
        m_Bytes.assign(m_Held, m_Held + m_HeldSize);
    } else {
        m_Reach = m_ScriptEnd;
        m_Bytes.assign(out.GetData(), out.GetData() + out.GetSize());
    }
    // The total bytes the readings may consume: for 100 bytes, 4 * 100 + 65536 = 65936.
    m_Budget = 4 * static_cast<std::int64_t>(m_Bytes.size()) + 65536;
    // False when the bytes hold nothing at the script's end, not even its End.
    return static_cast<std::int64_t>(m_Bytes.size()) > m_ScriptEnd;
}

bool Readings::RunsPastHeld(std::size_t at) const
{
    // Example: with 10 held bytes, a code 0x96 at byte 8 leaves 2, too few for its length, so it
    // runs past them.
    const std::size_t left = m_HeldSize - at;
    return m_Held[at] >= 0x80 && (left < 3 || CActionsItem::RecordSize(m_Held + at) > left);
}

std::optional<std::int64_t> Readings::BodyEndPastEnd(const CActionsItem& actions, std::size_t index) const
{
    const CAction* record = actions.GetAction(static_cast<int>(index));
    const int id = record->GetClassID();
    std::int64_t size = 0;
    // Only a function whose body end did not resolve to an index of the script is checked. Its
    // body starts where the next record does, so the end byte is that start plus the code size,
    // and it counts only past the End and within m_Reach.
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

std::size_t Readings::AddLink(std::size_t to)
{
    // A link has no record: its step's null record stands for a jump to `to`, or to the script's
    // end for kEnd.
    Item link;
    link.linkTo = to;
    m_Items.push_back(std::move(link));
    m_Steps.emplace_back();
    return m_Items.size() - 1;
}

std::size_t Readings::ItemAt(std::int64_t byte, std::size_t branch, unsigned char style)
{
    // The End itself and bytes outside m_Bytes give kEnd; only bytes not yet read as a record
    // start are read.
    if (byte < 0 || byte == m_ScriptEnd || byte >= static_cast<std::int64_t>(m_Bytes.size()))
        return kEnd;
    if (const auto found = m_ItemAt.find(byte); found != m_ItemAt.end())
        return found->second;
    return Read(byte, branch, style);
}

std::size_t Readings::Read(std::int64_t byte, std::size_t branch, unsigned char style)
{
    // Each reading stops by appending a link: to a record met that already has an item, or to the
    // end. So every reading ends in a jump.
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
        // With fewer than 3 bytes left, size becomes left + 1 so that the test below ends the
        // reading as running past the bytes.
        if (!ends && m_Bytes[at] >= 0x80)
            size = left >= 3 ? static_cast<std::int64_t>(CActionsItem::RecordSize(&m_Bytes[at])) : left + 1;
        // The budget is charged only for a record that is otherwise readable. Once it is negative,
        // every later reading stops at its first record, and m_ExhaustedAt keeps the step count at
        // the first stop.
        if (ends || m_Bytes[at] == 0 || size > left || (m_Budget -= size) < 0) {
            // The script ends here for the player, or would read past its bytes.
            if (m_Budget < 0 && !m_ExhaustedAt)
                m_ExhaustedAt = m_Steps.size();
            reading.push_back(AddLink(kEnd));
            break;
        }
        auto records = std::make_unique<CActionsItem>(m_Document.get(), style);
        // The record is parsed alone, followed by a 0 so the parser meets an End after it;
        // anything but exactly one action ends the reading.
        std::vector<std::uint8_t> one(m_Bytes.begin() + at, m_Bytes.begin() + at + size);
        one.push_back(0);
        CSWFStream in;
        in.Assign(one.data(), static_cast<unsigned long>(one.size()));
        records->ReadSWF(&in);
        if (records->GetSize() != 1) {
            reading.push_back(AddLink(kEnd));
            break;
        }
        Step step;
        step.record = records->GetAction(0);
        step.read = true;
        Item item;
        item.end = at + size;
        // The parsed records stay owned here because the steps point into them.
        m_Records.push_back(std::move(records));
        m_Items.push_back(std::move(item));
        m_Steps.push_back(step);
        const std::size_t id = m_Items.size() - 1;
        m_ItemAt.emplace(at, id);
        if (first == kEnd)
            first = id;
        reading.push_back(id);
        at += size;
    }
    // An if goes on without the branch too: a jump takes that way over the reading.
    if (branch != kEnd && m_Steps[branch].record != nullptr && m_Steps[branch].record->GetClassID() == ID_CIfAction)
        reading.insert(reading.begin(), AddLink(m_Items[branch].next));
    for (std::size_t i = 0; i + 1 < reading.size(); ++i)
        m_Items[reading[i]].next = reading[i + 1];
    // A later branch to the same bytes finds the item in m_ItemAt and adds nothing, so each
    // reading appears in exactly one list.
    std::vector<std::size_t>& after = branch != kEnd ? m_Items[branch].after : m_Tail;
    after.insert(after.end(), reading.begin(), reading.end());
    // When nothing was read, the branch gets the final link, which goes on to the end or to an
    // existing item.
    return first != kEnd ? first : reading.back();
}

std::optional<std::int64_t> Readings::IndexAt(std::int64_t byte) const
{
    // With held bytes in use, their end is the script's end too.
    if (byte == m_ScriptEnd || (m_Reach > m_ScriptEnd && byte == m_Reach))
        return static_cast<std::int64_t>(m_Order.size());
    const auto found = m_ItemAt.find(byte);
    if (found == m_ItemAt.end())
        return std::nullopt;
    return static_cast<std::int64_t>(m_Index[found->second]);
}

Readings::Outcome Readings::Read(const CActionsItem& actions, const std::uint8_t* held, std::size_t heldSize)
{
    m_Held = held;
    m_HeldSize = heldSize;
    const auto n = static_cast<std::size_t>(actions.GetSize());
    const std::vector<std::int32_t>& sizes = actions.m_ActionSizes;
    // Without a size for every record plus the End, byte positions cannot be computed, and the
    // list is treated as running as read.
    if (sizes.size() != n + 1)
        return Outcome::Straight;
    m_Starts.assign(1, 0);
    for (std::size_t i = 0; i < n; ++i)
        m_Starts.push_back(m_Starts.back() + sizes[i]);
    m_ScriptEnd = m_Starts.back();
    // The held bytes hold more only past the script and its one-byte End.
    const bool holdsMore = m_Held != nullptr && static_cast<std::int64_t>(m_HeldSize) > m_ScriptEnd + 1;
    m_Reach = holdsMore ? static_cast<std::int64_t>(m_HeldSize) : m_ScriptEnd;
    // Only a branch that lands inside a record of the script, or in bytes the tag holds
    // past its End, asks for a reading, as does a function's body that ends there.
    bool inside = false;
    bool past = false;
    for (std::size_t i = 0; i < n && !inside; ++i) {
        const std::optional<std::int64_t> distance = BranchDistance(actions.GetAction(static_cast<int>(i)));
        if (!distance) {
            past = past || BodyEndPastEnd(actions, i).has_value();
            continue;
        }
        const std::int64_t byte = m_Starts[i + 1] + *distance;
        // Inside means strictly within the script and not at a record start; the scan stops at the
        // first such landing.
        inside = byte > 0 && byte < m_ScriptEnd && !std::binary_search(m_Starts.begin(), m_Starts.end(), byte);
        past = past || (byte > m_ScriptEnd && byte <= m_Reach);
    }
    if (!inside && !past)
        return Outcome::Straight;
    if (!ReadBytes(actions))
        return Outcome::Unreadable;
    // ReadBytes may have set m_Reach back to the End; then targets past it just end the script,
    // and with nothing inside there is nothing to read.
    if (!inside && m_Reach == m_ScriptEnd)
        return Outcome::Straight;

    const unsigned char style = actions.GetItemStyle();
    m_Items.reserve(n);
    m_Steps.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Step step;
        step.record = actions.GetAction(static_cast<int>(i));
        Item item;
        item.end = m_Starts[i + 1];
        item.next = i + 1 < n ? i + 1 : kEnd;
        m_Items.push_back(std::move(item));
        m_Steps.push_back(step);
        m_ItemAt.emplace(m_Starts[i], i);
    }
    // What follows a function whose body ends past the End: the later functions
    // first, whose bodies lie inside the earlier ones'.
    if (m_Reach > m_ScriptEnd) {
        // Runs from the last function back, so later functions' readings enter m_Tail first.
        for (std::size_t i = n; i-- > 0;) {
            if (const std::optional<std::int64_t> byte = BodyEndPastEnd(actions, i))
                ItemAt(*byte, kEnd, style);
        }
    }
    // Every branch, of the script and of the readings, finds its item; a reading
    // appends the items it reads, whose branches are found in turn.
    std::vector<std::optional<std::size_t>> targets;
    // The bound is re-read each pass, so items appended by ItemAt are visited and their branches
    // followed in turn; targets grows each pass with m_Items.
    for (std::size_t k = 0; k < m_Items.size(); ++k) {
        targets.resize(m_Items.size());
        const std::optional<std::int64_t> distance =
            m_Steps[k].record != nullptr ? BranchDistance(m_Steps[k].record) : std::nullopt;
        if (!distance)
            continue;
        const std::int64_t byte = m_Items[k].end + *distance;
        // A target outside [0, m_Reach] stays unset and is left unplaced; one exactly at a larger
        // m_Reach lies past m_Bytes, so ItemAt gives kEnd, the end.
        if (byte >= 0 && byte <= m_Reach)
            targets[k] = ItemAt(byte, k, style);
    }
    targets.resize(m_Items.size());
    LayOut(actions, targets);
    return Outcome::Read;
}

void Readings::LayOut(const CActionsItem& actions, const std::vector<std::optional<std::size_t>>& targets)
{
    const auto n = static_cast<std::size_t>(actions.GetSize());
    // The final order: the script's records, each followed by the readings that go in
    // after it, and those by theirs.
    m_Index.assign(m_Items.size(), 0);
    m_Order.reserve(m_Items.size());
    std::vector<std::pair<const std::vector<std::size_t>*, std::size_t>> pending;
    std::vector<std::size_t> script(n);
    for (std::size_t i = 0; i < n; ++i)
        script[i] = i;
    // The tail is pushed first, so it is popped after the whole script has been laid out.
    pending.emplace_back(&m_Tail, 0);
    pending.emplace_back(&script, 0);
    while (!pending.empty()) {
        auto& [sequence, position] = pending.back();
        if (position >= sequence->size()) {
            pending.pop_back();
            continue;
        }
        const std::size_t id = (*sequence)[position++];
        m_Index[id] = m_Order.size();
        m_Order.push_back(id);
        // Pushed on top, so the item's readings come right after it, before the rest of its own
        // sequence.
        if (!m_Items[id].after.empty())
            pending.emplace_back(&m_Items[id].after, 0);
    }
    const auto size = static_cast<std::int64_t>(m_Order.size());
    const auto indexOf = [&](std::size_t id) { return id == kEnd ? size : static_cast<std::int64_t>(m_Index[id]); };
    // A block of a record of the script ends at an index of the script's records.
    const auto scriptIndex = [&](std::int64_t index) {
        // An index outside the script's records, including n for the End, maps to the end.
        return index >= 0 && static_cast<std::size_t>(index) < n ? indexOf(static_cast<std::size_t>(index)) : size;
    };
    // One of a reading ends where its bytes say, when a record starts there.
    const auto blockEnd = [&](const Item& item, std::int64_t bytes, std::size_t part, Step& step) {
        const std::optional<std::int64_t> at = IndexAt(item.end + bytes);
        // A block end on a byte where no item starts is unplaced, with end 0.
        step.placed[part] = at.has_value();
        step.ends[part] = at.value_or(0);
    };
    const auto own = [&](Step& step, std::size_t part, std::int64_t index, bool valid) {
        step.ends[part] = scriptIndex(index);
        step.placed[part] = valid;
    };
    for (std::size_t id = 0; id < m_Items.size(); ++id) {
        const Item& item = m_Items[id];
        Step& step = m_Steps[id];
        const CAction* record = step.record;
        // A link is handled as a jump to its linkTo; one to kEnd is placed, at the end.
        const int kind = record != nullptr ? record->GetClassID() : ID_CJumpAction;
        if (record == nullptr || kind == ID_CJumpAction || kind == ID_CIfAction) {
            const std::optional<std::size_t> target = record == nullptr ? std::optional(item.linkTo) : targets[id];
            step.placed[0] = target.has_value();
            step.ends[0] = target ? indexOf(*target) : 0;
        } else if (kind == ID_CDefineFunctionAction || kind == ID_CDefineFunction2Action) {
            std::int64_t bodyEnd = 0;
            bool valid = false;
            std::int64_t codeSize = 0;
            if (kind == ID_CDefineFunction2Action) {
                const auto* function = static_cast<const CDefineFunction2Action*>(record);
                bodyEnd = function->m_BodyEndIndex;
                valid = function->m_BodyEndValid;
                codeSize = function->m_CodeSize;
            } else {
                const auto* function = static_cast<const CDefineFunctionAction*>(record);
                bodyEnd = function->m_BodyEndIndex;
                valid = function->m_BodyEndValid;
                codeSize = function->m_CodeSize;
            }
            // Only the script's own records go through BodyEndPastEnd, whose m_Starts holds the
            // script's positions; such a body end finds the tail reading made from that byte.
            const std::optional<std::int64_t> past = !step.read ? BodyEndPastEnd(actions, id) : std::nullopt;
            if (past) {
                const std::optional<std::int64_t> end = IndexAt(*past);
                step.placed[0] = end.has_value();
                step.ends[0] = end.value_or(0);
            } else if (!step.read) {
                own(step, 0, bodyEnd, valid);
            } else {
                blockEnd(item, codeSize, 0, step);
            }
        } else if (kind == ID_CWithAction) {
            const auto* with = static_cast<const CWithAction*>(record);
            if (!step.read)
                own(step, 0, with->m_BlockEndIndex, with->m_BlockEndValid);
            else
                blockEnd(item, with->m_Size, 0, step);
        } else if (kind == ID_CTryAction) {
            const auto* block = static_cast<const CTryAction*>(record);
            // The sizes add up: the catch ends after the try and catch bytes and the finally after
            // all three, each counted from the try record's end.
            const std::int64_t sizes[3] = {block->m_TrySize, block->m_TrySize + block->m_CatchSize,
                                           block->m_TrySize + block->m_CatchSize + block->m_FinallySize};
            const std::pair<std::int64_t, bool> ends[3] = {{block->m_TryEndIndex, block->m_TryEndValid},
                                                           {block->m_CatchEndIndex, block->m_CatchEndValid},
                                                           {block->m_FinallyEndIndex, block->m_FinallyEndValid}};
            for (std::size_t part = 0; part < 3; ++part) {
                if (!step.read)
                    own(step, part, ends[part].first, ends[part].second);
                else
                    blockEnd(item, sizes[part], part, step);
            }
        }
    }
}

} // namespace AS
