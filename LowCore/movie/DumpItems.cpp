/*
 * Keeps byte runs the model does not interpret and writes them back as they came. CDumpItem reads
 * a set number of bytes into its own stream, never more than the stream still holds. CZDumpItem
 * adds a compressed and an inflated form and switches between them through SetCompressed. Reading
 * leaves it compressed and may inflate at once, GetData inflates on demand, and writing compresses
 * first. While the inflated bytes still hash to the digest taken when they were inflated,
 * compressing restores the bytes as read instead of compressing again.
 */
#include "LowCore/movie/DumpItems.h"

#include "LowCore/core/Compression.h"
#include "LowCore/core/Describe.h"

CDumpItem::CDumpItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_Data(std::make_unique<CSWFStream>())
{
    // The data stream reports through the same sink as the item.
    m_Data->m_Sink = GetSink();
}

bool CDumpItem::ReadSWF(CSWFStream* s)
{
    m_Data->SetSize(0);
    m_Data->SetPosition(0);
    const long rest = s->GetDataRest();
    // A negative rest counts as zero. Example: a reading size of 100 with 40 bytes left reads 40,
    // reports the cut and leaves m_ReadingSize at 40.
    const unsigned long available = rest > 0 ? static_cast<unsigned long>(rest) : 0;
    if (m_ReadingSize > available) {
        m_ReadingSize = static_cast<std::uint32_t>(available);
        Report(kDumpCut, static_cast<int>(available), 3, "New size folow");
    }
    const bool ok = s->ReadStream(m_Data.get(), m_ReadingSize);
    m_Data->SetSize(m_ReadingSize);
    m_Data->SetPosition(0);
    return ok;
}

bool CDumpItem::WriteSWF(CSWFStream* s)
{
    // Empty data writes nothing, and success then depends only on the stream not being in deficit.
    if (m_Data->GetSize() == 0)
        return s->GetDeficit() >= 0;
    return s->WriteBuf(m_Data->GetData(), m_Data->GetSize());
}

void CDumpItem::SetData(const CSWFStream* data)
{
    ReplaceStream(m_Data, data, GetSink());
}

void CDumpItem::SetBytes(const void* data, unsigned long size)
{
    CSWFStream s;
    s.WriteBuf(data, size);
    s.SetPosition(0);
    SetData(&s);
}

void CDumpItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        // The qualified call bypasses any SetData override, so it does not reset a derived copy's
        // state.
        c->CDumpItem::SetData(m_Data.get());
        c->m_ReadingSize = m_ReadingSize;
    }
}

// Xors each byte in and multiplies by a fixed constant, then xors in the size. It serves only to
// notice whether the inflated bytes changed.
std::uint64_t DigestOf(const CSWFStream& s)
{
    std::uint64_t h = 1469598103934665603ull;
    const std::uint8_t* p = s.GetData();
    for (unsigned long i = 0, n = s.GetSize(); i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h ^ s.GetSize();
}

bool CZDumpItem::SetCompressed(bool compressed)
{
    if (m_Compressed == compressed)
        return true;
    m_Data->SetPosition(0);
    m_Data->SetBit(8);
    if (compressed) {
        if (m_Original && DigestOf(*m_Data) == m_InflatedDigest) {
            // Unchanged since it was read: the bytes as they came.
            m_Data = m_Original->MakeCopy();
            m_Original.reset();
        } else if (!Compress(m_Data.get(), static_cast<long>(m_Data->GetSize()))) {
            return false;
        }
        m_Original.reset();
        m_Data->SetPosition(0);
        m_Compressed = true;
        return true;
    }
    // Inflating needs the inflated size; with none known the item stays compressed and reports.
    if (m_UncompressedSize < 0) {
        Report(kUnknownSize, 0, 4);
        return false;
    }
    // The compressed bytes are kept so a failed inflate restores them, and on success they become
    // m_Original for later write-back.
    auto original = m_Data->MakeCopy();
    if (!DeCompress(m_Data.get(), static_cast<long>(m_Data->GetSize()), static_cast<unsigned long>(m_UncompressedSize))) {
        m_Data = std::move(original);
        return false;
    }
    m_Data->SetPosition(0);
    m_Compressed = false;
    m_Original = std::move(original);
    m_InflatedDigest = DigestOf(*m_Data);
    return true;
}

bool CZDumpItem::ReadSWF(CSWFStream* s)
{
    m_Original.reset();
    if (!CDumpItem::ReadSWF(s))
        return false;
    m_Compressed = true;
    // Inflates at once only when the size is known; otherwise the bytes stay compressed.
    if (m_AutoDecompress && m_UncompressedSize >= 0)
        SetCompressed(false);
    return true;
}

bool CZDumpItem::WriteSWF(CSWFStream* s)
{
    // Writing always leaves the item compressed; GetData can inflate it again only when
    // m_UncompressedSize is known.
    if (!SetCompressed(true))
        return false;
    return CDumpItem::WriteSWF(s);
}

CSWFStream* CZDumpItem::GetData()
{
    if (m_Compressed && m_UncompressedSize >= 0)
        SetCompressed(false);
    else if (m_Compressed)
        Report(kUnknownSize, 0, 4);
    return m_Data.get();
}

void CZDumpItem::SetData(const CSWFStream* data)
{
    CDumpItem::SetData(data);
    m_Original.reset();
    m_Compressed = false;
    // New bytes have no matching original and an unknown size, so a later write compresses them
    // afresh.
    m_UncompressedSize = -1;
}

void CZDumpItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CDumpItem>(this, parent, style, out)) {
        c->m_Compressed = m_Compressed;
        c->m_UncompressedSize = m_UncompressedSize;
        c->m_AutoDecompress = m_AutoDecompress;
        c->m_Original = m_Original ? m_Original->MakeCopy() : nullptr;
        c->m_InflatedDigest = m_InflatedDigest;
    }
}

void CDumpItem::Describe(CObjectDescriber& d) const
{
    d.Bytes("data", m_Data->GetData(), m_Data->GetSize());
}

void CZDumpItem::Describe(CObjectDescriber& d) const
{
    d.Field("compressed", m_Compressed);
    d.Field("inflated size", static_cast<std::int64_t>(m_UncompressedSize));
    CDumpItem::Describe(d);
}

namespace Model {

bool ReadRest(CDumpItem* dump, CSWFStream* s)
{
    const long rest = s->GetDataRest();
    dump->SetReadingSize(rest > 0 ? static_cast<unsigned long>(rest) : 0);
    return dump->ReadSWF(s);
}

} // namespace Model
