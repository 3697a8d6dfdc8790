/*
 * Fills the creator tables of three parametrized factories, for bitmap, sound and video-stream
 * payloads, pairing each payload class's key with its Create function so that a factory can build
 * the right payload from a key.
 */
#include "media/FlvMediaVideoStreamData.h"
#include "media/JpegMediaBitsData.h"
#include "media/MediaFactory.h"
#include "media/Mp3MediaSoundData.h"
#include "media/PngMediaBitsData.h"
#include "media/WavMediaSoundData.h"

namespace Fla {

// The overloads differ only in the registrator's type, so each factory reaches its own set of
// creators by overload resolution.
void RegisterCreators(CParametrizedFactory<CMediaData<CMediaBits>, MediaBitsDataType>::CreatorRegistrator& registry)
{
    registry.RegisterCreator(CPngMediaBitsData::kKey, &CPngMediaBitsData::Create);
    registry.RegisterCreator(CJpegMediaBitsData::kKey, &CJpegMediaBitsData::Create);
}

void RegisterCreators(CParametrizedFactory<CMediaData<CMediaSound>, MediaEncoding>::CreatorRegistrator& registry)
{
    registry.RegisterCreator(CWavMediaSoundData::kKey, &CWavMediaSoundData::Create);
    registry.RegisterCreator(CMp3MediaSoundData::kKey, &CMp3MediaSoundData::Create);
}

void RegisterCreators(CParametrizedFactory<CMediaData<CMediaVideoStream>, VideoFormat>::CreatorRegistrator& registry)
{
    registry.RegisterCreator(CFlvMediaVideoStreamData::kKey, &CFlvMediaVideoStreamData::Create);
}

} // namespace Fla
