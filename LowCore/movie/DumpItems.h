#pragma once

#include "LowCore/core/LowCoreObject.h"
#include "LowCore/core/SWFStream.h"

// Bytes the model does not interpret, kept and written back unchanged.
class CDumpItem : public CSWFItem {
public:
    CDumpItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDumpItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    bool IsEmpty() const override { return m_Data->GetSize() == 0; }
    void SetEmpty() override { m_Data->SetSize(0); }

    virtual unsigned long GetReadingSize() const { return m_ReadingSize; }
    virtual void SetReadingSize(unsigned long size) { m_ReadingSize = size; }
    virtual CSWFStream* GetData() { return m_Data.get(); }
    // Replaces the bytes with a copy of `data` (null empties them).
    virtual void SetData(const CSWFStream* data);
    void SetBytes(const void* data, unsigned long size);

    std::uint32_t m_ReadingSize = 0;
    std::unique_ptr<CSWFStream> m_Data;
};

// Bytes that are zlib-compressed in the file and handed out inflated.
class CZDumpItem : public CDumpItem {
public:
    using CDumpItem::CDumpItem;
    int GetClassID() const override { return ID_CZDumpItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    // Inflates (when compressed and the size is known) and answers the bytes.
    CSWFStream* GetData() override;
    // The given bytes count as inflated, of unknown size.
    void SetData(const CSWFStream* data) override;
    // Switches between the compressed and the inflated form; false when that failed.
    bool SetCompressed(bool compressed);

    bool m_Compressed = true;
    std::int32_t m_UncompressedSize = -1;
    bool m_AutoDecompress = true;
    // The compressed bytes as read and a digest of what they inflated to: while the
    // inflated bytes are unchanged, the original bytes are written back (a damaged
    // body that inflated only in part loses nothing).
    std::unique_ptr<CSWFStream> m_Original;
    std::uint64_t m_InflatedDigest = 0;
};

// A digest of a stream's bytes, to notice changes.
std::uint64_t DigestOf(const CSWFStream& s);

namespace Model {
// Reads every byte left in the body into a raw member.
bool ReadRest(CDumpItem* dump, CSWFStream* s);
} // namespace Model
