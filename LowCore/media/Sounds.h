#pragma once

#include "LowCore/core/ObjectList.h"
#include "LowCore/core/RecordFields.h"
#include "LowCore/movie/DumpItems.h"

#include <cstdint>
#include <memory>
#include <span>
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
class CPlayBackParametersItem : public TFieldRecord<CPlayBackParametersItem, CSWFItem> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CPlayBackParametersItem; }
    // Shows the reserved bits, when set, after the settings.
    void Describe(CObjectDescriber& d) const override;

    template <class V>
    static void Fields(V& v)
    {
        using R = CPlayBackParametersItem;
        v.Reserved("reserved", &R::m_Reserved, 4);
        v.Bits("rate", &R::m_Rate, 2);
        v.Flag("16-bit", &R::m_Size);
        v.Flag("stereo", &R::m_Type);
    }

    std::uint8_t m_Rate = 0;
    std::uint8_t m_Size = 0;
    std::uint8_t m_Type = 0;
    std::uint32_t m_Reserved = 0;     // 4 bits, kept as read
};

// Sample bytes, not interpreted here.
class CSoundDataItem : public TFieldRecord<CSoundDataItem, CSWFItem> {
public:
    CSoundDataItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CSoundDataItem; }
    void SetData(const CDumpItem* data);

    template <class V>
    static void Fields(V& v)
    {
        v.Rest("data", &CSoundDataItem::m_Data, kAnyStyle);
    }

    std::unique_ptr<CDumpItem> m_Data;
};

class CAudioDataItem : public TFieldRecord<CAudioDataItem, CSWFItem> {
public:
    CAudioDataItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CAudioDataItem; }
    void SetSoundParameters(const CSoundParametersItem* parameters);
    void SetSoundData(const CSoundDataItem* data);

    template <class V>
    static void Fields(V& v)
    {
        v.Child("parameters", &CAudioDataItem::m_SoundParameters, RecordFields::kRecordStyle);
        v.Child("sound data", &CAudioDataItem::m_SoundData, RecordFields::kRecordStyle);
    }

    std::unique_ptr<CSoundParametersItem> m_SoundParameters;
    std::unique_ptr<CSoundDataItem> m_SoundData;
};

// One point of a volume envelope.
class CSoundEnvelopeItem : public TFieldRecord<CSoundEnvelopeItem, CSWFItem> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CSoundEnvelopeItem; }

    template <class V>
    static void Fields(V& v)
    {
        using R = CSoundEnvelopeItem;
        v.Field("pos44", &R::m_Pos44);
        v.Field("left level", &R::m_LeftLevel);
        v.Field("right level", &R::m_RightLevel);
    }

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

class CDefineSoundTag : public TFieldTag<CDefineSoundTag> {
public:
    CDefineSoundTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineSoundTag; }
    void SetAudioData(const CAudioDataItem* data);

    template <class V>
    static void Fields(V& v)
    {
        v.CharacterId("character id", &CDefineSoundTag::m_CharacterID);
        v.Child("audio", &CDefineSoundTag::m_AudioData, RecordFields::kRecordStyle);
    }

    std::uint16_t m_CharacterID = 0;
    std::unique_ptr<CAudioDataItem> m_AudioData;
};

class CStartSoundTag : public TFieldTag<CStartSoundTag> {
public:
    CStartSoundTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CStartSoundTag; }
    void SetSoundInfo(const CSoundInfoItem* info);

    template <class V>
    static void Fields(V& v)
    {
        v.CharacterId("sound id", &CStartSoundTag::m_SoundID);
        v.Child("sound info", &CStartSoundTag::m_SoundInfo, RecordFields::kRecordStyle);
    }

    std::uint16_t m_SoundID = 0;
    std::unique_ptr<CSoundInfoItem> m_SoundInfo;
};

// SoundStreamHead and SoundStreamHead2 share this body.
class CDefineSoundStreamHeadTag : public TFieldTag<CDefineSoundStreamHeadTag> {
public:
    CDefineSoundStreamHeadTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineSoundStreamHeadTag; }

    template <class V>
    static void Fields(V& v)
    {
        v.Child("playback", &CDefineSoundStreamHeadTag::m_PlayBackParameters, RecordFields::kRecordStyle);
        v.Child("stream", &CDefineSoundStreamHeadTag::m_SoundParameters, RecordFields::kRecordStyle);
    }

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

// One block of a streaming sound. A stream has a block in every frame of its
// timeline, so the block keeps its bytes itself rather than in items of their own.
class CSoundStreamBlockTag : public CTag {
public:
    using CTag::CTag;
    int GetClassID() const override { return ID_CSoundStreamBlockTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // The bytes as the movie holds them: an MP3 block starts with its sample count
    // and seek.
    std::span<const std::uint8_t> GetBytes() const { return {m_Bytes.get(), m_Size}; }
    void SetBytes(const void* data, std::size_t size);
    // The bytes as a sound data item.
    std::unique_ptr<CSoundDataItem> GetSoundData() const;
    // Takes a copy of the item's bytes; null leaves them as they are.
    void SetSoundData(const CSoundDataItem* data);

private:
    std::unique_ptr<std::uint8_t[]> m_Bytes;
    std::uint32_t m_Size = 0;
};
