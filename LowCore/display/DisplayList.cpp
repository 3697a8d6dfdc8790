/*
 * Implements the display-list tags: PlaceObject in three versions, FrameLabel, FreeCharacter and
 * SetBackgroundColor. Optional members are held as unique_ptrs whose presence stands for their
 * flag. SetHas* creates or destroys them, and the writers derive several flag bits from that
 * presence rather than from stored bytes. PlaceObject2 keeps its colour transform, name and clip
 * actions in a Rare block that exists only while one of them does. PlaceObject3 reuses its flag,
 * field, copy and describe routines and adds its own flags and members around them. Each reader
 * handles the flags first, so the optional members exist before the fields that fill them. Every
 * later step is skipped once an earlier one fails.
 */
#include "LowCore/display/DisplayList.h"

#include "LowCore/actions/Actions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/ModelSupport.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/display/Filters.h"
#include "LowCore/movie/SWF.h"


namespace {

// Creates or destroys an optional member.
template <class T>
void SetPresence(std::unique_ptr<T>& member, bool has, CSWFObject* parent, unsigned char style)
{
    // When the member is already in the requested state, nothing is created or dropped, so an
    // existing member keeps its contents.
    if (has == (member != nullptr))
        return;
    if (has)
        member = std::make_unique<T>(parent, style);
    else
        member.reset();
}

// Reads an optional member while the reads before it went well.
template <class T>
void ReadMember(T* member, CSWFStream* s, bool& ok)
{
    // Once ok turns false, every later member read is skipped and the first failure is kept. A
    // null member simply means the field is absent.
    if (ok && member)
        ok = member->ReadSWF(s);
}

template <class T>
void WriteMember(T* member, CSWFStream* s, bool& ok)
{
    if (ok && member)
        ok = member->WriteSWF(s);
}

template <class T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& member, CSWFObject* parent, unsigned char style)
{
    // A null member stays null, so the copy keeps the same presence as the original.
    return member ? member->template Copy<T>(parent, style) : nullptr;
}

} // namespace

// PlaceObject.

CPlaceObjectTag::CPlaceObjectTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Matrix(std::make_unique<CMatrixItem>(parent, kAnyStyle))
{
}

void CPlaceObjectTag::SetHasColorTransform(bool has)
{
    // The transform is created under the tag's item style.
    SetPresence(m_ColorTransform, has, m_Parent, m_ItemStyle);
}

void CPlaceObjectTag::SetColorTransform(const CCXFormItem* transform)
{
    Model::InstallCopyOrRemove(m_ColorTransform, transform, m_Parent, m_ItemStyle);
}

CCXFormItem* CPlaceObjectTag::GetColorTransform()
{
    // Asking for the transform creates one when it is absent, so the result is never null.
    SetHasColorTransform(true);
    return m_ColorTransform.get();
}

bool CPlaceObjectTag::ReadSWF(CSWFStream* s)
{
    // Both ids are read before any check. The single Clean check that follows covers the two
    // reads.
    m_CharacterID = s->GetU16();
    m_Depth = s->GetU16();
    if (!Model::Clean(s) || !m_Matrix->ReadSWF(s))
        return false;
    // PlaceObject's colour transform has no flag: it is present only when bytes remain after the
    // matrix.
    if (s->GetDataRest() <= 0) {
        SetHasColorTransform(false);
        return Model::Clean(s);
    }
    SetHasColorTransform(true);
    // PlaceObject's transform is always read without alpha.
    m_ColorTransform->m_HasAlpha = false;
    const bool ok = m_ColorTransform->ReadSWF(s);
    // An empty transform is dropped just like a failed one, so it is not written back. A failed
    // read still returns false.
    if (!ok || m_ColorTransform->IsEmpty())
        SetHasColorTransform(false);
    return ok;
}

