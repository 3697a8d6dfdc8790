#include "LowCore/display/ControlTags.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/ModelSupport.h"


namespace {

// A counted list read in full, with every item read cleanly.
bool ReadList(CSWFItems* list, CSWFStream* s)
{
    return list->ReadSWF(s) && !list->ItemReadFailed();
}

} // namespace

CProtectTag::CProtectTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Data(std::make_unique<CDumpItem>(parent, kAnyStyle))
{
}

bool CProtectTag::ReadSWF(CSWFStream* s)
{
    return Model::ReadRest(m_Data.get(), s);
}

bool CProtectTag::WriteSWF(CSWFStream* s)
{
    return m_Data->WriteSWF(s);
}

void CProtectTag::SetData(const CDumpItem* data)
{
    Model::InstallCopy(m_Data, data, m_Parent, kAnyStyle);
}

void CProtectTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out))
        c->SetData(m_Data.get());
}

void CProtectTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Bytes("data", m_Data->m_Data->GetData(), m_Data->m_Data->GetSize());
}

bool CAssetItem::ReadSWF(CSWFStream* s)
{
    if (!s->ReadU16(&m_CharacterID))
        return false;
    return C0TrmStringItem::ReadSWF(s);
}

bool CAssetItem::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_CharacterID) && C0TrmStringItem::WriteSWF(s);
}

void CAssetItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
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
    m_DefaultClassID = ID_CAssetItem;
}

CAssetTag::CAssetTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Assets(std::make_unique<CAssetsItem>(parent, style))
{
}

bool CAssetTag::ReadAssets(CSWFStream* s)
{
    return ReadList(m_Assets.get(), s);
}

bool CAssetTag::ReadSWF(CSWFStream* s)
{
    return ReadAssets(s);
}

bool CAssetTag::WriteSWF(CSWFStream* s)
{
    return m_Assets->WriteSWF(s);
}

void CAssetTag::SetAssets(const CAssetsItem* assets)
{
    Model::InstallCopy(m_Assets, assets, m_Parent, m_ItemStyle);
}

void CAssetTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out))
        c->SetAssets(m_Assets.get());
}

void CAssetTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Child("assets", m_Assets.get());
}

CImportAssetsTag::CImportAssetsTag(CSWFObject* parent, unsigned char style)
    : CAssetTag(parent, style), m_URL(std::make_unique<C0TrmStringItem>(parent, style))
{
}

bool CImportAssetsTag::ReadSWF(CSWFStream* s)
{
    return m_URL->ReadSWF(s) && ReadAssets(s);
}

bool CImportAssetsTag::WriteSWF(CSWFStream* s)
{
    return m_URL->WriteSWF(s) && m_Assets->WriteSWF(s);
}

void CImportAssetsTag::SetURL(const C0TrmStringItem* url)
{
    Model::InstallCopy(m_URL, url, m_Parent, m_ItemStyle);
}

void CImportAssetsTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CAssetTag>(this, parent, style, out))
        c->SetURL(m_URL.get());
}

void CImportAssetsTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Text("url", m_URL->GetStr());
    d.Child("assets", m_Assets.get());
}

bool CImportAssets2Tag::ReadSWF(CSWFStream* s)
{
    if (!m_URL->ReadSWF(s))
        return false;
    unsigned long first = 0;
    unsigned long second = 0;
    if (!CheckReserved(this, s, 8, &first, 1) || !CheckReserved(this, s, 8, &second, 0))
        return false;
    m_Reserved1 = static_cast<std::uint32_t>(first);
    m_Reserved2 = static_cast<std::uint32_t>(second);
    return ReadAssets(s);
}

bool CImportAssets2Tag::WriteSWF(CSWFStream* s)
{
    return m_URL->WriteSWF(s) && Model::WriteUnsigned(this, s, m_Reserved1, 8, "value") && Model::WriteUnsigned(this, s, m_Reserved2, 8, "value")
        && m_Assets->WriteSWF(s);
}

void CImportAssets2Tag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CImportAssetsTag>(this, parent, style, out)) {
        c->m_Reserved1 = m_Reserved1;
        c->m_Reserved2 = m_Reserved2;
    }
}

void CImportAssets2Tag::Describe(CObjectDescriber& d) const
{
    CImportAssetsTag::Describe(d);
    d.Field("reserved 1", static_cast<std::int64_t>(m_Reserved1));
    d.Field("reserved 2", static_cast<std::int64_t>(m_Reserved2));
}

