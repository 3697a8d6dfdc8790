#pragma once

#include "LowCore/core/ModelSupport.h"
#include "LowCore/core/ObjectList.h"
#include "LowCore/core/RecordFields.h"
#include "LowCore/movie/DumpItems.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// A script: action records up to the End action (code 0). Branches are held twice:
// as the byte distance found in the file and as the index of the action the distance
// lands on. Writing recomputes every distance from its index, so records may grow or
// shrink between reading and writing.
//
// What a read cannot represent is not lost: an action whose operands fail to read,
// leave bytes over, or would not write back to the same bytes keeps its original
// body and is written back as it came (its branch distances still follow their
// targets when they were understood).
class CActionsItem : public CSWFItemsUnCountable {
public:
    CActionsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CActionsItem; }
    // Reads up to and including the End action. False only when a record could not
    // be framed (its length runs past the data): the bytes from there on are not in
    // the list, so the owner must keep its original bytes.
    bool ReadSWF(CSWFStream* s) override;
    // Writes every action with its distances recomputed, then the End byte. Fails
    // (0x8019) on a distance or body that does not fit its 16-bit field, on a target
    // index outside the list and on an End action in the middle of the list.
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    // Reads like ReadSWF, with the same reports and result, but hands each record to
    // `visit` with its index as soon as it is read and lets it go afterwards, so that a
    // long script is never held whole. The list keeps only its End action; branches and
    // blocks get their target indexes as in ReadSWF.
    using RecordVisitor = std::function<void(long index, CAction& record)>;
    bool ReadEach(CSWFStream* s, const RecordVisitor& visit);
    // Whether `record`, handed to a visitor of ReadEach at `index`, writes back to the
    // very bytes it was read from; `listBytes` is where the list's first record starts.
    bool WritesBackAsRead(long index, CAction& record, const std::uint8_t* listBytes);
    bool GetSWFItem(CSWFStream* s, SWFItemPtr& out, int id) override;
    bool ItemReadSWF(CSWFStream* s, CSWFItem* item) override;
    // Writes one action record at the action's position in the list.
    bool PostSWFItem(CSWFStream* s, CSWFItem* item) override;
    CSWFItem* Add(int code) override;
    bool IsLastItem(const CSWFItem* item) const override;
    void KeepReadItem(SWFItemPtr item, std::uint64_t consumed, std::uint64_t remaining) override;

    // The class of an action code (CUnKnownAction for codes without one).
    static int GetActionClass(unsigned char code);
    // The full size of the record that starts at `record`: its code alone below 0x80,
    // else the code, a 16-bit length and that many bytes (the three must be there).
    static std::size_t RecordSize(const std::uint8_t* record)
    {
        return record[0] < 0x80 ? 1 : 3 + (record[1] | (record[2] << 8));
    }
    // The index of the action that the byte distance `offset`, counted from the end
    // of action `index`, lands on: for a forward distance the first action starting at
    // or beyond it, for a backward one the last starting at or before it; 0 when none.
    long GetIndexOffset(long index, long offset) const;
    // The byte distance from the end of action `index` to the start of action
    // `target` (the End action, at index GetSize(), included). A branch back to itself
    // is minus its own size. kNoOffset when either index lies outside the list.
    long GetBranchOffset(long index, long target) const;
    static constexpr long kNoOffset = std::numeric_limits<long>::min();

    CAction* GetAction(int index) const { return static_cast<CAction*>(GetItem(index)); }
    // Whether the list was closed by an End action as read; one without (its data
    // ended first) gains the End byte on writing, so its owner keeps its original
    // bytes to write them back as they came.
    bool HasEndAction() const { return m_LastItem && m_LastItem->GetClassID() == ID_CEndAction; }
    // The bytes ReadSWF was given from the list's first record on, when they run past
    // the list: past its End, or on from a record whose length runs past them, where
    // the list stops. The player runs those that a branch or a function's body
    // reaches. Null when the list takes them all.
    const std::string* HeldBytes() const { return m_Held.get(); }

    // The full size of every record in list order, then 1 for the End record; built
    // by ReadSWF before the actions are read and rebuilt by WriteSWF before they are
    // written.
    std::vector<std::int32_t> m_ActionSizes;

