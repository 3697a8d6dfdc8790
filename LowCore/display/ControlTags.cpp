/*
 * Implements the parts of the control and symbol tags that their field lists do not cover:
 * constructors that build each owned member up front, setters that swap a member for a copy, the
 * asset record's own stream format, and the visitors that report character ids. An asset puts its
 * 16-bit id on the stream before the terminated string it inherits, and copies that id after the
 * base string is copied. The export, import and symbol-class tags walk their lists and hand each
 * id to the visitor, each tagged with the use that the tag implies.
 */
#include "LowCore/display/ControlTags.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/ModelSupport.h"

CProtectTag::CProtectTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_Data(std::make_unique<CDumpItem>(parent, kAnyStyle))
{
}

void CProtectTag::SetData(const CDumpItem* data)
{
    // The copy is made under kAnyStyle, the same style the constructor gave the member, so the
    // dump's style never follows the tag's item style.
    Model::InstallCopy(m_Data, data, m_Parent, kAnyStyle);
}

bool CAssetItem::ReadSWF(CSWFStream* s)
{
    // The id comes first on the stream. A failed read returns before the string is touched, so the
    // name is left as it was.
    if (!s->ReadU16(&m_CharacterID))
        return false;
    // The name follows as the inherited terminated string.
    return C0TrmStringItem::ReadSWF(s);
}

bool CAssetItem::WriteSWF(CSWFStream* s)
{
    // The && stops at the first failure, so no string bytes are written after a failed id.
    return s->WriteU16(m_CharacterID) && C0TrmStringItem::WriteSWF(s);
}

void CAssetItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // The id is set only when CopyAs yields a copy; otherwise the string copy is the whole result.
    if (auto* c = CopyAs<C0TrmStringItem>(this, parent, style, out))
        c->m_CharacterID = m_CharacterID;
}

void CAssetItem::Describe(CObjectDescriber& d) const
{
    d.Field("character id", static_cast<std::int64_t>(m_CharacterID));
    d.Text("name", GetStr());
}

CAssetsItem::CAssetsItem(CSWFObject* parent, unsigned char style) : CSWFItemsWordCount(parent, style)
{
    // The list's default class is the asset record, which carries the id ahead of its string.
    m_DefaultClassID = ID_CAssetItem;
}

CAssetTag::CAssetTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_Assets(std::make_unique<CAssetsItem>(parent, style))
{
}

void CAssetTag::SetAssets(const CAssetsItem* assets)
{
    // Like the constructor, the copy takes this tag's item style.
    Model::InstallCopy(m_Assets, assets, m_Parent, m_ItemStyle);
}

CImportAssetsTag::CImportAssetsTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_URL(std::make_unique<C0TrmStringItem>(parent, style))
{
}

void CImportAssetsTag::SetURL(const C0TrmStringItem* url)
{
    Model::InstallCopy(m_URL, url, m_Parent, m_ItemStyle);
}

void CImportAssets2Tag::Describe(CObjectDescriber& d) const
{
    CImportAssetsTag::Describe(d);
    d.Field("reserved 1", static_cast<std::int64_t>(m_Reserved1));
    d.Field("reserved 2", static_cast<std::int64_t>(m_Reserved2));
}

CMetadataTag::CMetadataTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_Metadata(std::make_unique<C0TrmStringItem>(parent, style))
{
}

void CMetadataTag::SetMetadata(const C0TrmStringItem* metadata)
{
    Model::InstallCopy(m_Metadata, metadata, m_Parent, m_ItemStyle);
}

CIdNameRecordItem::CIdNameRecordItem(CSWFObject* parent, unsigned char style)
    : TFieldRecord(parent, style), m_Name(std::make_unique<C0TrmStringItem>(parent, style))
{
}

void CIdNameRecordItem::SetName(const C0TrmStringItem* name)
{
    Model::InstallCopy(m_Name, name, m_Parent, m_ItemStyle);
}

CIdNameMapItem::CIdNameMapItem(CSWFObject* parent, unsigned char style) : CSWFItemsWordCount(parent, style)
{
    m_DefaultClassID = ID_CIdNameRecordItem;
}

CSymbolClassTag::CSymbolClassTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_Map(std::make_unique<CIdNameMapItem>(parent, style))
{
}

void CSymbolClassTag::SetMap(const CIdNameMapItem* map)
{
    Model::InstallCopy(m_Map, map, m_Parent, m_ItemStyle);
}

CDoAbcTag::CDoAbcTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_Data(std::make_unique<CDumpItem>(parent, kAnyStyle))
{
}

void CDoAbcTag::SetData(const CDumpItem* data)
{
    Model::InstallCopy(m_Data, data, m_Parent, kAnyStyle);
}

CDoAbc2Tag::CDoAbc2Tag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_Name(std::make_unique<C0TrmStringItem>(parent, style))
{
}

void CDoAbc2Tag::SetName(const C0TrmStringItem* name)
{
    Model::InstallCopy(m_Name, name, m_Parent, m_ItemStyle);
}

CDefineScalingGridTag::CDefineScalingGridTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_Splitter(std::make_unique<CRectItem>(parent, style))
{
}

void CDefineScalingGridTag::SetSplitter(const CRectItem* splitter)
{
    Model::InstallCopy(m_Splitter, splitter, m_Parent, m_ItemStyle);
}

// A missing list visits nothing, and any item that is not a CAssetItem is skipped rather than
// failing.
void CAssetTag::ForEachAssetId(const CharacterIdVisitor& visit, CharacterUse use)
{
    if (!m_Assets)
        return;
    for (int i = 0; i < m_Assets->GetSize(); ++i)
        if (auto* asset = dyn_cast<CAssetItem>(m_Assets->GetItem(i)))
            visit(asset->m_CharacterID, use);
}

// Exports and imports share one walk and differ only in the use they report: Names here, Imports
// in CImportAssetsTag.
void CAssetTag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    ForEachAssetId(visit, CharacterUse::Names);
}

void CImportAssetsTag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    ForEachAssetId(visit, CharacterUse::Imports);
}

// A missing map visits nothing.
void CSymbolClassTag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    if (!m_Map)
        return;
    // Records with id 0 and items that are not CIdNameRecordItem are skipped. For example, a map
    // holding (0, "Main") and (5, "Btn") reports only id 5.
    for (int i = 0; i < m_Map->GetSize(); ++i)
        if (auto* symbol = dyn_cast<CIdNameRecordItem>(m_Map->GetItem(i)); symbol && symbol->m_CharacterID != 0)
            visit(symbol->m_CharacterID, CharacterUse::Names);
}