bool CPlaceObjectTag::WriteSWF(CSWFStream* s)
{
    if (!s->WriteU16(m_CharacterID) || !s->WriteU16(m_Depth) || !m_Matrix->WriteSWF(s))
        return false;
    // Writing mirrors the read: an absent or empty transform writes nothing after the matrix, so a
    // re-read finds no transform either.
    if (m_ColorTransform && !m_ColorTransform->IsEmpty()) {
        m_ColorTransform->m_HasAlpha = false;
        return m_ColorTransform->WriteSWF(s);
    }
    return Model::Clean(s);
}

void CPlaceObjectTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_CharacterID = m_CharacterID;
        c->m_Depth = m_Depth;
        Model::InstallCopy(c->m_Matrix, m_Matrix.get(), c->m_Parent, kAnyStyle);
        // A null transform removes the copy's member, so presence carries over.
        c->SetColorTransform(m_ColorTransform.get());
    }
}

void CPlaceObjectTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("character id", static_cast<std::int64_t>(m_CharacterID));
    d.Field("depth", static_cast<std::int64_t>(m_Depth));
    d.Child("matrix", m_Matrix.get());
    if (m_ColorTransform)
        d.Child("color transform", m_ColorTransform.get());
}

// PlaceObject2.

struct CPlaceObject2Tag::Rare {
    // Kept in the Rare block so that a placement without these members carries only a null
    // pointer.
    std::unique_ptr<CCXFormItem> colorTransform;
    std::unique_ptr<C0TrmStringItem> name;
    std::unique_ptr<CClipActionsItem> clipActions;
};

CPlaceObject2Tag::CPlaceObject2Tag(CSWFObject* parent, unsigned char style) : CTag(parent, style)
{
}

CPlaceObject2Tag::~CPlaceObject2Tag() = default;

CPlaceObject2Tag::Rare& CPlaceObject2Tag::MakeRare()
{
    // Creates the block on demand. Callers that may leave it empty call DropRareIfEmpty
    // afterwards.
    if (!m_Rare)
        m_Rare = std::make_unique<Rare>();
    return *m_Rare;
}

void CPlaceObject2Tag::DropRareIfEmpty()
{
    // Frees the block once all three members are null. This keeps the rule that m_Rare is null
    // exactly when none of them is present.
    if (m_Rare && !m_Rare->colorTransform && !m_Rare->name && !m_Rare->clipActions)
        m_Rare.reset();
}

const CCXFormItem* CPlaceObject2Tag::GetColorTransform() const
{
    return m_Rare ? m_Rare->colorTransform.get() : nullptr;
}

CCXFormItem* CPlaceObject2Tag::GetColorTransform()
{
    return m_Rare ? m_Rare->colorTransform.get() : nullptr;
}

const C0TrmStringItem* CPlaceObject2Tag::GetName() const
{
    return m_Rare ? m_Rare->name.get() : nullptr;
}

C0TrmStringItem* CPlaceObject2Tag::GetName()
{
    return m_Rare ? m_Rare->name.get() : nullptr;
}

const CClipActionsItem* CPlaceObject2Tag::GetClipActions() const
{
    return m_Rare ? m_Rare->clipActions.get() : nullptr;
}

CClipActionsItem* CPlaceObject2Tag::GetClipActions()
{
    return m_Rare ? m_Rare->clipActions.get() : nullptr;
}

void CPlaceObject2Tag::SetHasMatrix(bool has)
{
    // Only clearing the flag resets the matrix to its defaults. Setting the flag keeps the stored
    // values.
    if (!has)
        m_Matrix = {};
    m_HasMatrix = has ? 1 : 0;
}

void CPlaceObject2Tag::SetHasColorTransform(bool has)
{
    // The block is reshaped only when presence changes, so an existing transform keeps its values.
    if (has != (GetColorTransform() != nullptr)) {
        SetPresence(MakeRare().colorTransform, has, m_Parent, m_ItemStyle);
        DropRareIfEmpty();
    }
    // Every PlaceObject2 transform carries alpha, unlike PlaceObject's, and this holds even when
    // the transform already existed.
    if (CCXFormItem* transform = GetColorTransform())
        transform->m_HasAlpha = true;
}

