/*
 * Reads and writes an action list: a run of action records that ends with a zero byte. ReadSWF
 * first frames every record, storing the sizes in m_ActionSizes and their running sums in
 * m_Starts. GetIndexOffset and GetBranchOffset can then turn byte offsets into action indexes
 * while the items are being read. The base list read then calls GetSWFItem once per record, and
 * each record's code is mapped to a class through the table. WriteSWF works out every record's
 * size again from its body, tells WriteRecord whether any size differs from the sizes as read, and
 * then writes the closing zero.
 */
#include "actions/Actions.h"

#include "core/Describe.h"
#include "movie/SWF.h"
#include "core/SWFStream.h"

#include <algorithm>
#include <array>

namespace {

// Any code not listed maps to the unknown action class, so each of the 256 byte values yields a
// class.
std::array<int, 256> MakeActionClassTable()
{
    std::array<int, 256> t;
    t.fill(ID_CUnKnownAction);
    const std::pair<int, int> known[] = {
        {0x00, ID_CEndAction}, {0x04, ID_CNextFrameAction}, {0x05, ID_CPreviousFrameAction},
        {0x06, ID_CPlayAction}, {0x07, ID_CStopAction}, {0x08, ID_CToggleQualityAction},
        {0x09, ID_CStopSoundsAction}, {0x0A, ID_CAddAction}, {0x0B, ID_CSubtractAction},
        {0x0C, ID_CMultiplyAction}, {0x0D, ID_CDivideAction}, {0x0E, ID_CEqualsAction},
        {0x0F, ID_CLessAction}, {0x10, ID_CAndAction}, {0x11, ID_COrAction}, {0x12, ID_CNotAction},
        {0x13, ID_CStringEqualsAction}, {0x14, ID_CStringLengthAction}, {0x15, ID_CStringExtractAction},
        {0x17, ID_CPopAction}, {0x18, ID_CToIntegerAction}, {0x1C, ID_CGetVariableAction},
        {0x1D, ID_CSetVariableAction}, {0x20, ID_CSetTarget2Action}, {0x21, ID_CStringAddAction},
        {0x22, ID_CGetPropertyAction}, {0x23, ID_CSetPropertyAction}, {0x24, ID_CCloneSpriteAction},
        {0x25, ID_CReMoveSpriteAction}, {0x26, ID_CTraceAction}, {0x27, ID_CStartDragAction},
        {0x28, ID_CEndDragAction}, {0x29, ID_CStringLessAction}, {0x2A, ID_CThrowAction},
        {0x2B, ID_CCastOpAction}, {0x2C, ID_CImplementsOpAction}, {0x30, ID_CRandomNumberAction},
        {0x31, ID_CMBStringLengthAction}, {0x32, ID_CCharToASCIIAction}, {0x33, ID_CASCIIToCharAction},
        {0x34, ID_CGetTimeAction}, {0x35, ID_CMBStringExtractAction}, {0x36, ID_CMBCharToASCIIAction},
        {0x37, ID_CMBASCIIToCharAction}, {0x3A, ID_CDeleteAction}, {0x3B, ID_CDelete2Action},
        {0x3C, ID_CDefineLocalAction}, {0x3D, ID_CCallFunctionAction}, {0x3E, ID_CReturnAction},
        {0x3F, ID_CModuloAction}, {0x40, ID_CNewObjectAction}, {0x41, ID_CDefineLocal2Action},
        {0x42, ID_CInitArrayAction}, {0x43, ID_CInitObjectAction}, {0x44, ID_CTypeOfAction},
        {0x45, ID_CTargetPathAction}, {0x46, ID_CEnumerateAction}, {0x47, ID_CAdd2Action},
        {0x48, ID_CLess2Action}, {0x49, ID_CEquals2Action}, {0x4A, ID_CToNumberAction},
        {0x4B, ID_CToStringAction}, {0x4C, ID_CPushDuplicateAction}, {0x4D, ID_CStackSwapAction},
        {0x4E, ID_CGetMemberAction}, {0x4F, ID_CSetMemberAction}, {0x50, ID_CIncrementAction},
        {0x51, ID_CDecrementAction}, {0x52, ID_CCallMethodAction}, {0x53, ID_CNewMethodAction},
        {0x54, ID_CInstanceOfAction}, {0x55, ID_CEnumerate2Action}, {0x60, ID_CBitAndAction},
        {0x61, ID_CBitOrAction}, {0x62, ID_CBitXorAction}, {0x63, ID_CBitLShiftAction},
        {0x64, ID_CBitRShiftAction}, {0x65, ID_CBitURShiftAction}, {0x66, ID_CStrictEqualsAction},
        {0x67, ID_CGreaterAction}, {0x68, ID_CStringGreaterAction}, {0x69, ID_CExtendsAction},
        {0x81, ID_CGoToFrameAction}, {0x83, ID_CGetURLAction}, {0x87, ID_CStoreRegister2Action},
        {0x88, ID_CConstantPoolAction}, {0x8A, ID_CWaitForFrameAction}, {0x8B, ID_CSetTargetAction},
        {0x8C, ID_CGoToLabelAction}, {0x8D, ID_CWaitForFrame2Action}, {0x8E, ID_CDefineFunction2Action},
        {0x8F, ID_CTryAction}, {0x94, ID_CWithAction}, {0x96, ID_CPushAction}, {0x99, ID_CJumpAction},
        {0x9A, ID_CGetURL2Action}, {0x9B, ID_CDefineFunctionAction}, {0x9D, ID_CIfAction},
        {0x9E, ID_CCallAction}, {0x9F, ID_CGoToFrame2Action},
    };
    for (const auto& [code, id] : known)
        t[static_cast<size_t>(code)] = id;
    return t;
}

} // namespace

