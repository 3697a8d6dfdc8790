#pragma once

#include <cstdint>
#include <vector>

class CSoundDataItem;
class CSoundParametersItem;
class CTag;

namespace Fla {
class CMediaBits;
class CMediaSound;
class CMediaVideoStream;
}

namespace RavuRiza {
class CVideoStreamLibItem;
}

namespace Tavro {

class CConversion;

// Where the detectors hand media over to the migrators that convert them.
// A hand-off that is not set means that kind is not converted: the detector that needs
// it says so once in the log and places nothing.
struct CHandOffs {
    // The bitmap media item of a character id, made once; null when there is none.
    Fla::CMediaBits* (*image)(CConversion& conversion, std::uint32_t id) = nullptr;
    // The sound media item of a DefineSound tag, made once; null when it cannot be made.
    Fla::CMediaSound* (*sound)(CConversion& conversion, const CTag& defineSound) = nullptr;
    // One sound made of a timeline's stream blocks, in order, in the head's format.
    Fla::CMediaSound* (*streamSound)(CConversion& conversion, const std::vector<const CSoundDataItem*>& blocks,
                                     const CSoundParametersItem* format) = nullptr;
    // The video media item of a video stream, made once; null when it cannot be made.
    Fla::CMediaVideoStream* (*video)(CConversion& conversion, RavuRiza::CVideoStreamLibItem& stream) = nullptr;
};

} // namespace Tavro