void CPlaceObject2Tag::SetHasName(bool has)
{
    if (has == (GetName() != nullptr))
        return;
    SetPresence(MakeRare().name, has, m_Parent, kAnyStyle);
    DropRareIfEmpty();
}

void CPlaceObject2Tag::SetHasClipActions(bool has)
{
    if (has == (GetClipActions() != nullptr))
        return;
    SetPresence(MakeRare().clipActions, has, m_Parent, kAnyStyle);
    DropRareIfEmpty();
}

void CPlaceObject2Tag::SetClipActions(const CClipActionsItem* actions)
{
    // With nothing to remove, returning early avoids MakeRare building a block only to drop it
    // again.
    if (!actions && !GetClipActions())
        return;
    Model::InstallCopyOrRemove(MakeRare().clipActions, actions, m_Parent, m_ItemStyle);
    DropRareIfEmpty();
}

void CPlaceObject2Tag::SetMatrix(const MatrixFields* matrix)
{
    m_Matrix = matrix ? *matrix : MatrixFields();
    m_HasMatrix = matrix ? 1 : 0;
}

void CPlaceObject2Tag::SetColorTransform(const CCXFormItem* transform)
{
    // Same early return as SetClipActions: a null transform with none present leaves m_Rare
    // untouched.
    if (!transform && !GetColorTransform())
        return;
    Model::InstallCopyOrRemove(MakeRare().colorTransform, transform, m_Parent, m_ItemStyle);
    DropRareIfEmpty();
}

void CPlaceObject2Tag::SetName(const C0TrmStringItem* name)
{
    // A null name is ignored here. Only SetHasName(false) removes a name.
    if (!name)
        return;
    Model::InstallCopy(MakeRare().name, name, m_Parent, m_ItemStyle);
    DropRareIfEmpty();
}

void CPlaceObject2Tag::SetID(unsigned short id)
{
    if (id != GetID())
        m_CharacterID = id;
}

void CPlaceObject2Tag::ReadFlags(CSWFStream* s)
{
    // The flag byte's bits, in order: clip actions, clip depth, name, ratio, colour transform,
    // matrix, character, move. The presence flags create or drop their members right away, so the
    // field reads that follow find them.
    SetHasClipActions(Model::ReadFlag(s) == 1);
    m_HasClipDepth = Model::ReadFlag(s);
    SetHasName(Model::ReadFlag(s) == 1);
    m_HasRatio = Model::ReadFlag(s);
    SetHasColorTransform(Model::ReadFlag(s) == 1);
    SetHasMatrix(Model::ReadFlag(s) == 1);
    m_HasCharacter = Model::ReadFlag(s);
    m_Move = Model::ReadFlag(s);
}

bool CPlaceObject2Tag::WriteFlags(CSWFStream* s)
{
    // The clip-actions, name and transform bits come from member presence, so they always match
    // what WriteCharacterToClipDepth writes.
    return s->WriteBits(GetClipActions() ? 1 : 0, 1) && Model::WriteFlag(s, m_HasClipDepth) && s->WriteBits(GetName() ? 1 : 0, 1)
        && Model::WriteFlag(s, m_HasRatio) && s->WriteBits(GetColorTransform() ? 1 : 0, 1)
        && Model::WriteFlag(s, m_HasMatrix) && Model::WriteFlag(s, m_HasCharacter) && Model::WriteFlag(s, m_Move);
}

