#pragma once

#include "LowCore/movie/DumpItems.h"
#include "LowCore/core/ObjectList.h"
#include "LowCore/movie/StringItems.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/movie/ValueItems.h"

#include <cstdint>

// The optional password digest of a protected movie, kept as stored.
class CProtectTag : public CTag {
public:
    CProtectTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CProtectTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetData(const CDumpItem* data);

    std::unique_ptr<CDumpItem> m_Data;
};

// The debugger markers keep their bodies as raw bytes under their own class ids.
class CEnableDebuggerTag : public CUnKnownTag {
public:
    using CUnKnownTag::CUnKnownTag;
    int GetClassID() const override { return ID_CEnableDebuggerTag; }
};

class CEnableDebugger2Tag : public CUnKnownTag {
public:
    using CUnKnownTag::CUnKnownTag;
    int GetClassID() const override { return ID_CEnableDebugger2Tag; }
};

// An exported or imported symbol: its name (the string) and character id.
class CAssetItem : public C0TrmStringItem {
public:
    using C0TrmStringItem::C0TrmStringItem;
    int GetClassID() const override { return ID_CAssetItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint16_t m_CharacterID = 0;
};

class CAssetsItem : public CSWFItemsWordCount {
public:
    CAssetsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CAssetsItem; }
};

// Base of the export and import tags; ExportAssets reads and writes as this.
class CAssetTag : public CTag {
public:
    CAssetTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CAssetTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetAssets(const CAssetsItem* assets);

    std::unique_ptr<CAssetsItem> m_Assets;

protected:
    bool ReadAssets(CSWFStream* s);
};

class CExportAssetsTag : public CAssetTag {
public:
    using CAssetTag::CAssetTag;
    int GetClassID() const override { return ID_CExportAssetsTag; }
};

class CImportAssetsTag : public CAssetTag {
public:
    CImportAssetsTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CImportAssetsTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetURL(const C0TrmStringItem* url);

    std::unique_ptr<C0TrmStringItem> m_URL;
};

class CImportAssets2Tag : public CImportAssetsTag {
public:
    using CImportAssetsTag::CImportAssetsTag;
    int GetClassID() const override { return ID_CImportAssets2Tag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint32_t m_Reserved1 = 1;    // 8 bits, expected 1
    std::uint32_t m_Reserved2 = 0;    // 8 bits, expected 0
};

class CFileAttributesTag : public CTag {
public:
    using CTag::CTag;
    int GetClassID() const override { return ID_CFileAttributesTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // The movie runs ActionScript 3 (the first of the three bits after the metadata flag).
    bool IsActionScript3() const { return (m_Reserved2 & 0x4) != 0; }

    std::uint32_t m_Reserved1 = 0;    // 3 bits
    std::uint8_t m_HasMetadata = 0;
    std::uint32_t m_Reserved2 = 0;    // 3 bits
    std::uint8_t m_UseNetwork = 0;
    std::uint32_t m_Reserved3 = 0;    // 24 bits
};

class CMetadataTag : public CTag {
public:
    CMetadataTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMetadataTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetMetadata(const C0TrmStringItem* metadata);

    std::unique_ptr<C0TrmStringItem> m_Metadata;
};

class CScriptLimitsTag : public CTag {
public:
    using CTag::CTag;
    int GetClassID() const override { return ID_CScriptLimitsTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint16_t m_MaxRecursionDepth = 0;
    std::uint16_t m_ScriptTimeoutSeconds = 0;
};

class CSetTabIndex : public CTag {
public:
    using CTag::CTag;
    int GetClassID() const override { return ID_CSetTabIndex; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint16_t m_Depth = 0;
    std::uint16_t m_TabIndex = 0;
};

// A character id and the class name bound to it.
class CIdNameRecordItem : public CSWFItem {
public:
    CIdNameRecordItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CIdNameRecordItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetName(const C0TrmStringItem* name);

    std::unique_ptr<C0TrmStringItem> m_Name;
    std::uint16_t m_CharacterID = 0;
};

class CIdNameMapItem : public CSWFItemsWordCount {
public:
    CIdNameMapItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CIdNameMapItem; }
};

class CSymbolClassTag : public CTag {
public:
    CSymbolClassTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CSymbolClassTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetMap(const CIdNameMapItem* map);

    std::unique_ptr<CIdNameMapItem> m_Map;
};

// ActionScript 3 bytecode, kept as stored.
class CDoAbcTag : public CTag {
public:
    CDoAbcTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDoAbcTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetData(const CDumpItem* data);

    std::unique_ptr<CDumpItem> m_Data;
};

class CDoAbc2Tag : public CDoAbcTag {
public:
    CDoAbc2Tag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDoAbc2Tag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetName(const C0TrmStringItem* name);

    std::uint32_t m_Flags = 0;
    std::unique_ptr<C0TrmStringItem> m_Name;
};

// The nine-slice grid of a character.
class CDefineScalingGridTag : public CTag {
public:
    CDefineScalingGridTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineScalingGridTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_CharacterID; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetSplitter(const CRectItem* splitter);

    std::uint16_t m_CharacterID = 0;
    std::unique_ptr<CRectItem> m_Splitter;
};