CActionsItem::CActionsItem(CSWFObject* parent, unsigned char style) : CSWFItemsUnCountable(parent, style)
{
    m_DefaultClassID = ID_CAction;
}

int CActionsItem::GetActionClass(unsigned char code)
{
    // The table is built once, on the first call.
    static const std::array<int, 256> table = MakeActionClassTable();
    return table[code];
}

bool CActionsItem::IsLastItem(const CSWFItem* item) const
{
    return item == nullptr || item->GetClassID() == ID_CEndAction;
}

CSWFItem* CActionsItem::Add(int code)
{
    // A code outside 0..255 is refused with null before any item is made.
    if (code < 0 || code > 0xFF)
        return nullptr;
    SWFItemPtr item;
    if (!CreateItem(item, GetActionClass(static_cast<unsigned char>(code))))
        return nullptr;
    auto* action = static_cast<CAction*>(item.get());
    action->m_ActionCode = static_cast<std::uint8_t>(code);
    Append(std::move(item));
    return action;
}

void CActionsItem::BuildStarts()
{
    // m_Starts[k] is the byte offset of action k from the start of the list, with one extra entry
    // for the end: sizes {1,5,1} give starts {0,1,6,7}.
    m_Starts.assign(m_ActionSizes.size() + 1, 0);
    for (size_t k = 0; k < m_ActionSizes.size(); ++k)
        m_Starts[k + 1] = m_Starts[k] + m_ActionSizes[k];
}

long CActionsItem::GetIndexOffset(long index, long offset) const
{
    const long n = static_cast<long>(m_ActionSizes.size());
    // The offset counts from the end of action `index`, so `index` must have a next action. If
    // `index` is out of range or m_Starts does not match the sizes, the result is 0.
    if (index < 0 || index + 1 >= n || static_cast<long>(m_Starts.size()) != n + 1)
        return 0;
    const std::int64_t position = m_Starts[static_cast<size_t>(index + 1)] + offset;
    if (offset >= 0) {
        // The first action from index + 1 on that starts at or beyond the position.
        const auto first = m_Starts.begin() + index + 1;
        const auto last = m_Starts.begin() + n;
        const auto it = std::lower_bound(first, last, position);
        // With starts {0,1,6,7}, index 0 and offset 5, the position is 1+5 = 6; lower_bound over
        // {1,6} finds 6 at index 2. The end entry is left out of the search, so a position past
        // the last start gives 0.
        return it == last ? 0 : static_cast<long>(it - m_Starts.begin());
    }
    // The last action up to `index` that starts at or before the position.
    const auto first = m_Starts.begin();
    const auto last = m_Starts.begin() + index + 1;
    const auto it = std::upper_bound(first, last, position);
    // With starts {0,1,6,7}, index 1 and offset -1, the position is 6-1 = 5. upper_bound over
    // {0,1} runs off the end, which gives 1: the action whose bytes hold position 5.
    return it == first ? 0 : static_cast<long>(it - first) - 1;
}

long CActionsItem::GetBranchOffset(long index, long target) const
{
    const long n = static_cast<long>(m_ActionSizes.size());
    if (index < 0 || target < 0 || index + 1 >= n || target >= n || static_cast<long>(m_Starts.size()) != n + 1)
        return kNoOffset;
    // The result is the byte distance from the end of `index` to the start of `target`. With
    // starts {0,1,6,7}, index 0 and target 2 give 6-1 = 5; a backward target gives a negative
    // distance.
    return static_cast<long>(m_Starts[static_cast<size_t>(target)] - m_Starts[static_cast<size_t>(index + 1)]);
}