bool CPlaceObject2Tag::ReadCharacterToClipDepth(CSWFStream* s)
{
    // The id is read only when the character flag is set. The one Clean check that follows covers
    // it.
    if (m_HasCharacter)
        m_CharacterID = s->GetU16();
    bool ok = Model::Clean(s);
    if (ok && m_HasMatrix) {
        // The matrix is read through a temporary item and kept as plain fields in m_Matrix.
        CMatrixItem matrix(m_Parent, kAnyStyle);
        ok = matrix.ReadSWF(s);
        m_Matrix = matrix;
    }
    // Alpha is set before the read, so the transform's byte layout includes alpha.
    CCXFormItem* transform = GetColorTransform();
    if (transform)
        transform->m_HasAlpha = true;
    ReadMember(transform, s, ok);
    // The fields run in a fixed order: character, matrix, transform, ratio, name, clip depth.
    // PlaceObject3 uses the same order through this method.
    if (ok && m_HasRatio)
        m_Ratio = s->GetU16();
    ReadMember(GetName(), s, ok);
    if (ok && m_HasClipDepth)
        m_ClipDepth = s->GetU16();
    return ok && Model::Clean(s);
}

bool CPlaceObject2Tag::WriteCharacterToClipDepth(CSWFStream* s)
{
    bool ok = !Model::IsSet(m_HasCharacter) || s->WriteU16(m_CharacterID);
    if (ok && m_HasMatrix)
        ok = CMatrixItem(m_Parent, kAnyStyle, m_Matrix).WriteSWF(s);
    CCXFormItem* transform = GetColorTransform();
    if (transform)
        transform->m_HasAlpha = true;
    WriteMember(transform, s, ok);
    if (ok && Model::IsSet(m_HasRatio))
        ok = s->WriteU16(m_Ratio);
    WriteMember(GetName(), s, ok);
    if (ok && Model::IsSet(m_HasClipDepth))
        ok = s->WriteU16(m_ClipDepth);
    return ok;
}

bool CPlaceObject2Tag::ReadSWF(CSWFStream* s)
{
    ReadFlags(s);
    // The depth follows the flag byte, ahead of every optional field.
    m_Depth = s->GetU16();
    bool ok = Model::Clean(s) && ReadCharacterToClipDepth(s);
    // Clip actions are the last field, read only if everything before them succeeded.
    ReadMember(GetClipActions(), s, ok);
    return ok && Model::Clean(s);
}

bool CPlaceObject2Tag::WriteSWF(CSWFStream* s)
{
    // WriteFlags writes the same flag byte that ReadFlags consumes, so a written tag reads back
    // with the same members present.
    bool ok = WriteFlags(s) && s->WriteU16(m_Depth) && WriteCharacterToClipDepth(s);
    WriteMember(GetClipActions(), s, ok);
    return ok && Model::Clean(s);
}

void CPlaceObject2Tag::CopyTo(CPlaceObject2Tag& c) const
{
    c.m_HasCharacter = m_HasCharacter;
    c.m_HasClipDepth = m_HasClipDepth;
    c.m_HasRatio = m_HasRatio;
    c.m_Move = m_Move;
    c.m_Depth = m_Depth;
    c.SetID(m_CharacterID);
    c.SetMatrix(GetMatrix());
    c.m_Ratio = m_Ratio;
    // Clearing the block first ensures that none of the target's old transform, name or actions
    // survives the copy.
    c.m_Rare.reset();
    if (m_Rare) {
        Rare& rare = c.MakeRare();
        // The transform is copied under the target's item style. The name and actions use
        // kAnyStyle, as SetHasName and SetHasClipActions create them.
        rare.colorTransform = CopyOf(m_Rare->colorTransform, c.m_Parent, c.m_ItemStyle);
        rare.name = CopyOf(m_Rare->name, c.m_Parent, kAnyStyle);
        rare.clipActions = CopyOf(m_Rare->clipActions, c.m_Parent, kAnyStyle);
    }
    c.m_ClipDepth = m_ClipDepth;
}

void CPlaceObject2Tag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out))
        CopyTo(*c);
}

