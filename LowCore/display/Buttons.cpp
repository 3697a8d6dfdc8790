/*
 * Reads and writes the records that place characters in a button's states, and the four button
 * tags that hold or add to them, between an SWF stream and the object model. Every object carries
 * a style: kButtonStyle selects the DefineButton layout and kButton2Style the DefineButton2
 * layout, whose records also carry a colour transform, a filter list and a blend mode. A record's
 * optional parts are owned pointers, made or dropped on demand by the SetHas methods, so read,
 * write, copy and describe all test for their presence. The tags read and write their record lists
 * through ReadRecords and WriteRecords, which first give the list the tag's style. DefineButton2
 * finds its actions through an offset that WriteSWF patches once the records' length is known. The
 * ForEach methods report the character ids a tag refers to.
 */
#include "LowCore/display/Buttons.h"

#include "LowCore/actions/Actions.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/ModelSupport.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/display/Filters.h"
#include "LowCore/media/Sounds.h"

namespace {

// Item styles that choose a record's layout. Only kButton2Style records carry a colour transform,
// filters and a blend mode.
constexpr unsigned char kButtonStyle = 5;
constexpr unsigned char kButton2Style = 6;

} // namespace

// Button records.

CButtonRecord::CButtonRecord(CSWFObject* parent, unsigned char style) : CSWFItem(parent, style)
{
    // Only a DefineButton2-style record starts out with a colour transform.
    SetHasColorTransform(style == kButton2Style);
}

CButtonRecord::~CButtonRecord() = default;

// An empty record has all four state flags clear. ReadSWF and WriteSWF stop after its flag byte,
// and MakeCopy and Describe skip its other fields.
bool CButtonRecord::IsEmpty() const
{
    return !m_StateHitTest && !m_StateDown && !m_StateOver && !m_StateUp;
}

// Clears the flags and drops every optional part. The character id, depth, reserved bits and blend
// mode value stay as they were until something overwrites them.
void CButtonRecord::SetEmpty()
{
    m_StateHitTest = m_StateDown = m_StateOver = m_StateUp = 0;
    m_HasBlendMode = 0;
    m_Matrix.reset();
    m_ColorTransform.reset();
    m_FilterList.reset();
}

// Keeps colour transform presence in step with the style. Switching to kButton2Style creates one,
// and switching to any other style drops it.
void CButtonRecord::SetItemStyle(unsigned char style)
{
    CSWFItem::SetItemStyle(style);
    SetHasColorTransform(style == kButton2Style);
}

// Does nothing when presence already matches, so an existing matrix keeps its values. A new matrix
// is made with kAnyStyle, while the colour transform and filter list take the record's style.
void CButtonRecord::SetHasMatrix(bool has)
{
    if (has == (m_Matrix != nullptr))
        return;
    if (has)
        m_Matrix = std::make_unique<CMatrixItem>(m_Parent, kAnyStyle);
    else
        m_Matrix.reset();
}

void CButtonRecord::SetHasColorTransform(bool has)
{
    if (has == (m_ColorTransform != nullptr))
        return;
    if (has)
        m_ColorTransform = std::make_unique<CCXFormItem>(m_Parent, m_ItemStyle);
    else
        m_ColorTransform.reset();
}

void CButtonRecord::SetHasFilterList(bool has)
{
    if (has == (m_FilterList != nullptr))
        return;
    if (has)
        m_FilterList = std::make_unique<CFilterListItem>(m_Parent, m_ItemStyle);
    else
        m_FilterList.reset();
}

// MakeCopy uses these setters so that the copy gets parts of its own in the record's parent and
// style.
void CButtonRecord::SetMatrix(const CMatrixItem* matrix)
{
    Model::InstallCopyOrRemove(m_Matrix, matrix, m_Parent, m_ItemStyle);
}

void CButtonRecord::SetColorTransform(const CCXFormItem* transform)
{
    Model::InstallCopyOrRemove(m_ColorTransform, transform, m_Parent, m_ItemStyle);
}

void CButtonRecord::SetFilterList(const CFilterListItem* filters)
{
    Model::InstallCopyOrRemove(m_FilterList, filters, m_Parent, m_ItemStyle);
}

// Creates an empty matrix if the record has none, so this getter never returns null. Calling it
// also changes what WriteSWF and Describe see.
CMatrixItem* CButtonRecord::GetMatrix()
{
    SetHasMatrix(true);
    return m_Matrix.get();
}

