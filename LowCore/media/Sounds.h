#pragma once

#include "LowCore/movie/DumpItems.h"
#include "LowCore/core/ObjectList.h"

#include <cstdint>
#include <string>

// A sound format of the movie by its name ("G.711 A-law"), for the reasons a user reads.
std::string SoundFormatName(unsigned format);

// Format, rate, size and type of a sound, and its sample count: 32 bits in
// DefineSound, 16 bits (with the MP3 latency seek) in a stream head.
class CSoundParametersItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CSoundParametersItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint8_t m_Format = 0;        // 4 bits; 2 is MP3
    std::uint8_t m_Rate = 0;          // 2 bits
    std::uint8_t m_Size = 0;          // 1 bit: 16-bit samples
    std::uint8_t m_Type = 0;          // 1 bit: stereo
    bool m_LongSampleCount = false;   // not in the file: DefineSound's 32-bit count
    std::uint32_t m_SampleCount = 0;
    std::uint16_t m_LatencySeek = 0;  // stream heads of MP3 sound only
};

// The playback settings of a stream head.
class CPlayBackParametersItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CPlayBackParametersItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint8_t m_Rate = 0;
    std::uint8_t m_Size = 0;
    std::uint8_t m_Type = 0;
    std::uint32_t m_Reserved = 0;     // 4 bits, kept as read
};

// Sample bytes, not interpreted here.
class CSoundDataItem : public CSWFItem {
public:
    CSoundDataItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CSoundDataItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetData(const CDumpItem* data);

    std::unique_ptr<CDumpItem> m_Data;
};

class CAudioDataItem : public CSWFItem {
public:
    CAudioDataItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CAudioDataItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetSoundParameters(const CSoundParametersItem* parameters);
    void SetSoundData(const CSoundDataItem* data);

    std::unique_ptr<CSoundParametersItem> m_SoundParameters;
    std::unique_ptr<CSoundDataItem> m_SoundData;
};

// One point of a volume envelope.
class CSoundEnvelopeItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CSoundEnvelopeItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint32_t m_Pos44 = 0;
    std::uint16_t m_LeftLevel = 0;
    std::uint16_t m_RightLevel = 0;
};

class CSoundEnvelopeRecordsItem : public CSWFItemsByteCount {
public:
    CSoundEnvelopeRecordsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CSoundEnvelopeRecordsItem; }
};

// How a sound is started or stopped: sync flags, in and out points, loops and
// envelope.
class CSoundInfoItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CSoundInfoItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetHasEnvelope(bool has);
    // Null removes the envelope.
    void SetEnvelope(const CSoundEnvelopeRecordsItem* envelope);

    std::uint8_t m_SyncStop = 0;
    std::uint8_t m_SyncNoMultiple = 0;
    std::uint8_t m_HasLoops = 0;
    std::uint8_t m_HasInPoint = 0;
    std::uint8_t m_HasOutPoint = 0;
    std::uint32_t m_InPoint = 0;
    std::uint32_t m_OutPoint = 0;
    std::uint16_t m_LoopCount = 0;
    std::unique_ptr<CSoundEnvelopeRecordsItem> m_Envelope;   // present with an envelope
    std::uint32_t m_Reserved = 0;     // 2 bits, kept as read
};

class CDefineSoundTag : public CTag {
public:
    CDefineSoundTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineSoundTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_CharacterID; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetAudioData(const CAudioDataItem* data);

    std::uint16_t m_CharacterID = 0;
    std::unique_ptr<CAudioDataItem> m_AudioData;
};

class CStartSoundTag : public CTag {
public:
    CStartSoundTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CStartSoundTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_SoundID; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetSoundInfo(const CSoundInfoItem* info);

    std::uint16_t m_SoundID = 0;
    std::unique_ptr<CSoundInfoItem> m_SoundInfo;
};

// SoundStreamHead and SoundStreamHead2 share this body.
class CDefineSoundStreamHeadTag : public CTag {
public:
    CDefineSoundStreamHeadTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineSoundStreamHeadTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetPlayBackParameters(const CPlayBackParametersItem* parameters);
    void SetSoundParameters(const CSoundParametersItem* parameters);

    std::unique_ptr<CPlayBackParametersItem> m_PlayBackParameters;
    std::unique_ptr<CSoundParametersItem> m_SoundParameters;
};

class CSoundStreamHeadTag : public CDefineSoundStreamHeadTag {
public:
    using CDefineSoundStreamHeadTag::CDefineSoundStreamHeadTag;
    int GetClassID() const override { return ID_CSoundStreamHeadTag; }
};

class CSoundStreamHead2Tag : public CDefineSoundStreamHeadTag {
public:
    using CDefineSoundStreamHeadTag::CDefineSoundStreamHeadTag;
    int GetClassID() const override { return ID_CSoundStreamHead2Tag; }
};

class CSoundStreamBlockTag : public CTag {
public:
    CSoundStreamBlockTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CSoundStreamBlockTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetSoundData(const CSoundDataItem* data);

    std::unique_ptr<CSoundDataItem> m_SoundData;
};
