/*
 * Turns an embedded video stream into a video media item of the document. MakeFlv writes the
 * stream's frame tags out as FLV bytes, DistillFlv loads those bytes back as an FLV video, and
 * CVideoMigrator::Migrate encodes the result into a document payload. A stream that has a
 * definition but no frames gets a frameless payload with the declared codec and size. Each id is
 * converted once: the video pool keeps the result, null included, and every failure is reported
 * with a reason that travels through the `why` string.
 */
#include "flaer/migrators/VideoMigrator.h"

#include "flaer/context/Conversion.h"
#include "flaer/log/Reason.h"
#include "flaer/migrators/Records.h"
#include "flaer/model/RavuRizaSwf.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/media/Video.h"
#include "LowCoreBase/base/Interface.h"

#include "fla/document/Fla.h"
#include "fla/media/FlvMediaVideoStreamData.h"

#include "media/codecs/FlvVideo.h"
#include "media/codecs/FlvWriter.h"

namespace Tavro {

namespace {

// Returns an empty span for a tag that is not a video frame, or one with no data.
std::span<const std::uint8_t> DataOf(const CTag* tag)
{
    const auto* frame = dyn_cast<const CVideoFrameTag>(tag);
    if (!frame || !frame->m_VideoData || !frame->m_VideoData->m_Data)
        return {};
    const CSWFStream& data = *frame->m_VideoData->m_Data;
    return {data.GetData(), static_cast<std::size_t>(data.GetSize())};
}

} // namespace

std::vector<std::uint8_t> MakeFlv(const RavuRiza::CVideoStreamLibItem& item, double frameRate, std::string& why)
{
    const auto* stream = dyn_cast<const CDefineVideoStreamTag>(item.GetTag());
    if (!stream) {
        why = "its frames come without a DefineVideoStream";
        return {};
    }
    // An empty span still takes its slot, so the index stays equal to the frame number that the
    // timestamps are computed from.
    std::vector<std::span<const std::uint8_t>> frames;
    for (const CTag* tag : item.m_Frames)
        frames.push_back(DataOf(tag));
    // The codec comes from the stream's codec id and size together with the frames' own data.
    const Media::FlvCodec codec = Media::FlvCodecOf(stream->m_CodecID, stream->m_Width, stream->m_Height, frames);
    // The buffer starts with the fixed FLV video header bytes, and each frame's tag is appended
    // after it.
    std::vector<std::uint8_t> flv(std::begin(Media::kFlvVideoHeader), std::end(Media::kFlvVideoHeader));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!Media::WriteFlvVideoTag(flv, codec, frames[i], Media::FlvTimestamp(frameRate, i))) {
            why = "frame " + std::to_string(i) + " is larger than an FLV tag holds";
            return {};
        }
    }
    return flv;
}

std::unique_ptr<Media::CFlvVideo> DistillFlv(const RavuRiza::CVideoStreamLibItem& item, double frameRate,
                                             std::string& why)
{
    CMemoryStream flv;
    flv.m_Buffer = MakeFlv(item, frameRate, why);
    // An empty buffer means MakeFlv failed and has already set `why`.
    if (flv.m_Buffer.empty())
        return nullptr;
    auto video = std::make_unique<Media::CFlvVideo>();
    if (!video->LoadFromStream(&flv)) {
        why = "its frames do not read as FLV video";
        return nullptr;
    }
    // The item's duration keeps time with the timestamps written above.
    video->SetFrameRate(frameRate);
    return video;
}

Fla::CMediaVideoStream* CVideoMigrator::Migrate(RavuRiza::CVideoStreamLibItem* item)
{
    CConversion& conversion = *m_Conversion;
    if (!item || !item->HasCharacterId())
        return nullptr;
    const auto id = static_cast<std::uint16_t>(item->GetID());
    // Failures are pooled as null as well, so a video that could not be made is neither retried
    // nor reported a second time.
    if (conversion.m_VideoPool.Contains(id))
        return conversion.m_VideoPool.Find(id);
    std::string why;
    Fla::CVideoFactory& videos = conversion.GetDocument()->m_Videos;
    Fla::CMediaVideoStream* media = nullptr;
    const auto* stream = dyn_cast<const CDefineVideoStreamTag>(item->GetTag());
    if (stream && item->m_Frames.empty()) {
        // A video the movie fills only while it plays (from a stream it opens): the
        // item keeps the codec and size the movie declares, as the authoring tool's own.
        if (auto* payload = videos.Fabricate<Fla::CFlvMediaVideoStreamData>()) {
            // The declared codec id and size are encoded without any frames.
            payload->EncodeNoFrames(stream->m_CodecID, stream->m_Width, stream->m_Height);
            media = videos.Adopt(payload);
            conversion.GetInterface()->SendWarning("Video #%u has no frames in the movie: its item is %ux%u and shows "
                                                   "nothing.",
                                                   static_cast<unsigned>(id), unsigned{stream->m_Width},
                                                   unsigned{stream->m_Height});
        }
    } else {
        // Without a model the rate is 0.0, which is passed through to the timestamps and to the
        // loaded video.
        const double rate = conversion.GetModel() ? conversion.GetModel()->m_FrameRate : 0.0;
        const std::unique_ptr<Media::CFlvVideo> flv = DistillFlv(*item, rate, why);
        // A payload is only fabricated once the FLV has loaded.
        auto* payload = flv ? videos.Fabricate<Fla::CFlvMediaVideoStreamData>() : nullptr;
        if (payload && payload->EncodeVideo(flv.get()))
            media = videos.Adopt(payload);
    }
    // Covers a failed Fabricate or EncodeVideo, which give no reason of their own.
    if (!media && why.empty())
        why = "its frames do not fit a document's video";
    if (media) {
        // An unnamed library item could not be told apart from the others.
        media->m_Name = "Video " + std::to_string(id);
        // DistillAsset runs only for a video that was made; a failed one gets the warning instead.
        DistillAsset(media->m_Entry, item);
    } else {
        conversion.GetInterface()->SendWarning("Video #%u is left out: %s.", static_cast<unsigned>(id), Reason(why).c_str());
    }
    conversion.m_VideoPool.Add(id, media);
    return media;
}

} // namespace Tavro