// Also creates a transform in a DefineButton-style record. WriteSWF skips it there, but Describe
// shows it.
CCXFormItem* CButtonRecord::GetColorTransform()
{
    SetHasColorTransform(true);
    return m_ColorTransform.get();
}

// SetEmpty runs first so that no part or flag from an earlier read survives. The flag byte holds,
// in order: two reserved bits, the blend mode flag, the filter list flag, then hit test, down,
// over and up.
bool CButtonRecord::ReadSWF(CSWFStream* s)
{
    SetEmpty();
    unsigned long reserved = 0;
    // The two reserved bits are kept in m_Reserved so that WriteSWF puts back whatever the movie
    // had.
    if (!CheckReserved(this, s, 2, &reserved, 0))
        return false;
    m_Reserved = static_cast<std::uint32_t>(reserved);
    m_HasBlendMode = Model::ReadFlag(s);
    // Filter list presence is decided here, before the states, and is used only later when a
    // DefineButton2 record reads its filters.
    SetHasFilterList(Model::ReadFlag(s) == 1);
    m_StateHitTest = Model::ReadFlag(s);
    m_StateDown = Model::ReadFlag(s);
    m_StateOver = Model::ReadFlag(s);
    m_StateUp = Model::ReadFlag(s);
    if (IsEmpty())
        return Model::Clean(s);
    // The id and depth are read without a check of their own. The Model::Clean call after them
    // decides whether the record failed.
    m_CharacterID = s->GetU16();
    m_PlaceDepth = s->GetU16();
    SetHasMatrix(true);
    if (!Model::Clean(s) || !m_Matrix->ReadSWF(s))
        return false;
    // DefineButton records end after the matrix.
    if (m_ItemStyle != kButton2Style)
        return Model::Clean(s);
    SetHasColorTransform(true);
    // In a DefineButton2 record the colour transform carries alpha, unlike the DefineButtonCxform
    // tag, which reads its transform without alpha.
    m_ColorTransform->m_HasAlpha = true;
    if (!m_ColorTransform->ReadSWF(s))
        return false;
    // The list must both read and report no failed item. Otherwise the whole record fails.
    if (m_FilterList && (!m_FilterList->ReadSWF(s) || m_FilterList->ItemReadFailed()))
        return false;
    if (m_HasBlendMode)
        m_BlendMode = s->GetU8();
    return Model::Clean(s);
}

// Mirrors ReadSWF. The filter flag is taken from whether a filter list is present, not from a
// stored flag, so the flag always matches the data that follows.
bool CButtonRecord::WriteSWF(CSWFStream* s)
{
    bool ok = Model::WriteUnsigned(this, s, m_Reserved, 2, "value") && Model::WriteFlag(s, m_HasBlendMode)
        && s->WriteBits(m_FilterList ? 1 : 0, 1) && Model::WriteFlag(s, m_StateHitTest)
        && Model::WriteFlag(s, m_StateDown) && Model::WriteFlag(s, m_StateOver) && Model::WriteFlag(s, m_StateUp);
    // An empty record, or one whose flag byte failed, ends here.
    if (!ok || IsEmpty())
        return ok && Model::Clean(s);
    ok = s->WriteU16(m_CharacterID) && s->WriteU16(m_PlaceDepth);
    // A record without its matrix or (in DefineButton2) its colour transform would
    // not read back: an identity stands in for the missing one.
    ok = ok && (m_Matrix ? m_Matrix->WriteSWF(s) : CMatrixItem(m_Parent, kAnyStyle).WriteSWF(s));
    // A DefineButton-style record stops after the matrix, even if it holds a colour transform.
    if (m_ItemStyle != kButton2Style)
        return ok && Model::Clean(s);
    // The alpha flag is forced on the record's own transform as well, so writing changes
    // m_ColorTransform->m_HasAlpha.
    CCXFormItem identity(m_Parent, m_ItemStyle);
    CCXFormItem* transform = m_ColorTransform ? m_ColorTransform.get() : &identity;
    transform->m_HasAlpha = true;
    ok = ok && transform->WriteSWF(s);
    if (ok && m_FilterList)
        ok = m_FilterList->WriteSWF(s);
    if (ok && Model::IsSet(m_HasBlendMode))
        ok = Model::WriteUnsigned(this, s, m_BlendMode, 8, "value");
    return ok && Model::Clean(s);
}

