#pragma once

#include "LowCore/actions/Actions.h"

#include <cstdint>

// One condition record of a DefineButton2 button: the mouse transitions and the key
// that trigger it, and its script.
class CButtonCondActionItem : public CSWFItem {
public:
    CButtonCondActionItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CButtonCondActionItem; }
    // Reads the condition bits and, unless the record is empty, the script; false also
    // for a script without its End action, which would gain one on writing.
    bool ReadSWF(CSWFStream* s) override;
    // Fails (0x8019) on a key code that does not fit 7 bits.
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    // No key and no transition.
    bool IsEmpty() const override;
    // Clears the key and the transitions; the script stays.
    void SetEmpty() override;
    void SetActions(const CActionsItem* actions);

    std::uint8_t m_CondKeyPress = 0;          // 7 bits; 0 for no key
    bool m_CondOverDownToIdle = false;
    bool m_CondIdleToOverDown = false;
    bool m_CondOutDownToIdle = false;
    bool m_CondOutDownToOverDown = false;
    bool m_CondOverDownToOutDown = false;
    bool m_CondOverDownToOverUp = false;
    bool m_CondOverUpToOverDown = false;
    bool m_CondOverUpToIdle = false;
    bool m_CondIdleToOverUp = false;
    std::unique_ptr<CActionsItem> m_Actions;
};

// The condition records after a DefineButton2's button records, each preceded by the
// 16-bit offset to the next one (0 for the last). Each record is read up to where its
// offset says the next one starts, as the player finds them, and the last one up to
// the end of the data, with no record after it however early its End comes (one whose
// offset leaves no room for its conditions or runs past the data is read as far as its
// script goes); the offsets are rebuilt on writing.
class CButtonCondActionsItem : public CSWFItemsUnCountable {
public:
    CButtonCondActionsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CButtonCondActionsItem; }
    // Reads records up to the end of the data or an empty record. False when writing
    // would not give back the same bytes (a record failed, an offset disagrees with
    // where the record's script ends, or an empty record was read): the owning tag then
    // keeps its original bytes. The records read are kept either way.
    bool ReadSWF(CSWFStream* s) override;
    // Writes each non-empty record with its offset; the last one gets 0. Fails (0x8019)
    // on a record too long for its offset.
    bool WriteSWF(CSWFStream* s) override;
    bool GetSWFItem(CSWFStream* s, SWFItemPtr& out, int id) override;
    bool PostSWFItem(CSWFStream* s, CSWFItem* item) override;
    bool IsLastItem(const CSWFItem* item) const override { return item == nullptr || item->IsEmpty(); }

private:
    bool WriteRecord(CSWFStream* s, CSWFItem* item, bool last);
    int LastRecordIndex() const;

    bool m_Unfaithful = false;
};