// Shared by PlaceObject3, which describes its own members around these lines.
void CPlaceObject2Tag::DescribeFields(CObjectDescriber& d) const
{
    d.Field("move", static_cast<std::int64_t>(m_Move));
    d.Field("depth", static_cast<std::int64_t>(m_Depth));
    if (m_HasCharacter)
        d.Field("character id", static_cast<std::int64_t>(m_CharacterID));
    if (m_HasMatrix) {
        const CMatrixItem matrix(m_Parent, kAnyStyle, m_Matrix);
        d.Child("matrix", &matrix);
    }
    if (const CCXFormItem* transform = GetColorTransform())
        d.Child("color transform", transform);
    if (m_HasRatio)
        d.Field("ratio", static_cast<std::int64_t>(m_Ratio));
    if (const C0TrmStringItem* name = GetName())
        d.Text("name", name->GetStr());
    if (m_HasClipDepth)
        d.Field("clip depth", static_cast<std::int64_t>(m_ClipDepth));
    if (const CClipActionsItem* actions = GetClipActions())
        d.Child("clip actions", actions);
}

void CPlaceObject2Tag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    DescribeFields(d);
}

// PlaceObject3.

CPlaceObject3Tag::CPlaceObject3Tag(CSWFObject* parent, unsigned char) : CPlaceObject2Tag(parent, 4)
{
}

CPlaceObject3Tag::~CPlaceObject3Tag() = default;

void CPlaceObject3Tag::SetHasClassName(bool has)
{
    // The class name is created under kAnyStyle, as SetClassName copies it.
    SetPresence(m_ClassName, has, m_Parent, kAnyStyle);
}

void CPlaceObject3Tag::SetHasFilterList(bool has)
{
    SetPresence(m_FilterList, has, m_Parent, m_ItemStyle);
}

void CPlaceObject3Tag::SetFilterList(const CFilterListItem* filters)
{
    Model::InstallCopyOrRemove(m_FilterList, filters, m_Parent, m_ItemStyle);
}

void CPlaceObject3Tag::SetClassName(const C0TrmStringItem* name)
{
    Model::InstallCopyOrRemove(m_ClassName, name, m_Parent, kAnyStyle);
}

void CPlaceObject3Tag::SetHasBackgroundColor(bool has)
{
    SetPresence(m_BackgroundColor, has, m_Parent, m_ItemStyle);
}

void CPlaceObject3Tag::SetBackgroundColor(const CColorItem* color)
{
    Model::InstallCopyOrRemove(m_BackgroundColor, color, m_Parent, m_ItemStyle);
    // The background colour always carries alpha, whether it was set or copied.
    if (m_BackgroundColor)
        m_BackgroundColor->m_HasAlpha = true;
}

bool CPlaceObject3Tag::ReadSWF(CSWFStream* s)
{
    ReadFlags(s);
    // A single reserved bit leads the second flag byte. CheckReserved reads it and expects 0.
    unsigned long reserved = 0;
    if (!CheckReserved(this, s, 1, &reserved, 0))
        return false;
    m_Reserved = static_cast<std::uint32_t>(reserved);
    // A flag of a later version whose field this model does not hold.
    if (m_Reserved != 0)
        MarkUnclean();
    // The rest of the second byte: background colour, visible, image, class name, cache as bitmap,
    // blend mode, filter list. Together with the reserved bit that makes 8 bits.
    SetHasBackgroundColor(Model::ReadFlag(s) == 1);
    m_HasVisible = Model::ReadFlag(s);
    m_HasImage = Model::ReadFlag(s);
    SetHasClassName(Model::ReadFlag(s) == 1);
    m_HasCacheAsBitmap = Model::ReadFlag(s);
    m_HasBlendMode = Model::ReadFlag(s);
    SetHasFilterList(Model::ReadFlag(s) == 1);
    // The depth follows both flag bytes.
    m_Depth = s->GetU16();
    if (!Model::Clean(s))
        return false;
    bool ok = true;
    // The class name is read before the PlaceObject2 fields.
    ReadMember(m_ClassName.get(), s, ok);
    ok = ok && ReadCharacterToClipDepth(s);
    if (ok && m_FilterList)
        ok = m_FilterList->ReadSWF(s) && !m_FilterList->ItemReadFailed();
    // Blend mode, cache-as-bitmap and visible are one byte each, in this order, read only while ok
    // holds.
    if (ok && m_HasBlendMode)
        m_BlendMode = s->GetU8();
    if (ok && m_HasCacheAsBitmap)
        m_BitmapCache = s->GetU8();
    if (ok && m_HasVisible)
        m_Visible = s->GetU8();
    // The background colour comes after those bytes, and the clip actions come last.
    ReadMember(m_BackgroundColor.get(), s, ok);
    ReadMember(GetClipActions(), s, ok);
    return ok && Model::Clean(s);
}