// Nothing is copied when CopyAs yields no copy. Reserved bits and states are always copied.
void CButtonRecord::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    auto* c = CopyAs<CSWFItem>(this, parent, style, out);
    if (c == nullptr)
        return;
    c->m_Reserved = m_Reserved;
    c->m_StateHitTest = m_StateHitTest;
    c->m_StateDown = m_StateDown;
    c->m_StateOver = m_StateOver;
    c->m_StateUp = m_StateUp;
    // An empty source gives a copy with no parts. Its id and depth are left as the copy already
    // had them.
    if (IsEmpty()) {
        c->m_Matrix.reset();
        c->m_ColorTransform.reset();
        c->m_FilterList.reset();
        c->m_HasBlendMode = 0;
        return;
    }
    c->m_CharacterID = m_CharacterID;
    c->m_PlaceDepth = m_PlaceDepth;
    // The source stays as it is; a copy of a record without matrix gets an identity.
    if (m_Matrix)
        c->SetMatrix(m_Matrix.get());
    else
        c->SetHasMatrix(true);
    // The source's pointers are passed as they are, null when the source lacks that part.
    c->SetColorTransform(m_ColorTransform.get());
    c->SetFilterList(m_FilterList.get());
    c->m_HasBlendMode = m_HasBlendMode;
    if (m_HasBlendMode)
        c->m_BlendMode = m_BlendMode;
}

// The states are always listed and the reserved bits only when they are nonzero. An empty record
// shows nothing more.
void CButtonRecord::Describe(CObjectDescriber& d) const
{
    d.Field("hit test", static_cast<std::int64_t>(m_StateHitTest));
    d.Field("down", static_cast<std::int64_t>(m_StateDown));
    d.Field("over", static_cast<std::int64_t>(m_StateOver));
    d.Field("up", static_cast<std::int64_t>(m_StateUp));
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    if (IsEmpty())
        return;
    d.Field("character id", static_cast<std::int64_t>(m_CharacterID));
    d.Field("depth", static_cast<std::int64_t>(m_PlaceDepth));
    d.Child("matrix", m_Matrix.get());
    if (m_ColorTransform)
        d.Child("color transform", m_ColorTransform.get());
    if (m_FilterList)
        d.Child("filters", m_FilterList.get());
    if (m_HasBlendMode)
        d.Field("blend mode", static_cast<std::int64_t>(m_BlendMode));
}

// The list's default class is the record class, and ForEachCharacterId reports only items that
// cast to it.
CButtonRecordsItem::CButtonRecordsItem(CSWFObject* parent, unsigned char style)
    : CSWFItemsUnCountable(parent, style)
{
    m_DefaultClassID = ID_CButtonRecord;
}

namespace {

// Reads the records in the button's style; a record that did not read fails the tag,
// so that its body is kept as it came.
bool ReadRecords(CButtonRecordsItem* records, unsigned char style, CSWFStream* s)
{
    // The style is set before reading so that every record takes the tag's layout, even if the
    // list was installed from a tag of the other kind.
    records->SetItemStyle(style);
    return records->ReadSWF(s) && !records->ItemReadFailed() && Model::Clean(s);
}

// The style is set again before writing, for the same reason as in ReadRecords.
bool WriteRecords(CButtonRecordsItem* records, unsigned char style, CSWFStream* s)
{
    records->SetItemStyle(style);
    return records->WriteSWF(s);
}

} // namespace

// DefineButton.

CDefineButtonTag::CDefineButtonTag(CSWFObject* parent, unsigned char)
    : CTag(parent, kButtonStyle),
      m_Characters(std::make_unique<CButtonRecordsItem>(parent, kButtonStyle)),
      m_Actions(std::make_unique<CActionsItem>(parent, kButtonStyle))
{
}

CDefineButtonTag::~CDefineButtonTag() = default;

// The body is the button id, the records, then the actions to the end of the body. An id or record
// failure returns before any action is read.
bool CDefineButtonTag::ReadSWF(CSWFStream* s)
{
    if (!s->ReadU16(&m_CharacterID) || !ReadRecords(m_Characters.get(), kButtonStyle, s))
        return false;
    const bool ok = m_Actions->ReadSWF(s) && Model::Clean(s);
    // A script that ends without its End action would gain one on writing.
    const CSWFItem* end = m_Actions->GetLastItem();
    // This check runs even when the action read failed. An empty action list also counts as
    // missing its End.
    if (end == nullptr || end->GetClassID() != ID_CEndAction)
        MarkUnclean();
    return ok;
}

