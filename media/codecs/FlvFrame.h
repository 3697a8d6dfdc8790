#pragma once

#include <cstdint>

class CStream;

namespace Media {

// One tag of an FLV file: where its payload lies in the owning video's data buffer
// and the tag's data size as read (for audio and video tags this counts their header
// byte, which is not in the buffer).
class CFlvFrame {
public:
    enum Kind { KindOther = -1, KindAudio = 8, KindVideo = 9 };

    CFlvFrame(std::uint32_t offset, std::uint32_t size) : m_Offset(offset), m_Size(size) {}
    virtual ~CFlvFrame() = default;

    // Reads the kind's header byte(s); answers how many were consumed, or -1.
    virtual int ReadFrame(CStream* stream);
    // Writes them back; answers 1, 0 when the kind has none, or -1.
    virtual int WriteFrame(CStream* stream) const;
    virtual int GetFrameKind() const { return KindOther; }
    virtual std::uint32_t GetOffset() const { return m_Offset; }
    virtual std::uint32_t GetSize() const { return m_Size; }

protected:
    CFlvFrame(const CFlvFrame&) = default;
    CFlvFrame& operator=(const CFlvFrame&) = default;

    std::uint32_t m_Offset;
    std::uint32_t m_Size;
};

// A video tag: its frame type (1 key frame, 2 inter frame, ...) and codec id
// (2 Sorenson H.263, 3 screen video, 4 VP6, 5 VP6 with alpha, 6 screen video 2, 7 AVC).
class CFlvVideoFrame : public CFlvFrame {
public:
    enum Codec { CodecSorenson = 2, CodecScreen = 3, CodecVp6 = 4, CodecVp6Alpha = 5, CodecScreen2 = 6 };

    using CFlvFrame::CFlvFrame;

    int ReadFrame(CStream* stream) override;
    int WriteFrame(CStream* stream) const override;
    int GetFrameKind() const override { return KindVideo; }

    int GetCodecId() const { return m_CodecId; }
    int GetFrameType() const { return m_FrameType; }

private:
    int m_CodecId = -1;
    int m_FrameType = -1;
};

// An audio tag: sound format (the 4-bit SWF/FLV code), rate and sample flags.
class CFlvAudioFrame : public CFlvFrame {
public:
    // Rates by the tag's 2-bit rate index.
    static constexpr std::uint32_t kRates[4] = {5500, 11025, 22050, 44100};

    CFlvAudioFrame() : CFlvFrame(0, 0) {}
    using CFlvFrame::CFlvFrame;
    CFlvAudioFrame(const CFlvAudioFrame&) = default;
    CFlvAudioFrame& operator=(const CFlvAudioFrame&) = default;

    int ReadFrame(CStream* stream) override;
    // -1, and nothing written, for a rate that has no index.
    int WriteFrame(CStream* stream) const override;
    int GetFrameKind() const override { return KindAudio; }

    void SetFormat(int soundFormat, std::uint32_t sampleRate, bool is16Bit, bool stereo)
    {
        m_SoundFormat = soundFormat;
        m_SampleRate = sampleRate;
        m_Is16Bit = is16Bit;
        m_Stereo = stereo;
    }

    int GetSoundFormat() const { return m_SoundFormat; }
    std::uint32_t GetSampleRate() const { return m_SampleRate; }
    bool Is16Bit() const { return m_Is16Bit; }
    bool IsStereo() const { return m_Stereo; }

private:
    int m_SoundFormat = -1;
    std::uint32_t m_SampleRate = 0;
    bool m_Is16Bit = false;
    bool m_Stereo = false;
};

} // namespace Media