bool CPlaceObject3Tag::WriteSWF(CSWFStream* s)
{
    // The first byte and the second byte's bits are written in the order ReadSWF reads them. The
    // presence bits come from the members, as in WriteFlags.
    bool ok = WriteFlags(s) && Model::WriteUnsigned(this, s, m_Reserved, 1, "value")
        && s->WriteBits(m_BackgroundColor ? 1 : 0, 1) && Model::WriteFlag(s, m_HasVisible) && Model::WriteFlag(s, m_HasImage)
        && s->WriteBits(m_ClassName ? 1 : 0, 1) && Model::WriteFlag(s, m_HasCacheAsBitmap)
        && Model::WriteFlag(s, m_HasBlendMode) && s->WriteBits(m_FilterList ? 1 : 0, 1) && s->WriteU16(m_Depth);
    WriteMember(m_ClassName.get(), s, ok);
    ok = ok && WriteCharacterToClipDepth(s);
    WriteMember(m_FilterList.get(), s, ok);
    // The blend mode is written as 8 bits, the width of the byte it was read from.
    if (ok && Model::IsSet(m_HasBlendMode))
        ok = Model::WriteUnsigned(this, s, m_BlendMode, 8, "value");
    if (ok && Model::IsSet(m_HasCacheAsBitmap))
        ok = s->WriteU8(m_BitmapCache);
    if (ok && Model::IsSet(m_HasVisible))
        ok = s->WriteU8(m_Visible);
    // Alpha is set before the write, so the colour is written with its alpha component.
    if (m_BackgroundColor)
        m_BackgroundColor->m_HasAlpha = true;
    WriteMember(m_BackgroundColor.get(), s, ok);
    WriteMember(GetClipActions(), s, ok);
    return ok && Model::Clean(s);
}

void CPlaceObject3Tag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        // CopyTo handles the PlaceObject2 part. Everything below copies PlaceObject3's own
        // members.
        CopyTo(*c);
        c->m_Reserved = m_Reserved;
        c->m_HasImage = m_HasImage;
        c->m_HasCacheAsBitmap = m_HasCacheAsBitmap;
        c->m_HasBlendMode = m_HasBlendMode;
        c->SetFilterList(m_FilterList.get());
        c->m_BlendMode = m_BlendMode;
        c->SetClassName(m_ClassName.get());
        c->m_BitmapCache = m_BitmapCache;
        c->m_HasVisible = m_HasVisible;
        c->m_Visible = m_Visible;
        c->SetBackgroundColor(m_BackgroundColor.get());
    }
}

void CPlaceObject3Tag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    if (m_ClassName)
        d.Text("class name", m_ClassName->GetStr());
    DescribeFields(d);
    if (m_FilterList)
        d.Child("filters", m_FilterList.get());
    if (m_HasBlendMode)
        d.Field("blend mode", static_cast<std::int64_t>(m_BlendMode));
    if (m_HasCacheAsBitmap)
        d.Field("bitmap cache", static_cast<std::int64_t>(m_BitmapCache));
    if (m_HasVisible)
        d.Field("visible", static_cast<std::int64_t>(m_Visible));
    if (m_BackgroundColor)
        d.Child("background color", m_BackgroundColor.get());
}

// RemoveObject and RemoveObject2.

// FrameLabel.

namespace {

// Named anchors exist from version 6 on; a label outside a document is taken as one
// of a current movie.
bool AnchorsAllowed(const CSWFObject* object)
{
    // A negative version is taken as no document. For example, version 5 gives false, while 6 or
    // -1 gives true.
    const int version = Model::SWFVersionOf(object);
    return version < 0 || version > 5;
}

} // namespace

