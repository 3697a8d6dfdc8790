#include "LowCore/media/Video.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/ModelSupport.h"


bool CDefineVideoStreamTag::ReadSWF(CSWFStream* s)
{
    m_CharacterID = s->GetU16();
    m_NumFrames = s->GetU16();
    m_Width = s->GetU16();
    m_Height = s->GetU16();
    unsigned long reserved = 0;
    if (!CheckReserved(this, s, 5, &reserved, 0))
        return false;
    m_Reserved = static_cast<std::uint32_t>(reserved);
    m_Deblocking = static_cast<std::uint8_t>(s->GetU(2));
    m_Smoothing = Model::ReadFlag(s);
    m_CodecID = s->GetU8();
    s->FlushBits();
    return Model::Clean(s);
}

bool CDefineVideoStreamTag::WriteSWF(CSWFStream* s)
{
    const bool ok = s->WriteU16(m_CharacterID) && s->WriteU16(m_NumFrames) && s->WriteU16(m_Width)
        && s->WriteU16(m_Height) && Model::WriteUnsigned(this, s, m_Reserved, 5, "value") && Model::WriteUnsigned(this, s, m_Deblocking, 2, "value")
        && Model::WriteFlag(s, m_Smoothing) && s->WriteU8(m_CodecID);
    s->FlushBits();
    return ok && Model::Clean(s);
}

void CDefineVideoStreamTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_CharacterID = m_CharacterID;
        c->m_NumFrames = m_NumFrames;
        c->m_Width = m_Width;
        c->m_Height = m_Height;
        c->m_Deblocking = m_Deblocking;
        c->m_Smoothing = m_Smoothing;
        c->m_CodecID = m_CodecID;
        c->m_Reserved = m_Reserved;
    }
}

void CDefineVideoStreamTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("character id", static_cast<std::int64_t>(m_CharacterID));
    d.Field("frames", static_cast<std::int64_t>(m_NumFrames));
    d.Field("width", static_cast<std::int64_t>(m_Width));
    d.Field("height", static_cast<std::int64_t>(m_Height));
    d.Field("deblocking", static_cast<std::int64_t>(m_Deblocking));
    d.Field("smoothing", static_cast<std::int64_t>(m_Smoothing));
    d.Field("codec", static_cast<std::int64_t>(m_CodecID));
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
}

CVideoFrameTag::CVideoFrameTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_VideoData(std::make_unique<CDumpItem>(parent, kAnyStyle))
{
}

bool CVideoFrameTag::ReadSWF(CSWFStream* s)
{
    m_StreamID = s->GetU16();
    m_FrameNum = s->GetU16();
    if (!Model::Clean(s))
        return false;
    return Model::ReadRest(m_VideoData.get(), s);
}

bool CVideoFrameTag::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_StreamID) && s->WriteU16(m_FrameNum) && m_VideoData->WriteSWF(s);
}

void CVideoFrameTag::SetVideoData(const CDumpItem* data)
{
    Model::InstallCopy(m_VideoData, data, m_Parent, kAnyStyle);
}

void CVideoFrameTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_StreamID = m_StreamID;
        c->m_FrameNum = m_FrameNum;
        c->SetVideoData(m_VideoData.get());
    }
}

void CVideoFrameTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("stream id", static_cast<std::int64_t>(m_StreamID));
    d.Field("frame", static_cast<std::int64_t>(m_FrameNum));
    d.Child("video data", m_VideoData.get());
}