private:
    void BuildStarts();
    // The index the record being read will have.
    long ReadingIndex() const { return m_Visit != nullptr ? m_Visited : GetSize(); }
    bool RecordBody(CAction* action, CSWFStream& body);
    bool WriteRecord(CSWFStream* s, CAction* action, long index, bool scriptChanged);

    // Where each record starts (prefix sums of m_ActionSizes), for constant-time
    // branch conversions.
    SmallObject::Vector<std::int64_t> m_Starts;
    // The sizes as read, to tell whether distances kept as read still mean the same.
    SmallObject::Vector<std::int32_t> m_SizesAsRead;
    bool m_FramingFailed = false;
    std::unique_ptr<const std::string> m_Held;
    // While ReadEach runs: where the records go, and how many went.
    const RecordVisitor* m_Visit = nullptr;
    long m_Visited = 0;
    // Reused for the write-back check of every action read, to spare an allocation each.
    CSWFStream m_Scratch;
};

// An action on its field list: described after its code.
template <class Self>
class TFieldAction : public TFieldRecord<Self, CAction> {
public:
    using TFieldRecord<Self, CAction>::TFieldRecord;

    void Describe(CObjectDescriber& d) const override
    {
        CAction::Describe(d);
        TFieldRecord<Self, CAction>::Describe(d);
    }
};

// An action whose code the model does not know, kept as its raw body.
class CUnKnownAction : public TFieldAction<CUnKnownAction> {
public:
    CUnKnownAction(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CUnKnownAction; }
    void SetData(const CDumpItem* data);

    template <class V>
    static void Fields(V& v)
    {
        v.Rest("data", &CUnKnownAction::m_Data, kAnyStyle);
    }

    std::unique_ptr<CDumpItem> m_Data;
};

