/*
 * Declares the movie-control and symbol tags. For most of them, the stream layout comes from a
 * static Fields template: it names the members in the order they occur in the body, with a width
 * and default for each reserved bit group. Tags that hold an opaque body use Rest with kAnyStyle,
 * which keeps every remaining byte. String and child members take the record style. The export and
 * import tags share one asset list. Import tags put a URL ahead of that list, and ImportAssets2
 * adds two reserved bytes between the URL and the list. A few tags instead override ReadSWF,
 * WriteSWF or the id visitors, and those overrides are implemented in the matching source file.
 */
#pragma once

#include "LowCore/core/ObjectList.h"
#include "LowCore/core/RecordFields.h"
#include "LowCore/movie/DumpItems.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/movie/StringItems.h"
#include "LowCore/movie/ValueItems.h"

#include <cstdint>

// The optional password digest of a protected movie, kept as stored.
class CProtectTag : public TFieldTag<CProtectTag> {
public:
    // Creates an empty data member, so SetData and the field list always find one to fill.
    CProtectTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CProtectTag; }
    void SetData(const CDumpItem* data);

    template <class V>
    static void Fields(V& v)
    {
        // Rest takes all bytes left in the body, however many there are, including none.
        v.Rest("data", &CProtectTag::m_Data, kAnyStyle);
    }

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

    // Read and written ahead of the inherited name.
    std::uint16_t m_CharacterID = 0;
};

// The list that both export and import tags hold. Its elements default to CAssetItem.
class CAssetsItem : public CSWFItemsWordCount {
public:
    CAssetsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CAssetsItem; }
};

// Base of the export and import tags; ExportAssets reads and writes as this.
class CAssetTag : public TFieldTag<CAssetTag> {
public:
    CAssetTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CAssetTag; }
    void SetAssets(const CAssetsItem* assets);
    // The character of each asset: an export names the definition in force.
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;

    template <class V>
    static void Fields(V& v)
    {
        // The whole body of an export is this one list.
        v.Child("assets", &CAssetTag::m_Assets, RecordFields::kRecordStyle);
    }

    std::unique_ptr<CAssetsItem> m_Assets;

protected:
    // The shared walk over m_Assets. The caller picks the use that each id is reported with.
    void ForEachAssetId(const CharacterIdVisitor& visit, CharacterUse use);
};

// Adds nothing to CAssetTag but its class id, so the fields and the Names use are inherited
// unchanged.
class CExportAssetsTag : public CAssetTag {
public:
    using CAssetTag::CAssetTag;
    int GetClassID() const override { return ID_CExportAssetsTag; }
};

// The second TFieldTag argument makes CAssetTag the base, so m_Assets and ForEachAssetId come with
// it. The Fields below, not the base's, sets the layout.
class CImportAssetsTag : public TFieldTag<CImportAssetsTag, CAssetTag> {
public:
    CImportAssetsTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CImportAssetsTag; }
    void SetURL(const C0TrmStringItem* url);
    // The id each imported character takes.
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;

    template <class V>
    static void Fields(V& v)
    {
        // The URL precedes the asset list on the stream.
        v.String("url", &CImportAssetsTag::m_URL, RecordFields::kRecordStyle);
        v.Child("assets", &CImportAssetsTag::m_Assets, RecordFields::kRecordStyle);
    }

    std::unique_ptr<C0TrmStringItem> m_URL;
};

class CImportAssets2Tag : public TFieldTag<CImportAssets2Tag, CImportAssetsTag> {
public:
    using TFieldTag::TFieldTag;
    int GetClassID() const override { return ID_CImportAssets2Tag; }
    // Shows the lines the two import tags share first, the reserved bytes after them.
    void Describe(CObjectDescriber& d) const override;

    template <class V>
    static void Fields(V& v)
    {
        using R = CImportAssets2Tag;
        v.String("url", &R::m_URL, RecordFields::kRecordStyle);
        // The last argument of Kept matches each member's initial value: 1 for the first reserved
        // byte and 0 for the second.
        v.Kept("reserved 1", &R::m_Reserved1, 8, 1);
        v.Kept("reserved 2", &R::m_Reserved2, 8, 0);
        v.Child("assets", &R::m_Assets, RecordFields::kRecordStyle);
    }

    // Starts at 1, the same default the field list gives this byte.
    std::uint32_t m_Reserved1 = 1;
    std::uint32_t m_Reserved2 = 0;
};

class CFileAttributesTag : public TFieldTag<CFileAttributesTag> {
public:
    using TFieldTag::TFieldTag;
    int GetClassID() const override { return ID_CFileAttributesTag; }

    // The movie runs ActionScript 3 (the first of the three bits after the metadata flag).
    bool IsActionScript3() const { return (m_Reserved2 & 0x4) != 0; }

    // Reserved 2 holds three bits, and the first bit read lands at 0x4. A value of 5 (binary 101)
    // makes IsActionScript3 true, while 3 (binary 011) makes it false.
    template <class V>
    static void Fields(V& v)
    {
        using R = CFileAttributesTag;
        // The widths add up to 3 + 1 + 3 + 1 + 24 = 32 bits, a fixed four-byte body.
        v.Kept("reserved 1", &R::m_Reserved1, 3, 0);
        v.Flag("has metadata", &R::m_HasMetadata);
        v.Kept("reserved 2", &R::m_Reserved2, 3, 0);
        v.Flag("use network", &R::m_UseNetwork);
        v.Kept("reserved 3", &R::m_Reserved3, 24, 0);
    }

