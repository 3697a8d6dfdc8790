#pragma once

#include "LowCore/core/RecordFields.h"
#include "LowCore/movie/DumpItems.h"

#include <cstdint>

// An embedded video stream: its size, frame count, decoding flags and codec.
class CDefineVideoStreamTag : public TFieldTag<CDefineVideoStreamTag> {
public:
    using TFieldTag::TFieldTag;
    int GetClassID() const override { return ID_CDefineVideoStreamTag; }
    // Shows the reserved bits, when set, after the codec.
    void Describe(CObjectDescriber& d) const override;

    template <class V>
    static void Fields(V& v)
    {
        using R = CDefineVideoStreamTag;
        v.CharacterId("character id", &R::m_CharacterID);
        v.Field("frames", &R::m_NumFrames);
        v.Field("width", &R::m_Width);
        v.Field("height", &R::m_Height);
        v.Reserved("reserved", &R::m_Reserved, 5);
        v.Bits("deblocking", &R::m_Deblocking, 2);
        v.Flag("smoothing", &R::m_Smoothing);
        v.Field("codec", &R::m_CodecID);
    }

    std::uint16_t m_CharacterID = 0;
    std::uint16_t m_NumFrames = 0;
    std::uint16_t m_Width = 0;
    std::uint16_t m_Height = 0;
    std::uint8_t m_Deblocking = 0;
    std::uint8_t m_Smoothing = 0;
    std::uint8_t m_CodecID = 0;
    std::uint32_t m_Reserved = 0;
};

// One frame of a video stream; the codec packet is kept as raw bytes.
class CVideoFrameTag : public TFieldTag<CVideoFrameTag> {
public:
    CVideoFrameTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CVideoFrameTag; }
    void SetVideoData(const CDumpItem* data);

    template <class V>
    static void Fields(V& v)
    {
        v.CharacterId("stream id", &CVideoFrameTag::m_StreamID);
        v.Field("frame", &CVideoFrameTag::m_FrameNum);
        v.RestItem("video data", &CVideoFrameTag::m_VideoData, kAnyStyle);
    }

    std::uint16_t m_StreamID = 0;
    std::uint16_t m_FrameNum = 0;
    std::unique_ptr<CDumpItem> m_VideoData;
};