bool CFileAttributesTag::ReadSWF(CSWFStream* s)
{
    unsigned long r1 = 0;
    unsigned long r2 = 0;
    unsigned long r3 = 0;
    if (!CheckReserved(this, s, 3, &r1, 0))
        return false;
    m_HasMetadata = Model::ReadFlag(s);
    if (!CheckReserved(this, s, 3, &r2, 0))
        return false;
    m_UseNetwork = Model::ReadFlag(s);
    if (!CheckReserved(this, s, 24, &r3, 0))
        return false;
    m_Reserved1 = static_cast<std::uint32_t>(r1);
    m_Reserved2 = static_cast<std::uint32_t>(r2);
    m_Reserved3 = static_cast<std::uint32_t>(r3);
    return Model::Clean(s);
}

bool CFileAttributesTag::WriteSWF(CSWFStream* s)
{
    return Model::WriteUnsigned(this, s, m_Reserved1, 3, "value") && Model::WriteFlag(s, m_HasMetadata)
        && Model::WriteUnsigned(this, s, m_Reserved2, 3, "value") && Model::WriteFlag(s, m_UseNetwork)
        && Model::WriteUnsigned(this, s, m_Reserved3, 24, "value") && Model::Clean(s);
}

void CFileAttributesTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_Reserved1 = m_Reserved1;
        c->m_HasMetadata = m_HasMetadata;
        c->m_Reserved2 = m_Reserved2;
        c->m_UseNetwork = m_UseNetwork;
        c->m_Reserved3 = m_Reserved3;
    }
}

void CFileAttributesTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("reserved 1", static_cast<std::int64_t>(m_Reserved1));
    d.Field("has metadata", static_cast<std::int64_t>(m_HasMetadata));
    d.Field("reserved 2", static_cast<std::int64_t>(m_Reserved2));
    d.Field("use network", static_cast<std::int64_t>(m_UseNetwork));
    d.Field("reserved 3", static_cast<std::int64_t>(m_Reserved3));
}

CMetadataTag::CMetadataTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Metadata(std::make_unique<C0TrmStringItem>(parent, style))
{
}

bool CMetadataTag::ReadSWF(CSWFStream* s)
{
    return m_Metadata->ReadSWF(s);
}

bool CMetadataTag::WriteSWF(CSWFStream* s)
{
    return m_Metadata->WriteSWF(s);
}

void CMetadataTag::SetMetadata(const C0TrmStringItem* metadata)
{
    Model::InstallCopy(m_Metadata, metadata, m_Parent, m_ItemStyle);
}

void CMetadataTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out))
        c->SetMetadata(m_Metadata.get());
}

void CMetadataTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Text("metadata", m_Metadata->GetStr());
}

bool CScriptLimitsTag::ReadSWF(CSWFStream* s)
{
    m_MaxRecursionDepth = s->GetU16();
    m_ScriptTimeoutSeconds = s->GetU16();
    return Model::Clean(s);
}

bool CScriptLimitsTag::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_MaxRecursionDepth) && s->WriteU16(m_ScriptTimeoutSeconds);
}

void CScriptLimitsTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_MaxRecursionDepth = m_MaxRecursionDepth;
        c->m_ScriptTimeoutSeconds = m_ScriptTimeoutSeconds;
    }
}

void CScriptLimitsTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("max recursion depth", static_cast<std::int64_t>(m_MaxRecursionDepth));
    d.Field("script timeout seconds", static_cast<std::int64_t>(m_ScriptTimeoutSeconds));
}

bool CSetTabIndex::ReadSWF(CSWFStream* s)
{
    m_Depth = s->GetU16();
    m_TabIndex = s->GetU16();
    return Model::Clean(s);
}

bool CSetTabIndex::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_Depth) && s->WriteU16(m_TabIndex);
}

void CSetTabIndex::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_Depth = m_Depth;
        c->m_TabIndex = m_TabIndex;
    }
}

void CSetTabIndex::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("depth", static_cast<std::int64_t>(m_Depth));
    d.Field("tab index", static_cast<std::int64_t>(m_TabIndex));
}

CIdNameRecordItem::CIdNameRecordItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_Name(std::make_unique<C0TrmStringItem>(parent, style))
{
}

bool CIdNameRecordItem::ReadSWF(CSWFStream* s)
{
    if (!s->ReadU16(&m_CharacterID))
        return false;
    return m_Name->ReadSWF(s);
}

bool CIdNameRecordItem::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_CharacterID) && m_Name->WriteSWF(s);
}

