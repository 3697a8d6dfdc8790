// The parts of an action list's reading and writing that know the operand actions:
// distances of branches, blocks and function bodies turned into indexes while
// reading and back into distances while writing. They stand apart from Actions.cpp
// because the operand actions themselves build on Actions.h.
#include "LowCore/actions/Actions.h"

#include "LowCore/actions/OperandActions.h"
#include "LowCore/core/SWFStream.h"

#include <cstring>
#include <type_traits>

namespace {

// Visits every (distance, index, valid flag) triple an action holds. Try's sizes are
// cumulative: its catch block ends try + catch bytes after the record.
template <class F>
void ForEachTarget(CAction* a, F&& f)
{
    switch (a->GetClassID()) {
    case ID_CIfAction:
    case ID_CJumpAction: {
        auto* b = static_cast<CBranchAction*>(a);
        f(static_cast<long>(b->m_BranchOffset), b->m_TargetIndex, b->m_TargetValid);
        break;
    }
    case ID_CWithAction: {
        auto* w = static_cast<CWithAction*>(a);
        f(static_cast<long>(w->m_Size), w->m_BlockEndIndex, w->m_BlockEndValid);
        break;
    }
    case ID_CDefineFunctionAction: {
        auto* d = static_cast<CDefineFunctionAction*>(a);
        f(static_cast<long>(d->m_CodeSize), d->m_BodyEndIndex, d->m_BodyEndValid);
        break;
    }
    case ID_CDefineFunction2Action: {
        auto* d = static_cast<CDefineFunction2Action*>(a);
        f(static_cast<long>(d->m_CodeSize), d->m_BodyEndIndex, d->m_BodyEndValid);
        break;
    }
    case ID_CTryAction: {
        auto* t = static_cast<CTryAction*>(a);
        const long tryEnd = t->m_TrySize;
        const long catchEnd = tryEnd + t->m_CatchSize;
        f(tryEnd, t->m_TryEndIndex, t->m_TryEndValid);
        f(catchEnd, t->m_CatchEndIndex, t->m_CatchEndValid);
        f(catchEnd + t->m_FinallySize, t->m_FinallyEndIndex, t->m_FinallyEndValid);
        break;
    }
    default:
        break;
    }
}

bool AnyTarget(CAction* a, bool valid)
{
    bool found = false;
    ForEachTarget(a, [&](long, std::int32_t&, bool& v) { found = found || v == valid; });
    return found;
}

// Stores a recomputed distance into a field of `bits` bits (signed or not); refuses a
// distance that does not fit rather than wrapping it.
template <class T>
bool StoreDistance(CAction* a, long distance, T& field)
{
    if (distance == CActionsItem::kNoOffset) {
        a->Report(kItemWriteFailed, a->m_ActionCode, 4, "%s", "branch target outside the script");
        return false;
    }
    const long low = std::is_signed_v<T> ? -32768 : 0;
    const long high = std::is_signed_v<T> ? 32767 : 65535;
    if (distance < low || distance > high) {
        a->Report(kItemWriteFailed, a->m_ActionCode, 4, "distance %ld does not fit its 16-bit field", distance);
        return false;
    }
    field = static_cast<T>(distance);
    return true;
}

// Recomputes the distances of action `i` from its target indexes; distances whose
// flag is clear stay as read.
bool Retarget(const CActionsItem& list, CAction* a, long i)
{
    switch (a->GetClassID()) {
    case ID_CIfAction:
    case ID_CJumpAction: {
        auto* b = static_cast<CBranchAction*>(a);
        std::int16_t d = static_cast<std::int16_t>(b->m_BranchOffset);
        if (b->m_TargetValid) {
            if (!StoreDistance(a, list.GetBranchOffset(i, b->m_TargetIndex), d))
                return false;
            b->m_BranchOffset = d;
        }
        return true;
    }
    case ID_CWithAction: {
        auto* w = static_cast<CWithAction*>(a);
        return !w->m_BlockEndValid || StoreDistance(a, list.GetBranchOffset(i, w->m_BlockEndIndex), w->m_Size);
    }
    case ID_CDefineFunctionAction: {
        auto* d = static_cast<CDefineFunctionAction*>(a);
        return !d->m_BodyEndValid || StoreDistance(a, list.GetBranchOffset(i, d->m_BodyEndIndex), d->m_CodeSize);
    }
    case ID_CDefineFunction2Action: {
        auto* d = static_cast<CDefineFunction2Action*>(a);
        return !d->m_BodyEndValid || StoreDistance(a, list.GetBranchOffset(i, d->m_BodyEndIndex), d->m_CodeSize);
    }
    case ID_CTryAction: {
        auto* t = static_cast<CTryAction*>(a);
        auto relative = [&](std::int32_t index, long before) {
            const long d = list.GetBranchOffset(i, index);
            return d == CActionsItem::kNoOffset ? d : d - before;
        };
        if (t->m_TryEndValid && !StoreDistance(a, list.GetBranchOffset(i, t->m_TryEndIndex), t->m_TrySize))
            return false;
        if (t->m_CatchEndValid && !StoreDistance(a, relative(t->m_CatchEndIndex, t->m_TrySize), t->m_CatchSize))
            return false;
        return !t->m_FinallyEndValid
            || StoreDistance(a, relative(t->m_FinallyEndIndex, long(t->m_TrySize) + t->m_CatchSize), t->m_FinallySize);
    }
    default:
        return true;
    }
}

} // namespace

