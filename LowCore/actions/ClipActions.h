#pragma once

#include "LowCore/actions/Actions.h"

#include <cstdint>

// The events of a clip-action record: a 2-byte word in movies of version 5 and
// older (or outside a document), a 4-byte word from version 6 on. The boolean
// members are what users set and test; m_Flags is their packed form (bit b holds the
// event of bit b).
class CClipEventFlagsItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CClipEventFlagsItem; }
    bool ReadSWF(CSWFStream* s) override;
    // Fails (0x8019) when the 2-byte form cannot hold the events or kept bits.
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    // No event set (bits 0 to 18 of the packed members clear).
    bool IsEmpty() const override { return PackedFlags() == 0; }
    void SetEmpty() override { SetFlags32(0); }

    // Packs the members into m_Flags.
    void ApplyFlags() { m_Flags = PackedFlags(); }
    // Sets the members from m_Flags.
    void ApplyEvents();
    // Bits 0 to 18 of `flags` become the events (bits above are dropped).
    void SetFlags32(std::uint32_t flags);
    // The 16 bits become events 0 to 15; events 16 to 18 are cleared, unless the word
    // equals what the members hold already.
    void SetFlags16(std::uint16_t flags);
    std::uint32_t PackedFlags() const;
    // Whether the document's version asks for the 4-byte word.
    bool UsesLongForm() const;

    std::uint32_t m_Flags = 0;
    bool m_ClipEventConstruct = false;       // bit 18
    bool m_ClipEventKeyPress = false;        // bit 17, with the record's key code
    bool m_ClipEventDragOut = false;         // bit 16
    bool m_ClipEventDragOver = false;        // bit 15
    bool m_ClipEventRollOut = false;         // bit 14
    bool m_ClipEventRollOver = false;        // bit 13
    bool m_ClipEventReleaseOutside = false;  // bit 12
    bool m_ClipEventRelease = false;         // bit 11
    bool m_ClipEventPress = false;           // bit 10
    bool m_ClipEventInitialize = false;      // bit 9
    bool m_ClipEventData = false;            // bit 8
    bool m_ClipEventKeyUp = false;           // bit 7
    bool m_ClipEventKeyDown = false;         // bit 6
    bool m_ClipEventMouseUp = false;         // bit 5
    bool m_ClipEventMouseDown = false;       // bit 4
    bool m_ClipEventMouseMove = false;       // bit 3
    bool m_ClipEventUnload = false;          // bit 2
    bool m_ClipEventEnterFrame = false;      // bit 1
    bool m_ClipEventLoad = false;            // bit 0
    // Bits 19 to 31 of a 4-byte word: no event is known for them, so they are kept
    // as read (reported with 0x8009) and written back.
    std::uint32_t m_Reserved = 0;

private:
    template <class F>
    void ForEachEvent(F&& f);
};

// One clip-action record: its events, the key of a key-press event and the script.
class CClipActionsRecordItem : public CSWFItem {
public:
    CClipActionsRecordItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CClipActionsRecordItem; }
    // The body is the declared number of bytes. A size running past the data is cut
    // to what remains (0x8002) and the record is read from there, but the read fails
    // so that the owner keeps its original bytes; so does a body the script does not
    // use up or a script without its End action.
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    bool IsEmpty() const override { return m_EventFlags->IsEmpty(); }
    void SetEmpty() override;
    void SetEventFlags(const CClipEventFlagsItem* flags);
    void SetActions(const CActionsItem* actions);

    std::unique_ptr<CClipEventFlagsItem> m_EventFlags;
    std::uint8_t m_KeyCode = 0;
    std::unique_ptr<CActionsItem> m_Actions;
};

// The records, closed by a record without events.
class CClipActionsRecordsItem : public CSWFItemsUnCountable {
public:
    CClipActionsRecordsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CClipActionsRecordsItem; }
    // False when a record failed to read; the records read are kept.
    bool ReadSWF(CSWFStream* s) override;
    bool ItemReadSWF(CSWFStream* s, CSWFItem* item) override;

private:
    bool m_RecordFailed = false;
};

// The clip actions of a placed sprite.
class CClipActionsItem : public CSWFItem {
public:
    CClipActionsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CClipActionsItem; }
    // False when any part failed; the owning tag then keeps its original bytes.
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetAllEventFlags(const CClipEventFlagsItem* flags);
    void SetClipActionsRecords(const CClipActionsRecordsItem* records);

    // The 2 reserved bytes, kept as read (a non-zero value is reported with 0x8009).
    std::uint16_t m_Reserved = 0;
    // The union of the records' events as the file states it; not recomputed.
    std::unique_ptr<CClipEventFlagsItem> m_AllEventFlags;
    std::unique_ptr<CClipActionsRecordsItem> m_ClipActionsRecords;
};