CFrameLabelTag::CFrameLabelTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Name(std::make_unique<C0TrmStringItem>(parent, kAnyStyle))
{
}

void CFrameLabelTag::SetData(const C0TrmStringItem* name)
{
    Model::InstallCopy(m_Name, name, m_Parent, kAnyStyle);
}

void CFrameLabelTag::SetHasNamedAnchorFlag(bool has)
{
    // An unchanged flag returns at once, so the report below is not repeated.
    if (has == (m_HasNamedAnchorFlag == 1))
        return;
    m_HasNamedAnchorFlag = has ? 1 : 0;
    // In an older movie the flag is still set, but the bad value is reported.
    if (has && !AnchorsAllowed(this))
        Report(kBadValue, 1, 1, "HasNamedAnchorFlag");
}

bool CFrameLabelTag::ReadSWF(CSWFStream* s)
{
    // A failed name, or no bytes after it, means the tag has no anchor byte.
    const bool named = m_Name->ReadSWF(s);
    if (!named || s->GetDataRest() <= 0) {
        SetHasNamedAnchorFlag(false);
        return named;
    }
    SetHasNamedAnchorFlag(true);
    // The byte is read only when bytes remain after the name.
    m_NamedAnchor = s->GetU8();
    // An older movie cannot write the byte back: keep the body as it came.
    if (!AnchorsAllowed(this))
        MarkUnclean();
    return Model::Clean(s);
}

bool CFrameLabelTag::WriteSWF(CSWFStream* s)
{
    if (!m_Name->WriteSWF(s))
        return false;
    // The anchor byte is written only when it is flagged and the version allows it. In every other
    // case the name is the whole body.
    if (Model::IsSet(m_HasNamedAnchorFlag) && AnchorsAllowed(this))
        return s->WriteU8(m_NamedAnchor);
    return Model::Clean(s);
}

void CFrameLabelTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->SetData(m_Name.get());
        // Copying the flag through its setter repeats the version check for the copy's own
        // document.
        c->SetHasNamedAnchorFlag(m_HasNamedAnchorFlag == 1);
        c->m_NamedAnchor = m_NamedAnchor;
    }
}

void CFrameLabelTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Text("name", m_Name->GetStr());
    if (m_HasNamedAnchorFlag)
        d.Field("named anchor", static_cast<std::int64_t>(m_NamedAnchor));
}

// FreeCharacter.

bool CFreeCharacterTag::ReadSWF(CSWFStream* s)
{
    m_CharacterIDs.clear();
    // Each id takes 2 bytes. With 5 bytes left, two ids are read and one byte stays for the Clean
    // check.
    while (s->GetDataRest() >= 2)
        m_CharacterIDs.push_back(s->GetU16());
    return Model::Clean(s);
}

bool CFreeCharacterTag::WriteSWF(CSWFStream* s)
{
    // The ids are written back in the same order they were read, with no count.
    for (std::uint16_t id : m_CharacterIDs)
        if (!s->WriteU16(id))
            return false;
    return Model::Clean(s);
}

void CFreeCharacterTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out))
        c->m_CharacterIDs = m_CharacterIDs;
}

void CFreeCharacterTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    for (std::uint16_t id : m_CharacterIDs)
        d.Field("character id", static_cast<std::int64_t>(id));
}

// SetBackgroundColor.

CSetBackGroundColorTag::CSetBackGroundColorTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_Color(std::make_unique<CColorItem>(parent, kRGBStyle))
{
}

void CSetBackGroundColorTag::SetColor(const CColorItem* color)
{
    // The colour is always copied under kRGBStyle, matching the constructor, whatever the tag's
    // style.
    Model::InstallCopy(m_Color, color, m_Parent, kRGBStyle);
}

void CFreeCharacterTag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    // Every id in the list is reported as freed, duplicates included.
    for (std::uint16_t& id : m_CharacterIDs)
        visit(id, CharacterUse::Frees);
}