// Unlike DefineButton2, there is no offset field: the actions follow straight after the records.
bool CDefineButtonTag::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_CharacterID) && WriteRecords(m_Characters.get(), kButtonStyle, s) && m_Actions->WriteSWF(s);
}

// MakeCopy goes through these setters so that the copy owns lists in its own parent and style.
void CDefineButtonTag::SetCharacters(const CButtonRecordsItem* characters)
{
    Model::InstallCopy(m_Characters, characters, m_Parent, m_ItemStyle);
}

void CDefineButtonTag::SetActions(const CActionsItem* actions)
{
    Model::InstallCopy(m_Actions, actions, m_Parent, m_ItemStyle);
}

// Nothing is copied when CopyAs yields no copy.
void CDefineButtonTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_CharacterID = m_CharacterID;
        c->SetCharacters(m_Characters.get());
        c->SetActions(m_Actions.get());
    }
}

void CDefineButtonTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("character id", static_cast<std::int64_t>(m_CharacterID));
    d.Child("records", m_Characters.get());
    d.Child("actions", m_Actions.get());
}

// DefineButton2.

CDefineButton2Tag::CDefineButton2Tag(CSWFObject* parent, unsigned char)
    : CTag(parent, kButton2Style),
      m_Characters(std::make_unique<CButtonRecordsItem>(parent, kButton2Style)),
      m_Actions(std::make_unique<CButtonCondActionsItem>(parent, kButton2Style))
{
}

CDefineButton2Tag::~CDefineButton2Tag() = default;

// The body holds the id (bytes 0 to 1), seven reserved bits and the track-as-menu bit (byte 2),
// the action offset (bytes 3 to 4), then the records. start marks byte 0 so that the offset can be
// resolved against it.
bool CDefineButton2Tag::ReadSWF(CSWFStream* s)
{
    const unsigned long start = s->GetPosition();
    m_CharacterID = s->GetU16();
    unsigned long reserved = 0;
    if (!Model::Clean(s) || !CheckReserved(this, s, 7, &reserved, 0))
        return false;
    m_Reserved = static_cast<std::uint32_t>(reserved);
    m_TrackAsMenu = Model::ReadFlag(s);
    const std::uint16_t actionOffset = s->GetU16();
    if (!Model::Clean(s) || !ReadRecords(m_Characters.get(), kButton2Style, s))
        return false;
    bool ok = true;
    // The actions are emptied first, so a zero offset leaves the tag with no actions.
    m_Actions->SetEmpty();
    if (actionOffset != 0) {
        // The offset counts from its own field, at body byte 3.
        const std::uint64_t target = std::uint64_t{start} + 3 + actionOffset;
        // A target past the data fails the tag before the stream is moved. A target before the
        // records' end is still moved to.
        if (target > s->GetSize())
            return false;
        // Written back, the offset would point right after the records.
        if (target != s->GetPosition())
            MarkUnclean();
        s->SetPosition(static_cast<unsigned long>(target));
        ok = m_Actions->ReadSWF(s);
    }
    // Bytes left after the actions are reported, but they do not fail the tag.
    if (s->GetDataRest() > 0)
        Report(kLeftOver, 0, 3);
    return ok && Model::Clean(s);
}

// The offset is written as 0 first and patched once the records' length is known. With no actions
// it stays 0, which ReadSWF reads as no actions.
bool CDefineButton2Tag::WriteSWF(CSWFStream* s)
{
    const unsigned long start = s->GetPosition();
    if (!s->WriteU16(m_CharacterID) || !Model::WriteUnsigned(this, s, m_Reserved, 7, "value") || !Model::WriteFlag(s, m_TrackAsMenu)
        || !s->WriteU16(0))
        return false;
    const bool records = WriteRecords(m_Characters.get(), kButton2Style, s);
    if (m_Actions->IsEmpty())
        return records;
    const unsigned long end = s->GetPosition();
    // Example: with start at 100 and records ending at 130, the offset is 27, which is written at
    // byte 103.
    const std::uint64_t offset = std::uint64_t{end} - start - 3;
    // The field holds 16 bits, so records longer than that fail the tag with a report.
    if (offset > 0xFFFF) {
        Report(kItemWriteFailed, static_cast<int>(offset), 4, "%s", "button records too long for ActionOffset");
        return false;
    }
    // The stream goes back to the offset field and then returns to the end, so the actions follow
    // the records.
    s->SetPosition(start + 3);
    const bool placed = s->WriteU16(static_cast<std::uint16_t>(offset));
    s->SetPosition(end);
    // A record failure is returned only here, after the offset has been patched.
    return placed && records && m_Actions->WriteSWF(s);
}