// The actions without operands: no members, an empty body.
#define QUENBY_PLAIN_ACTION(Name)                                      \
    class Name : public CAction {                                      \
    public:                                                            \
        using CAction::CAction;                                        \
        int GetClassID() const override { return ID_##Name; }          \
    };

QUENBY_PLAIN_ACTION(CEndAction)
QUENBY_PLAIN_ACTION(CNextFrameAction)
QUENBY_PLAIN_ACTION(CPreviousFrameAction)
QUENBY_PLAIN_ACTION(CPlayAction)
QUENBY_PLAIN_ACTION(CStopAction)
QUENBY_PLAIN_ACTION(CToggleQualityAction)
QUENBY_PLAIN_ACTION(CStopSoundsAction)
QUENBY_PLAIN_ACTION(CAddAction)
QUENBY_PLAIN_ACTION(CSubtractAction)
QUENBY_PLAIN_ACTION(CMultiplyAction)
QUENBY_PLAIN_ACTION(CDivideAction)
QUENBY_PLAIN_ACTION(CEqualsAction)
QUENBY_PLAIN_ACTION(CLessAction)
QUENBY_PLAIN_ACTION(CAndAction)
QUENBY_PLAIN_ACTION(COrAction)
QUENBY_PLAIN_ACTION(CNotAction)
QUENBY_PLAIN_ACTION(CStringEqualsAction)
QUENBY_PLAIN_ACTION(CStringLengthAction)
QUENBY_PLAIN_ACTION(CStringExtractAction)
QUENBY_PLAIN_ACTION(CPopAction)
QUENBY_PLAIN_ACTION(CToIntegerAction)
QUENBY_PLAIN_ACTION(CGetVariableAction)
QUENBY_PLAIN_ACTION(CSetVariableAction)
QUENBY_PLAIN_ACTION(CSetTarget2Action)
QUENBY_PLAIN_ACTION(CStringAddAction)
QUENBY_PLAIN_ACTION(CGetPropertyAction)
QUENBY_PLAIN_ACTION(CSetPropertyAction)
QUENBY_PLAIN_ACTION(CCloneSpriteAction)
QUENBY_PLAIN_ACTION(CReMoveSpriteAction)
QUENBY_PLAIN_ACTION(CTraceAction)
QUENBY_PLAIN_ACTION(CStartDragAction)
QUENBY_PLAIN_ACTION(CEndDragAction)
QUENBY_PLAIN_ACTION(CStringLessAction)
QUENBY_PLAIN_ACTION(CThrowAction)
QUENBY_PLAIN_ACTION(CCastOpAction)
QUENBY_PLAIN_ACTION(CImplementsOpAction)
QUENBY_PLAIN_ACTION(CRandomNumberAction)
QUENBY_PLAIN_ACTION(CMBStringLengthAction)
QUENBY_PLAIN_ACTION(CCharToASCIIAction)
QUENBY_PLAIN_ACTION(CASCIIToCharAction)
QUENBY_PLAIN_ACTION(CGetTimeAction)
QUENBY_PLAIN_ACTION(CMBStringExtractAction)
QUENBY_PLAIN_ACTION(CMBCharToASCIIAction)
QUENBY_PLAIN_ACTION(CMBASCIIToCharAction)
QUENBY_PLAIN_ACTION(CDeleteAction)
QUENBY_PLAIN_ACTION(CDelete2Action)
QUENBY_PLAIN_ACTION(CDefineLocalAction)
QUENBY_PLAIN_ACTION(CCallFunctionAction)
QUENBY_PLAIN_ACTION(CReturnAction)
QUENBY_PLAIN_ACTION(CModuloAction)
QUENBY_PLAIN_ACTION(CNewObjectAction)
QUENBY_PLAIN_ACTION(CDefineLocal2Action)
QUENBY_PLAIN_ACTION(CInitArrayAction)
QUENBY_PLAIN_ACTION(CInitObjectAction)
QUENBY_PLAIN_ACTION(CTypeOfAction)
QUENBY_PLAIN_ACTION(CTargetPathAction)
QUENBY_PLAIN_ACTION(CEnumerateAction)
QUENBY_PLAIN_ACTION(CAdd2Action)
QUENBY_PLAIN_ACTION(CLess2Action)
QUENBY_PLAIN_ACTION(CEquals2Action)
QUENBY_PLAIN_ACTION(CToNumberAction)
QUENBY_PLAIN_ACTION(CToStringAction)
QUENBY_PLAIN_ACTION(CPushDuplicateAction)
QUENBY_PLAIN_ACTION(CStackSwapAction)
QUENBY_PLAIN_ACTION(CGetMemberAction)
QUENBY_PLAIN_ACTION(CSetMemberAction)
QUENBY_PLAIN_ACTION(CIncrementAction)
QUENBY_PLAIN_ACTION(CDecrementAction)
QUENBY_PLAIN_ACTION(CCallMethodAction)
QUENBY_PLAIN_ACTION(CNewMethodAction)
QUENBY_PLAIN_ACTION(CInstanceOfAction)
QUENBY_PLAIN_ACTION(CEnumerate2Action)
QUENBY_PLAIN_ACTION(CBitAndAction)
QUENBY_PLAIN_ACTION(CBitOrAction)
QUENBY_PLAIN_ACTION(CBitXorAction)
QUENBY_PLAIN_ACTION(CBitLShiftAction)
QUENBY_PLAIN_ACTION(CBitRShiftAction)
QUENBY_PLAIN_ACTION(CBitURShiftAction)
QUENBY_PLAIN_ACTION(CStrictEqualsAction)
QUENBY_PLAIN_ACTION(CGreaterAction)
QUENBY_PLAIN_ACTION(CStringGreaterAction)
QUENBY_PLAIN_ACTION(CExtendsAction)
// Code 0x9E: written with a length field of 0.
QUENBY_PLAIN_ACTION(CCallAction)
// Has no code of its own; made only from its class id.
QUENBY_PLAIN_ACTION(CCharToMBASCIIAction)

#undef QUENBY_PLAIN_ACTION
