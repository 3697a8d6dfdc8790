/*
 * Reads, writes, copies and describes a movie's sound records: the parameter header of a sound,
 * the playback and start settings, and the raw bytes of stream blocks. Container tags and items
 * own their parts through unique_ptr members built in their constructors. Their setters replace a
 * part through Model::InstallCopy, using the owner's parent and style. CAudioDataItem switches its
 * parameters to the 32-bit sample count, which decides the layout that CSoundParametersItem reads
 * and writes. CSoundInfoItem keeps its has-envelope flag as the presence of m_Envelope, and
 * CSoundStreamBlockTag holds its bytes in one buffer of its own.
 */
#include "LowCore/media/Sounds.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/ModelSupport.h"

#include <algorithm>
#include <cstring>


// Codes 4 to 6 share one name. Codes 9, 12 and 13, and anything above 15, fall to the default: 9
// gives "unknown format 9".
std::string SoundFormatName(unsigned format)
{
    switch (format) {
    case 0: return "uncompressed";
    case 1: return "ADPCM";
    case 2: return "MP3";
    case 3: return "uncompressed little-endian";
    case 4: case 5: case 6: return "Nellymoser";
    case 7: return "G.711 A-law";
    case 8: return "G.711 mu-law";
    case 10: return "AAC";
    case 11: return "Speex";
    case 14: return "MP3 at 8 kHz";
    case 15: return "device-specific";
    default: return "unknown format " + std::to_string(format);
    }
}

bool CSoundParametersItem::ReadSWF(CSWFStream* s)
{
    // Bits in file order are 4 of format, 2 of rate, then the size and stereo flags. The sample
    // count that follows depends on m_LongSampleCount, which must be set before reading.
    m_Format = static_cast<std::uint8_t>(s->GetU(4));
    m_Rate = static_cast<std::uint8_t>(s->GetU(2));
    m_Size = Model::ReadFlag(s);
    m_Type = Model::ReadFlag(s);
    if (m_LongSampleCount) {
        m_SampleCount = s->GetU32();
    } else {
        m_SampleCount = s->GetU16();
        // The 16-bit layout carries a latency seek only for format 2, MP3.
        if (m_Format == 2)
            m_LatencySeek = s->GetU16();
    }
    return Model::Clean(s);
}

bool CSoundParametersItem::WriteSWF(CSWFStream* s)
{
    bool ok = Model::WriteUnsigned(this, s, m_Format, 4, "value") && Model::WriteUnsigned(this, s, m_Rate, 2, "value") && Model::WriteFlag(s, m_Size)
        && Model::WriteFlag(s, m_Type);
    if (m_LongSampleCount) {
        ok = ok && s->WriteU32(m_SampleCount);
    } else {
        // A count that the 16-bit field cannot hold, such as 70000, is reported and the write
        // fails, after the format, rate and flag bits have already been written.
        if (m_SampleCount > 0xFFFF) {
            Report(kItemWriteFailed, 16, 4, "%s", "sample count too large for its field");
            return false;
        }
        ok = ok && s->WriteU16(static_cast<std::uint16_t>(m_SampleCount));
        if (m_Format == 2)
            ok = ok && s->WriteU16(m_LatencySeek);
    }
    return ok && Model::Clean(s);
}

void CSoundParametersItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_Format = m_Format;
        c->m_Rate = m_Rate;
        c->m_Size = m_Size;
        c->m_Type = m_Type;
        // m_LongSampleCount is copied too, so the copy reads and writes the same layout as the
        // original.
        c->m_LongSampleCount = m_LongSampleCount;
        c->m_SampleCount = m_SampleCount;
        c->m_LatencySeek = m_LatencySeek;
    }
}

void CSoundParametersItem::Describe(CObjectDescriber& d) const
{
    d.Field("format", static_cast<std::int64_t>(m_Format));
    d.Field("rate", static_cast<std::int64_t>(m_Rate));
    d.Field("16-bit", static_cast<std::int64_t>(m_Size));
    d.Field("stereo", static_cast<std::int64_t>(m_Type));
    d.Field("sample count", static_cast<std::int64_t>(m_SampleCount));
    if (!m_LongSampleCount && m_Format == 2)
        d.Field("latency seek", static_cast<std::int64_t>(static_cast<std::int16_t>(m_LatencySeek)));
}

void CPlayBackParametersItem::Describe(CObjectDescriber& d) const
{
    d.Field("rate", static_cast<std::int64_t>(m_Rate));
    d.Field("16-bit", static_cast<std::int64_t>(m_Size));
    d.Field("stereo", static_cast<std::int64_t>(m_Type));
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
}

// The data item is made with kAnyStyle whatever style the record has, and SetData installs its
// replacement with kAnyStyle as well.
CSoundDataItem::CSoundDataItem(CSWFObject* parent, unsigned char style)
    : TFieldRecord(parent, style), m_Data(std::make_unique<CDumpItem>(parent, kAnyStyle))
{
}

