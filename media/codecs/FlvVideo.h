#pragma once

#include "LowCoreBase/base/Stream.h"
#include "media/codecs/FlvFrame.h"
#include "media/codecs/Video.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Media {

// An FLV file in memory: its tags in file order, the payloads of all tags back to back
// in one buffer, the picture size from the first video tag that tells it, the first
// audio tag and a duration of one second per twelve video tags, or per the frame rate
// that the movie the video came from gives.
class CFlvVideo : public CVideo {
public:
    CFlvVideo() = default;
    CFlvVideo(const CFlvVideo&) = delete;
    CFlvVideo& operator=(const CFlvVideo&) = delete;

    // Reads a whole FLV file from the stream's position; a second load replaces
    // everything. On failure the tags read so far stay.
    bool LoadFromStream(CStream* stream) override;
    // Writing FLV is not this model's job: always false.
    bool SaveToStream(CStream* stream) override;

    std::uint8_t* GetData() override { return m_Data.m_Buffer.data(); }
    const std::uint8_t* GetData() const override { return m_Data.m_Buffer.data(); }
    unsigned long GetDataSize() const override { return static_cast<unsigned long>(m_Data.m_Buffer.size()); }

    const std::vector<std::unique_ptr<CFlvFrame>>& GetFrames() const { return m_Frames; }
    const CFlvAudioFrame& GetFirstAudioFrame() const { return m_FirstAudioFrame; }
    double GetDuration() const { return m_Duration; }
    // The video tags are frames of a movie of this rate (0 or not a number: the
    // default rate); the duration follows.
    void SetFrameRate(double movieRate);
    // The codec of the first video tag; 0 when there is none.
    std::int32_t GetCodecId() const { return m_CodecId; }

    // The loader's steps.
    bool ReadHead(CStream* stream);
    // A new tag with its tag header read, or null at the end of the data.
    std::unique_ptr<CFlvFrame> ReadFrame(CStream* stream);
    // Takes the picture size from a video payload of the given codec. False when the
    // payload is too short for the size fields or declares no size; codecs whose
    // size it cannot read leave the size at 0 and answer true.
    bool CalculateDimention(int codecId, const std::uint8_t* payload, std::size_t length);

private:
    void Reset();

    std::vector<std::unique_ptr<CFlvFrame>> m_Frames;
    CMemoryStream m_Data;
    CFlvAudioFrame m_FirstAudioFrame;
    double m_Duration = 0;
    std::int32_t m_CodecId = 0;
    std::uint32_t m_VideoTags = 0;
};

} // namespace Media