    std::uint32_t m_Reserved1 = 0;
    std::uint8_t m_HasMetadata = 0;
    std::uint32_t m_Reserved2 = 0;
    std::uint8_t m_UseNetwork = 0;
    std::uint32_t m_Reserved3 = 0;
};

class CMetadataTag : public TFieldTag<CMetadataTag> {
public:
    CMetadataTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMetadataTag; }
    void SetMetadata(const C0TrmStringItem* metadata);

    template <class V>
    static void Fields(V& v)
    {
        v.String("metadata", &CMetadataTag::m_Metadata, RecordFields::kRecordStyle);
    }

    std::unique_ptr<C0TrmStringItem> m_Metadata;
};

class CScriptLimitsTag : public TFieldTag<CScriptLimitsTag> {
public:
    using TFieldTag::TFieldTag;
    int GetClassID() const override { return ID_CScriptLimitsTag; }

    template <class V>
    static void Fields(V& v)
    {
        // Two 16-bit values: the depth first, then the timeout.
        v.Field("max recursion depth", &CScriptLimitsTag::m_MaxRecursionDepth);
        v.Field("script timeout seconds", &CScriptLimitsTag::m_ScriptTimeoutSeconds);
    }

    std::uint16_t m_MaxRecursionDepth = 0;
    std::uint16_t m_ScriptTimeoutSeconds = 0;
};

class CSetTabIndex : public TFieldTag<CSetTabIndex> {
public:
    using TFieldTag::TFieldTag;
    int GetClassID() const override { return ID_CSetTabIndex; }

    template <class V>
    static void Fields(V& v)
    {
        // The depth comes first on the stream, then the tab index.
        v.Field("depth", &CSetTabIndex::m_Depth);
        v.Field("tab index", &CSetTabIndex::m_TabIndex);
    }

    std::uint16_t m_Depth = 0;
    std::uint16_t m_TabIndex = 0;
};

// A character id and the class name bound to it.
class CIdNameRecordItem : public TFieldRecord<CIdNameRecordItem, CSWFItem> {
public:
    CIdNameRecordItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CIdNameRecordItem; }
    void SetName(const C0TrmStringItem* name);

    template <class V>
    static void Fields(V& v)
    {
        // On the stream the id precedes the name, although the members below are declared the
        // other way round. Fields, not member order, sets the layout.
        v.Field("character id", &CIdNameRecordItem::m_CharacterID);
        v.String("name", &CIdNameRecordItem::m_Name, RecordFields::kRecordStyle);
    }

    std::unique_ptr<C0TrmStringItem> m_Name;
    std::uint16_t m_CharacterID = 0;
};

class CIdNameMapItem : public CSWFItemsWordCount {
public:
    // Its elements default to CIdNameRecordItem.
    CIdNameMapItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CIdNameMapItem; }
};

class CSymbolClassTag : public TFieldTag<CSymbolClassTag> {
public:
    CSymbolClassTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CSymbolClassTag; }
    void SetMap(const CIdNameMapItem* map);
    // The character each class is bound to; id 0 binds the movie's own timeline.
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;

    template <class V>
    static void Fields(V& v)
    {
        // The whole body is this one list of id and name records.
        v.Child("symbols", &CSymbolClassTag::m_Map, RecordFields::kRecordStyle);
    }

    std::unique_ptr<CIdNameMapItem> m_Map;
};

// ActionScript 3 bytecode, kept as stored.
class CDoAbcTag : public TFieldTag<CDoAbcTag> {
public:
    CDoAbcTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDoAbcTag; }
    void SetData(const CDumpItem* data);

    template <class V>
    static void Fields(V& v)
    {
        // The whole body is kept as bytes, so a bytecode of any length round-trips unchanged.
        v.Rest("bytecode", &CDoAbcTag::m_Data, kAnyStyle);
    }

    std::unique_ptr<CDumpItem> m_Data;
};

// A name without its terminator would gain one on writing: the string's read fails,
// and the body is kept as it came.
class CDoAbc2Tag : public TFieldTag<CDoAbc2Tag, CDoAbcTag> {
public:
    // Creates the name member. The bytecode member comes from the CDoAbcTag base.
    CDoAbc2Tag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDoAbc2Tag; }
    void SetName(const C0TrmStringItem* name);

    template <class V>
    static void Fields(V& v)
    {
        using R = CDoAbc2Tag;
        // The order is flags, then the terminated name, then every remaining byte as bytecode.
        v.Field("flags", &R::m_Flags);
        v.String("name", &R::m_Name, RecordFields::kRecordStyle);
        v.Rest("bytecode", &R::m_Data, kAnyStyle);
    }

    std::uint32_t m_Flags = 0;
    std::unique_ptr<C0TrmStringItem> m_Name;
};

// The nine-slice grid of a character.
class CDefineScalingGridTag : public TFieldTag<CDefineScalingGridTag> {
public:
    CDefineScalingGridTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineScalingGridTag; }
    void SetSplitter(const CRectItem* splitter);

    template <class V>
    static void Fields(V& v)
    {
        // The splitter rectangle follows the id.
        v.CharacterId("character id", &CDefineScalingGridTag::m_CharacterID);
        v.Child("splitter", &CDefineScalingGridTag::m_Splitter, RecordFields::kRecordStyle);
    }

    std::uint16_t m_CharacterID = 0;
    std::unique_ptr<CRectItem> m_Splitter;
};
