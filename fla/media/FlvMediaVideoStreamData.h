#pragma once

#include "fla/media/Media.h"

#include "LowCoreBase/base/Stream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Media {
class CFlvVideo;
class CFlvVideoFrame;
}

namespace Fla {

// An embedded video: a head describing the stream, an index of its frames and the
// frames' data, taken from the video tags of an FLV.
class CFlvMediaVideoStreamData : public CMediaData<CMediaVideoStream> {
public:
    static constexpr VideoFormat kKey = VideoFormatFlv;

    static std::unique_ptr<CMediaData<CMediaVideoStream>> Create(const CMediaData<CMediaVideoStream>* prototype);

    void Write(CStream& out) const override;
    void Adopt(CMediaVideoStream&) override {}

    // Replaces the payload with the stream of the video's frames, in file order.
    // Frames without data (a tag of size 0) are left out. False, and the payload
    // empty, for no video or a frame that lies outside the video's data.
    bool EncodeVideo(const Media::CFlvVideo* video);
    // Replaces the payload with a stream that has no frames, of the given codec and
    // picture size: what a movie declares of a video it fills only while it plays.
    void EncodeNoFrames(std::int32_t codec, std::uint32_t width, std::uint32_t height);

    const std::vector<std::uint8_t>& GetPayload() const { return m_Payload.m_Buffer; }

private:
    void Encode(std::int32_t codec, std::uint32_t width, std::uint32_t height, double duration,
                const std::vector<const Media::CFlvVideoFrame*>& frames, const std::uint8_t* data, std::uint64_t dataSize);

    CMemoryStream m_Payload;
};

} // namespace Fla
