/*
 * Fills each payload factory's registry: every payload class's Create is registered under its
 * kKey, which is how a factory turns a key into a new payload of that class. There is one function
 * per family, and the overload is picked by the registrator's type.
 */
#include "fla/media/FlvMediaVideoStreamData.h"
#include "fla/media/JpegMediaBitsData.h"
#include "fla/media/MediaFactory.h"
#include "fla/media/Mp3MediaSoundData.h"
#include "fla/media/PngMediaBitsData.h"
#include "fla/media/WavMediaSoundData.h"

namespace Fla {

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
