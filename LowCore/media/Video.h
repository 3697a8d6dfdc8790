#pragma once

#include "LowCore/movie/DumpItems.h"

#include <cstdint>

// An embedded video stream: its size, frame count, decoding flags and codec.
class CDefineVideoStreamTag : public CTag {
public:
    using CTag::CTag;
    int GetClassID() const override { return ID_CDefineVideoStreamTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_CharacterID; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint16_t m_CharacterID = 0;
    std::uint16_t m_NumFrames = 0;
    std::uint16_t m_Width = 0;
    std::uint16_t m_Height = 0;
    std::uint8_t m_Deblocking = 0;    // 2 bits
    std::uint8_t m_Smoothing = 0;
    std::uint8_t m_CodecID = 0;
    std::uint32_t m_Reserved = 0;     // 5 bits, kept as read
};

// One frame of a video stream; the codec packet is kept as raw bytes.
class CVideoFrameTag : public CTag {
public:
    CVideoFrameTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CVideoFrameTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_StreamID; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetVideoData(const CDumpItem* data);

    std::uint16_t m_StreamID = 0;
    std::uint16_t m_FrameNum = 0;
    std::unique_ptr<CDumpItem> m_VideoData;
};