void CSoundDataItem::SetData(const CDumpItem* data)
{
    Model::InstallCopy(m_Data, data, m_Parent, kAnyStyle);
}

CAudioDataItem::CAudioDataItem(CSWFObject* parent, unsigned char style)
    : TFieldRecord(parent, style), m_SoundParameters(std::make_unique<CSoundParametersItem>(parent, style)),
      m_SoundData(std::make_unique<CSoundDataItem>(parent, style))
{
    // DefineSound's audio uses the 32-bit sample count with no latency seek; stream heads keep the
    // default 16-bit form.
    m_SoundParameters->m_LongSampleCount = true;
}

void CAudioDataItem::SetSoundParameters(const CSoundParametersItem* parameters)
{
    Model::InstallCopy(m_SoundParameters, parameters, m_Parent, m_ItemStyle);
}

void CAudioDataItem::SetSoundData(const CSoundDataItem* data)
{
    Model::InstallCopy(m_SoundData, data, m_Parent, m_ItemStyle);
}

CSoundEnvelopeRecordsItem::CSoundEnvelopeRecordsItem(CSWFObject* parent, unsigned char style)
    : CSWFItemsByteCount(parent, style)
{
    m_DefaultClassID = ID_CSoundEnvelopeItem;
}

void CSoundInfoItem::SetHasEnvelope(bool has)
{
    // Nothing changes when the state already matches, so an envelope already read or set is kept
    // rather than replaced by an empty one.
    if (has == (m_Envelope != nullptr))
        return;
    if (has)
        m_Envelope = std::make_unique<CSoundEnvelopeRecordsItem>(m_Parent, kAnyStyle);
    else
        m_Envelope.reset();
}

void CSoundInfoItem::SetEnvelope(const CSoundEnvelopeRecordsItem* envelope)
{
    Model::InstallCopyOrRemove(m_Envelope, envelope, m_Parent, m_ItemStyle);
}

bool CSoundInfoItem::ReadSWF(CSWFStream* s)
{
    unsigned long reserved = 0;
    // The 2 reserved bits come first, and a failed check stops the read before any flag is taken.
    if (!CheckReserved(this, s, 2, &reserved, 0))
        return false;
    m_Reserved = static_cast<std::uint32_t>(reserved);
    m_SyncStop = Model::ReadFlag(s);
    m_SyncNoMultiple = Model::ReadFlag(s);
    // The flags run sync stop, sync no multiple, envelope, loops, out point, in point. The values
    // after them come in the order in point, out point, loop count.
    SetHasEnvelope(Model::ReadFlag(s) == 1);
    m_HasLoops = Model::ReadFlag(s);
    m_HasOutPoint = Model::ReadFlag(s);
    m_HasInPoint = Model::ReadFlag(s);
    if (m_HasInPoint)
        m_InPoint = s->GetU32();
    if (m_HasOutPoint)
        m_OutPoint = s->GetU32();
    if (m_HasLoops)
        m_LoopCount = s->GetU16();
    // The envelope is read last, and its result ends the read.
    if (m_Envelope)
        return m_Envelope->ReadSWF(s) && !m_Envelope->ItemReadFailed();
    return Model::Clean(s);
}

bool CSoundInfoItem::WriteSWF(CSWFStream* s)
{
    // An envelope with no points is dropped first, so the flag written from m_Envelope and the
    // body after it agree.
    if (m_Envelope && m_Envelope->IsEmpty())
        SetHasEnvelope(false);
    bool ok = Model::WriteUnsigned(this, s, m_Reserved, 2, "value") && Model::WriteFlag(s, m_SyncStop)
        && Model::WriteFlag(s, m_SyncNoMultiple) && s->WriteBits(m_Envelope ? 1 : 0, 1)
        && Model::WriteFlag(s, m_HasLoops) && Model::WriteFlag(s, m_HasOutPoint)
        && Model::WriteFlag(s, m_HasInPoint);
    if (ok && Model::IsSet(m_HasInPoint))
        ok = s->WriteU32(m_InPoint);
    if (ok && Model::IsSet(m_HasOutPoint))
        ok = s->WriteU32(m_OutPoint);
    if (ok && Model::IsSet(m_HasLoops))
        ok = s->WriteU16(m_LoopCount);
    if (ok && m_Envelope)
        ok = m_Envelope->WriteSWF(s);
    return ok && Model::Clean(s);
}

void CSoundInfoItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_SyncStop = m_SyncStop;
        c->m_SyncNoMultiple = m_SyncNoMultiple;
        c->m_HasLoops = m_HasLoops;
        c->m_HasInPoint = m_HasInPoint;
        c->m_HasOutPoint = m_HasOutPoint;
        c->m_InPoint = m_InPoint;
        c->m_OutPoint = m_OutPoint;
        c->m_LoopCount = m_LoopCount;
        // SetEnvelope gives the copy an envelope only when this item has one, and removes it
        // otherwise.
        c->SetEnvelope(m_Envelope.get());
        c->m_Reserved = m_Reserved;
    }
}