void CDefineButton2Tag::SetCharacters(const CButtonRecordsItem* characters)
{
    Model::InstallCopy(m_Characters, characters, m_Parent, m_ItemStyle);
}

void CDefineButton2Tag::SetActions(const CButtonCondActionsItem* actions)
{
    Model::InstallCopy(m_Actions, actions, m_Parent, m_ItemStyle);
}

// The track-as-menu flag and the reserved bits are copied as well, so the copy writes the same
// byte 2.
void CDefineButton2Tag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_CharacterID = m_CharacterID;
        c->SetCharacters(m_Characters.get());
        c->SetActions(m_Actions.get());
        c->m_TrackAsMenu = m_TrackAsMenu;
        c->m_Reserved = m_Reserved;
    }
}

void CDefineButton2Tag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("character id", static_cast<std::int64_t>(m_CharacterID));
    d.Field("track as menu", static_cast<std::int64_t>(m_TrackAsMenu));
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    d.Child("records", m_Characters.get());
    d.Child("conditions", m_Actions.get());
}

// DefineButtonCxform.

CDefineButtonCXFormTag::CDefineButtonCXFormTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_ButtonColorTransform(std::make_unique<CCXFormItem>(parent, kAnyStyle))
{
}

// The DefineButtonCxform transform has no alpha, unlike the one in a DefineButton2 record.
bool CDefineButtonCXFormTag::ReadSWF(CSWFStream* s)
{
    if (!s->ReadU16(&m_ButtonID))
        return false;
    m_ButtonColorTransform->m_HasAlpha = false;
    return m_ButtonColorTransform->ReadSWF(s);
}

// The no-alpha flag is forced again because SetButtonColorTransform may have installed a copy of a
// transform that had alpha.
bool CDefineButtonCXFormTag::WriteSWF(CSWFStream* s)
{
    m_ButtonColorTransform->m_HasAlpha = false;
    return s->WriteU16(m_ButtonID) && m_ButtonColorTransform->WriteSWF(s);
}

void CDefineButtonCXFormTag::SetButtonColorTransform(const CCXFormItem* transform)
{
    // The transform is installed with kAnyStyle, not the tag's style, as in the constructor.
    Model::InstallCopy(m_ButtonColorTransform, transform, m_Parent, kAnyStyle);
}

void CDefineButtonCXFormTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_ButtonID = m_ButtonID;
        c->SetButtonColorTransform(m_ButtonColorTransform.get());
    }
}

void CDefineButtonCXFormTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("button id", static_cast<std::int64_t>(m_ButtonID));
    d.Child("color transform", m_ButtonColorTransform.get());
}

// DefineButtonSound.

CDefineButtonSoundTag::CDefineButtonSoundTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style),
      m_ButtonSoundInfo0(std::make_unique<CSoundInfoItem>(parent, style)),
      m_ButtonSoundInfo1(std::make_unique<CSoundInfoItem>(parent, style)),
      m_ButtonSoundInfo2(std::make_unique<CSoundInfoItem>(parent, style)),
      m_ButtonSoundInfo3(std::make_unique<CSoundInfoItem>(parent, style))
{
}

CDefineButtonSoundTag::~CDefineButtonSoundTag() = default;

// There are four slots in a fixed order. Each is a sound id, and an info record follows only a
// nonzero id. Model::Clean at the end decides the outcome of all the reads.
bool CDefineButtonSoundTag::ReadSWF(CSWFStream* s)
{
    m_ButtonID = s->GetU16();
    std::uint16_t* chars[] = {&m_ButtonSoundChar0, &m_ButtonSoundChar1, &m_ButtonSoundChar2, &m_ButtonSoundChar3};
    CSoundInfoItem* infos[] = {m_ButtonSoundInfo0.get(), m_ButtonSoundInfo1.get(), m_ButtonSoundInfo2.get(),
                               m_ButtonSoundInfo3.get()};
    for (int i = 0; i < 4; ++i) {
        *chars[i] = s->GetU16();
        if (*chars[i] != 0)
            infos[i]->ReadSWF(s);
    }
    return Model::Clean(s);
}

