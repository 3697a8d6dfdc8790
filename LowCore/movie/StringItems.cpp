/*
 * Holds SWF strings as the raw bytes of an owned stream, and reads and writes them in two
 * encodings: closed by a zero byte, or preceded by a one-byte length. Both readers first empty the
 * held bytes through SetData(nullptr) and then append what they take from the input. The writers
 * send the held bytes unchanged, followed by the terminator or preceded by the length byte. GetStr
 * stops at the first zero byte, while Describe shows every held byte.
 */
#include "LowCore/movie/StringItems.h"

#include "LowCore/core/Describe.h"
#include <cstring>

CStringMainItem::CStringMainItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_Data(std::make_unique<CSWFStream>())
{
    // The stream takes the item's sink, and SetStr does the same for each replacement stream it
    // builds.
    m_Data->m_Sink = GetSink();
}

std::string CStringMainItem::GetStr() const
{
    const auto* data = reinterpret_cast<const char*>(m_Data->GetData());
    const size_t size = m_Data->GetSize();
    if (data == nullptr)
        return {};
    // Bytes after an embedded zero stay in the stream but are cut here. For example, "ab\0c" (size
    // 4) gives "ab".
    const void* zero = std::memchr(data, 0, size);
    return std::string(data, zero ? static_cast<const char*>(zero) - data : size);
}

void CStringMainItem::SetData(const CSWFStream* data)
{
    ReplaceStream(m_Data, data, GetSink());
}

void CStringMainItem::SetStr(const std::string& bytes)
{
    auto data = std::make_unique<CSWFStream>();
    data->m_Sink = GetSink();
    data->WriteBuf(bytes.data(), static_cast<unsigned long>(bytes.size()));
    data->SetPosition(0);
    m_Data = std::move(data);
}

void CStringMainItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out))
        c->SetData(m_Data.get());
}

bool C0TrmStringItem::ReadSWF(CSWFStream* s)
{
    SetData(nullptr);
    if (s->GetDataRest() <= 0)
        return true;
    const std::uint8_t* start = s->GetData() + s->GetPosition();
    const unsigned long rest = static_cast<unsigned long>(s->GetDataRest());
    // When GetBit() is 8, the bytes are copied in one block up to the first zero. Any other value
    // falls through to the byte-at-a-time loop below.
    if (s->GetBit() == 8) {
        const void* zero = std::memchr(start, 0, rest);
        const unsigned long length = zero ? static_cast<unsigned long>(static_cast<const std::uint8_t*>(zero) - start) : rest;
        m_Data->WriteBuf(start, length);
        s->SetPosition(s->GetPosition() + length);
        // With no zero in the rest, every remaining byte has already been kept, and the read
        // fails.
        if (zero == nullptr) {
            s->GetU8();   // records the missing terminator as a shortfall
            return false;
        }
        s->GetU8();
        return true;
    }
    // The loop ends on the zero byte, which is consumed but not stored. Running out of input first
    // fails the read, and the bytes read so far are kept.
    for (;;) {
        std::uint8_t b;
        if (!s->ReadU8(&b))
            return false;
        if (b == 0)
            return true;
        m_Data->WriteBuf(&b, 1);
    }
}

bool C0TrmStringItem::WriteSWF(CSWFStream* s)
{
    const bool ok = s->WriteBuf(m_Data->GetData(), m_Data->GetSize());
    // The terminator is written even when the body write failed, and the result is false if either
    // write failed.
    return s->WriteU8(0) && ok;
}

bool CPascalStringItem::ReadSWF(CSWFStream* s)
{
    SetData(nullptr);
    std::uint8_t length;
    if (!s->ReadU8(&length))
        return false;
    // Reads exactly `length` bytes (0 to 255) into the emptied stream.
    return s->ReadStream(m_Data.get(), length);
}

bool CPascalStringItem::WriteSWF(CSWFStream* s)
{
    const unsigned long length = m_Data->GetSize();
    // A held string of 256 bytes or more cannot be represented. For example, 300 bytes is reported
    // and nothing at all is written.
    if (length > 0xFF) {
        Report(kItemWriteFailed, static_cast<int>(length), 4, "%s", "string too long for its length byte");
        return false;
    }
    return s->WriteU8(static_cast<std::uint8_t>(length)) && s->WriteBuf(m_Data->GetData(), length);
}

C0TrmStringsItem::C0TrmStringsItem(CSWFObject* parent, unsigned char style) : CSWFItemsWordCount(parent, style)
{
    m_DefaultClassID = ID_C0TrmStringItem;
}

void CStringMainItem::Describe(CObjectDescriber& d) const
{
    d.Text("text", std::string(reinterpret_cast<const char*>(m_Data->GetData()), m_Data->GetSize()));
}