bool CActionsItem::ItemReadSWF(CSWFStream* s, CSWFItem* item)
{
    auto* action = static_cast<CAction*>(item);
    if (action->GetClassID() == ID_CUnKnownAction)
        Report(kUnknownAction, action->m_ActionCode, 3);
    action->ResetUnclean();
    action->DropOriginalBody();
    const bool ok = CSWFItems::ItemReadSWF(s, action) && s->GetDeficit() >= 0;
    const long left = ok ? s->GetDataRest() : 0;
    if (ok && left > 0)
        action->Report(kLeftOver, static_cast<int>(left), 3);
    const long index = ReadingIndex();
    if (ok) {
        ForEachTarget(action, [&](long distance, std::int32_t& target, bool& valid) {
            target = static_cast<std::int32_t>(GetIndexOffset(index, distance));
            valid = GetBranchOffset(index, target) == distance;
            if (!valid)
                action->Report(kBadBranch, action->m_ActionCode, 3);
        });
    }
    // The members must give back the very bytes that were read; otherwise the record
    // is kept as it came. Distances of a record whose leading bytes the members do
    // reproduce still follow their targets.
    bool faithful = ok && left == 0 && !action->IsUnclean();
    bool prefixHolds = ok;
    if (ok) {
        CSWFStream& again = m_Scratch;
        again.Empty();
        const bool written = action->WriteSWF(&again);
        const unsigned long n = again.GetSize();
        prefixHolds = written && n <= s->GetSize() && (n == 0 || std::memcmp(again.GetData(), s->GetData(), n) == 0);
        faithful = faithful && prefixHolds && n == s->GetSize();
    }
    if (!faithful)
        action->KeepOriginalBody(s->GetData(), s->GetSize());
    if (!prefixHolds)
        ForEachTarget(action, [](long, std::int32_t&, bool& valid) { valid = false; });
    return ok;
}

bool CActionsItem::RecordBody(CAction* action, CSWFStream& body)
{
    body.Empty();
    const std::string* kept = action->GetOriginalBody();
    if (kept == nullptr)
        return ItemWriteSWF(&body, action);
    if (AnyTarget(action, true)) {
        // The members reproduce the kept body's leading bytes: write them with the
        // distances recomputed and keep the rest as it came.
        if (!ItemWriteSWF(&body, action))
            return false;
        const unsigned long n = body.GetSize();
        if (n <= kept->size())
            return body.WriteBuf(kept->data() + n, static_cast<unsigned long>(kept->size() - n));
        action->Report(kBadBranch, action->m_ActionCode, 3, "%s", "kept record written as read; its operands changed");
        body.Empty();
    }
    return body.WriteBuf(kept->data(), static_cast<unsigned long>(kept->size()));
}

bool CActionsItem::WriteRecord(CSWFStream* s, CAction* action, long index, bool scriptChanged)
{
    if (action == nullptr || action->m_ActionCode == 0) {
        Report(kItemWriteFailed, static_cast<int>(index), 4, "%s", "an End action inside the script would cut it short");
        return false;
    }
    if (!Retarget(*this, action, index))
        return false;
    if (scriptChanged && AnyTarget(action, false))
        action->Report(kBadBranch, action->m_ActionCode, 3, "%s", "distance written as read although the script changed");
    CSWFStream body;
    if (!RecordBody(action, body))
        return false;
    if (action->m_ActionCode >= 0x80 && body.GetSize() > 0xFFFF) {
        action->Report(kItemWriteFailed, static_cast<int>(body.GetSize()), 4, "%s", "record body longer than 65535 bytes");
        return false;
    }
    return s->AppendAction(action->m_ActionCode, &body);
}