void CSoundInfoItem::Describe(CObjectDescriber& d) const
{
    d.Field("sync stop", static_cast<std::int64_t>(m_SyncStop));
    d.Field("sync no multiple", static_cast<std::int64_t>(m_SyncNoMultiple));
    // Each value is shown only when its flag is set, matching what ReadSWF and WriteSWF carry.
    if (m_HasInPoint)
        d.Field("in point", static_cast<std::int64_t>(m_InPoint));
    if (m_HasOutPoint)
        d.Field("out point", static_cast<std::int64_t>(m_OutPoint));
    if (m_HasLoops)
        d.Field("loop count", static_cast<std::int64_t>(m_LoopCount));
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    if (m_Envelope)
        d.Child("envelope", m_Envelope.get());
}

CDefineSoundTag::CDefineSoundTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_AudioData(std::make_unique<CAudioDataItem>(parent, style))
{
}

void CDefineSoundTag::SetAudioData(const CAudioDataItem* data)
{
    Model::InstallCopy(m_AudioData, data, m_Parent, m_ItemStyle);
}

CStartSoundTag::CStartSoundTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_SoundInfo(std::make_unique<CSoundInfoItem>(parent, style))
{
}

void CStartSoundTag::SetSoundInfo(const CSoundInfoItem* info)
{
    Model::InstallCopy(m_SoundInfo, info, m_Parent, m_ItemStyle);
}

CDefineSoundStreamHeadTag::CDefineSoundStreamHeadTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_PlayBackParameters(std::make_unique<CPlayBackParametersItem>(parent, style)),
      m_SoundParameters(std::make_unique<CSoundParametersItem>(parent, style))
{
}

void CDefineSoundStreamHeadTag::SetPlayBackParameters(const CPlayBackParametersItem* parameters)
{
    Model::InstallCopy(m_PlayBackParameters, parameters, m_Parent, m_ItemStyle);
}

void CDefineSoundStreamHeadTag::SetSoundParameters(const CSoundParametersItem* parameters)
{
    Model::InstallCopy(m_SoundParameters, parameters, m_Parent, m_ItemStyle);
}

bool CSoundStreamBlockTag::ReadSWF(CSWFStream* s)
{
    // The block takes every byte left in the tag. A negative rest counts as zero and leaves a null
    // buffer.
    const long rest = s->GetDataRest();
    const auto size = static_cast<std::uint32_t>(rest > 0 ? rest : 0);
    m_Bytes = size ? std::make_unique_for_overwrite<std::uint8_t[]>(size) : nullptr;
    m_Size = size;
    return s->ReadBuf(m_Bytes.get(), size);
}

bool CSoundStreamBlockTag::WriteSWF(CSWFStream* s)
{
    // An empty block writes nothing, and its result rests on the stream's deficit alone.
    if (m_Size == 0)
        return s->GetDeficit() >= 0;
    return s->WriteBuf(m_Bytes.get(), m_Size);
}

void CSoundStreamBlockTag::SetBytes(const void* data, std::size_t size)
{
    // Sizes above CSWFStream::kMaxSize are cut to it. The new buffer is filled before the old one
    // is released, so data may point into this block's own bytes.
    const auto kept = static_cast<std::uint32_t>(std::min<std::size_t>(size, CSWFStream::kMaxSize));
    auto bytes = kept ? std::make_unique_for_overwrite<std::uint8_t[]>(kept) : nullptr;
    if (kept)
        std::memcpy(bytes.get(), data, kept);
    m_Bytes = std::move(bytes);
    m_Size = kept;
}

std::unique_ptr<CSoundDataItem> CSoundStreamBlockTag::GetSoundData() const
{
    // A fresh item is built on every call, and the block keeps no reference to it.
    auto item = std::make_unique<CSoundDataItem>(m_Parent, m_ItemStyle);
    item->m_Data->SetBytes(m_Bytes.get(), m_Size);
    return item;
}

void CSoundStreamBlockTag::SetSoundData(const CSoundDataItem* data)
{
    if (data == nullptr)
        return;
    // A data item that has no dump or no stream empties the block rather than leaving it
    // unchanged.
    const CSWFStream* bytes = data->m_Data ? data->m_Data->m_Data.get() : nullptr;
    SetBytes(bytes ? bytes->GetData() : nullptr, bytes ? bytes->GetSize() : 0);
}

void CSoundStreamBlockTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out))
        c->SetBytes(m_Bytes.get(), m_Size);
}

void CSoundStreamBlockTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    // Builds a temporary sound data item just to describe it; that item is destroyed when the
    // statement ends.
    d.Child("sound data", GetSoundData().get());
}