void CIdNameRecordItem::SetName(const C0TrmStringItem* name)
{
    Model::InstallCopy(m_Name, name, m_Parent, m_ItemStyle);
}

void CIdNameRecordItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->SetName(m_Name.get());
        c->m_CharacterID = m_CharacterID;
    }
}

void CIdNameRecordItem::Describe(CObjectDescriber& d) const
{
    d.Field("character id", static_cast<std::int64_t>(m_CharacterID));
    d.Text("name", m_Name->GetStr());
}

CIdNameMapItem::CIdNameMapItem(CSWFObject* parent, unsigned char style) : CSWFItemsWordCount(parent, style)
{
    m_DefaultClassID = ID_CIdNameRecordItem;
}

CSymbolClassTag::CSymbolClassTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Map(std::make_unique<CIdNameMapItem>(parent, style))
{
}

bool CSymbolClassTag::ReadSWF(CSWFStream* s)
{
    return ReadList(m_Map.get(), s);
}

bool CSymbolClassTag::WriteSWF(CSWFStream* s)
{
    return m_Map->WriteSWF(s);
}

void CSymbolClassTag::SetMap(const CIdNameMapItem* map)
{
    Model::InstallCopy(m_Map, map, m_Parent, m_ItemStyle);
}

void CSymbolClassTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out))
        c->SetMap(m_Map.get());
}

void CSymbolClassTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Child("symbols", m_Map.get());
}

CDoAbcTag::CDoAbcTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Data(std::make_unique<CDumpItem>(parent, kAnyStyle))
{
}

bool CDoAbcTag::ReadSWF(CSWFStream* s)
{
    return Model::ReadRest(m_Data.get(), s);
}

bool CDoAbcTag::WriteSWF(CSWFStream* s)
{
    return m_Data->WriteSWF(s);
}

void CDoAbcTag::SetData(const CDumpItem* data)
{
    Model::InstallCopy(m_Data, data, m_Parent, kAnyStyle);
}

void CDoAbcTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out))
        c->SetData(m_Data.get());
}

void CDoAbcTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Bytes("bytecode", m_Data->m_Data->GetData(), m_Data->m_Data->GetSize());
}

CDoAbc2Tag::CDoAbc2Tag(CSWFObject* parent, unsigned char style)
    : CDoAbcTag(parent, style), m_Name(std::make_unique<C0TrmStringItem>(parent, style))
{
}

bool CDoAbc2Tag::ReadSWF(CSWFStream* s)
{
    m_Flags = s->GetU32();
    // A name without its terminator would gain one on writing: keep such a body as
    // it came.
    if (!m_Name->ReadSWF(s))
        return false;
    return Model::ReadRest(m_Data.get(), s);
}

bool CDoAbc2Tag::WriteSWF(CSWFStream* s)
{
    return s->WriteU32(m_Flags) && m_Name->WriteSWF(s) && m_Data->WriteSWF(s);
}

void CDoAbc2Tag::SetName(const C0TrmStringItem* name)
{
    Model::InstallCopy(m_Name, name, m_Parent, m_ItemStyle);
}

void CDoAbc2Tag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CDoAbcTag>(this, parent, style, out)) {
        c->m_Flags = m_Flags;
        c->SetName(m_Name.get());
    }
}

void CDoAbc2Tag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("flags", static_cast<std::int64_t>(m_Flags));
    d.Text("name", m_Name->GetStr());
    d.Bytes("bytecode", m_Data->m_Data->GetData(), m_Data->m_Data->GetSize());
}

CDefineScalingGridTag::CDefineScalingGridTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Splitter(std::make_unique<CRectItem>(parent, style))
{
}

bool CDefineScalingGridTag::ReadSWF(CSWFStream* s)
{
    if (!s->ReadU16(&m_CharacterID))
        return false;
    return m_Splitter->ReadSWF(s);
}

bool CDefineScalingGridTag::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_CharacterID) && m_Splitter->WriteSWF(s);
}

void CDefineScalingGridTag::SetSplitter(const CRectItem* splitter)
{
    Model::InstallCopy(m_Splitter, splitter, m_Parent, m_ItemStyle);
}

void CDefineScalingGridTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_CharacterID = m_CharacterID;
        c->SetSplitter(m_Splitter.get());
    }
}

void CDefineScalingGridTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("character id", static_cast<std::int64_t>(m_CharacterID));
    d.Child("splitter", m_Splitter.get());
}
