/*
 * Describes an embedded video stream's header fields and replaces the raw packet of a video frame;
 * the frame keeps that packet as an unparsed dump item.
 */
#include "LowCore/media/Video.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/ModelSupport.h"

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

// The packet item always uses kAnyStyle, both here and in SetVideoData, whatever style the tag
// has.
CVideoFrameTag::CVideoFrameTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_VideoData(std::make_unique<CDumpItem>(parent, kAnyStyle))
{
}

void CVideoFrameTag::SetVideoData(const CDumpItem* data)
{
    Model::InstallCopy(m_VideoData, data, m_Parent, kAnyStyle);
}