// Writes the slots in the same order as ReadSWF, stopping at the first failed write. An info is
// written only after a nonzero id, so a zero slot's info is never written.
bool CDefineButtonSoundTag::WriteSWF(CSWFStream* s)
{
    const std::uint16_t chars[] = {m_ButtonSoundChar0, m_ButtonSoundChar1, m_ButtonSoundChar2, m_ButtonSoundChar3};
    CSoundInfoItem* infos[] = {m_ButtonSoundInfo0.get(), m_ButtonSoundInfo1.get(), m_ButtonSoundInfo2.get(),
                               m_ButtonSoundInfo3.get()};
    bool ok = s->WriteU16(m_ButtonID);
    for (int i = 0; i < 4 && ok; ++i) {
        ok = s->WriteU16(chars[i]);
        if (ok && chars[i] != 0)
            ok = infos[i]->WriteSWF(s);
    }
    return ok && Model::Clean(s);
}

void CDefineButtonSoundTag::SetButtonSoundInfo0(const CSoundInfoItem* info)
{
    Model::InstallCopy(m_ButtonSoundInfo0, info, m_Parent, m_ItemStyle);
}

void CDefineButtonSoundTag::SetButtonSoundInfo1(const CSoundInfoItem* info)
{
    Model::InstallCopy(m_ButtonSoundInfo1, info, m_Parent, m_ItemStyle);
}

void CDefineButtonSoundTag::SetButtonSoundInfo2(const CSoundInfoItem* info)
{
    Model::InstallCopy(m_ButtonSoundInfo2, info, m_Parent, m_ItemStyle);
}

void CDefineButtonSoundTag::SetButtonSoundInfo3(const CSoundInfoItem* info)
{
    Model::InstallCopy(m_ButtonSoundInfo3, info, m_Parent, m_ItemStyle);
}

void CDefineButtonSoundTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_ButtonID = m_ButtonID;
        c->m_ButtonSoundChar0 = m_ButtonSoundChar0;
        c->m_ButtonSoundChar1 = m_ButtonSoundChar1;
        c->m_ButtonSoundChar2 = m_ButtonSoundChar2;
        c->m_ButtonSoundChar3 = m_ButtonSoundChar3;
        c->SetButtonSoundInfo0(m_ButtonSoundInfo0.get());
        c->SetButtonSoundInfo1(m_ButtonSoundInfo1.get());
        c->SetButtonSoundInfo2(m_ButtonSoundInfo2.get());
        c->SetButtonSoundInfo3(m_ButtonSoundInfo3.get());
    }
}

void CDefineButtonSoundTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("button id", static_cast<std::int64_t>(m_ButtonID));
    const std::uint16_t chars[] = {m_ButtonSoundChar0, m_ButtonSoundChar1, m_ButtonSoundChar2, m_ButtonSoundChar3};
    const CSoundInfoItem* infos[] = {m_ButtonSoundInfo0.get(), m_ButtonSoundInfo1.get(), m_ButtonSoundInfo2.get(),
                                     m_ButtonSoundInfo3.get()};
    // Transition names in slot order, from slot 0 to slot 3.
    const char* names[] = {"over up to idle", "idle to over up", "over up to over down", "over down to over up"};
    for (int i = 0; i < 4; ++i) {
        d.Field(names[i], static_cast<std::int64_t>(chars[i]));
        if (chars[i] != 0)
            d.Child("sound info", infos[i]);
    }
}

// Items that are not button records are skipped. Every record's id is reported as Shows, whatever
// its states.
void CButtonRecordsItem::ForEachCharacterId(const CharacterIdVisitor& visit)
{
    for (int i = 0; i < GetSize(); ++i)
        if (auto* record = dyn_cast<CButtonRecord>(GetItem(i)))
            visit(record->m_CharacterID, CharacterUse::Shows);
}

// Both button tags share the record list's visitor, so they report the same ids for the same
// records.
void CDefineButtonTag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    if (m_Characters)
        m_Characters->ForEachCharacterId(visit);
}

void CDefineButton2Tag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    if (m_Characters)
        m_Characters->ForEachCharacterId(visit);
}

// Zero marks an empty slot and is skipped. Each sound id is reported as Shows, like the record
// ids.
void CDefineButtonSoundTag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    for (std::uint16_t* sound : {&m_ButtonSoundChar0, &m_ButtonSoundChar1, &m_ButtonSoundChar2, &m_ButtonSoundChar3})
        if (*sound != 0)
            visit(*sound, CharacterUse::Shows);
}
