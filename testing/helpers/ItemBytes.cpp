/*
 * Round-trips single items through an in-memory CSWFStream: MakeDocument sets up an uncompressed
 * document of a chosen version, ReadItemFrom feeds bytes to an item and reports what the read left
 * over, and ItemBytes captures what an item writes.
 */
#include "testing/helpers/ItemBytes.h"

#include "LowCore/core/SWFStream.h"

namespace testing_support {

std::unique_ptr<CSWF> MakeDocument(std::uint8_t version, CSWFMessageSink* sink)
{
    auto swf = std::make_unique<CSWF>(nullptr, kAnyStyle, true);
    swf->m_Header->m_Compressed = false;
    swf->m_Header->m_Version = version;
    swf->m_Sink = sink;
    return swf;
}

ItemRead ReadItemFrom(CSWFItem& item, const std::vector<std::uint8_t>& bytes)
{
    CSWFStream s;
    s.m_Sink = item.GetSink();
    s.WriteBuf(bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Rewinds after the write so that ReadSWF starts at the first byte.
    s.SetPosition(0);
    ItemRead r;
    r.ok = item.ReadSWF(&s);
    r.left = s.GetDataRest();
    return r;
}

std::vector<std::uint8_t> ItemBytes(CSWFItem& item, bool* ok)
{
    CSWFStream s;
    s.m_Sink = item.GetSink();
    const bool written = item.WriteSWF(&s);
    if (ok)
        *ok = written;
    return std::vector<std::uint8_t>(s.GetData(), s.GetData() + s.GetSize());
}

} // namespace testing_support