bool CActionsItem::ReadSWF(CSWFStream* s)
{
    // Framing reads raw bytes from the buffer, so any pending bit reads are dropped first.
    s->FlushBits();
    // Frame every record first, so that branches can be resolved while reading.
    m_ActionSizes.clear();
    const std::uint8_t* data = s->GetData();
    // A stream that has already run short frames as empty, which leaves a single 0 entry.
    const std::uint64_t size = s->GetDeficit() < 0 ? 0 : s->GetSize();
    std::uint64_t position = s->GetPosition();
    for (;;) {
        if (position >= size) {
            m_ActionSizes.push_back(0);
            break;
        }
        // A record is one code byte. Codes of 0x80 and above add a 16-bit little-endian length, so
        // the bytes 96 03 00 give a 6-byte record.
        const std::uint8_t code = data[position];
        if (code == 0) {
            m_ActionSizes.push_back(1);
            break;
        }
        std::uint64_t record = 1;
        if (code >= 0x80) {
            // For a record cut short, the entry that closes the framing is either the bytes left
            // (the header is cut) or 3 (the body overruns the data).
            if (position + 3 > size) {
                m_ActionSizes.push_back(static_cast<std::int32_t>(size - position));
                break;
            }
            record = 3 + (data[position + 1] | (data[position + 2] << 8));
            if (position + record > size) {
                m_ActionSizes.push_back(3);
                break;
            }
        }
        m_ActionSizes.push_back(static_cast<std::int32_t>(record));
        position += record;
    }
    BuildStarts();
    // The sizes as read are kept so that WriteSWF can tell whether any record changed size.
    m_SizesAsRead = m_ActionSizes;
    m_FramingFailed = false;
    // The base read's own result is ignored. The list read fails only when GetSWFItem could not
    // separate a record.
    CSWFItemsUnCountable::ReadSWF(s);
    return !m_FramingFailed;
}

bool CActionsItem::GetSWFItem(CSWFStream* s, SWFItemPtr& out, int)
{
    out.reset();
    // The data ended without an End action; the list is closed on writing.
    if (s->GetDataRest() <= 0)
        return false;
    CSWFStream body;
    std::uint8_t code = 0;
    // A record that cannot be separated marks the framing as failed, and ReadSWF then returns
    // false.
    if (!s->GetNextAction(&code, &body)) {
        m_FramingFailed = true;
        return false;
    }
    if (!CreateItem(out, GetActionClass(code)))
        return false;
    auto* action = static_cast<CAction*>(out.get());
    action->m_ActionCode = code;
    // The item reads only its own body stream, so it cannot read past its record.
    return ItemReadSWF(&body, action);
}

bool CActionsItem::PostSWFItem(CSWFStream* s, CSWFItem* item)
{
    // The list's closing item is written as a single zero byte.
    if (item == m_LastItem.get())
        return s->WriteU8(0);
    return WriteRecord(s, static_cast<CAction*>(item), m_Items->IndexOf(item), false);
}

bool CActionsItem::WriteSWF(CSWFStream* s)
{
    const int count = GetSize();
    // Every entry starts at 1, and the closing entry keeps that 1.
    m_ActionSizes.assign(static_cast<size_t>(count) + 1, 1);
    CSWFStream body;
    for (int i = 0; i < count; ++i) {
        CAction* action = GetAction(i);
        if (action == nullptr || !RecordBody(action, body))
            return false;
        // Codes below 0x80 take 1 byte; the rest take 3 plus their body, held to INT32_MAX.
        const std::uint64_t length = action->m_ActionCode >= 0x80 ? 3 + std::uint64_t(body.GetSize()) : 1;
        m_ActionSizes[static_cast<size_t>(i)] = static_cast<std::int32_t>(std::min<std::uint64_t>(length, INT32_MAX));
    }
    BuildStarts();
    // The closing entry differs when the script had no End action; it moves nothing.
    const bool changed = m_SizesAsRead.size() != m_ActionSizes.size()
        || !std::equal(m_ActionSizes.begin(), m_ActionSizes.end() - 1, m_SizesAsRead.begin());
    for (int i = 0; i < count; ++i)
        if (!WriteRecord(s, GetAction(i), i, changed))
            return false;
    return s->WriteU8(0);
}

void CActionsItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // The copy inherits the sizes as read, so its WriteSWF compares against the same framing.
    if (auto* c = CopyAs<CSWFItemsUnCountable>(this, parent, style, out))
        c->m_SizesAsRead = m_SizesAsRead;
}

CUnKnownAction::CUnKnownAction(CSWFObject* parent, unsigned char style)
    : CAction(parent, style), m_Data(std::make_unique<CDumpItem>(parent, kAnyStyle))
{
}

bool CUnKnownAction::ReadSWF(CSWFStream* s)
{
    // An unknown action keeps every byte left in its body, untouched.
    const long rest = s->GetDataRest();
    m_Data->SetReadingSize(rest > 0 ? static_cast<unsigned long>(rest) : 0);
    return m_Data->ReadSWF(s);
}

bool CUnKnownAction::WriteSWF(CSWFStream* s)
{
    return m_Data->WriteSWF(s);
}

void CUnKnownAction::SetData(const CDumpItem* data)
{
    Model::InstallCopy(m_Data, data, m_Parent, m_ItemStyle);
}

void CUnKnownAction::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // The copy takes the data through SetData, under its own parent and style.
    if (auto* c = CopyAs<CAction>(this, parent, style, out))
        c->SetData(m_Data.get());
}

void CUnKnownAction::Describe(CObjectDescriber& d) const
{
    CAction::Describe(d);
    d.Bytes("data", m_Data->m_Data->GetData(), m_Data->m_Data->GetSize());
}
