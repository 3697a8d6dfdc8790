#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Fla {
class CMediaVideoStream;
}

namespace Media {
class CFlvVideo;
}

namespace RavuRiza {
class CVideoStreamLibItem;
}

namespace Tavro {

class CConversion;

// The frames of an embedded video as the bytes of an FLV file: the stream's own codec,
// each frame's type read from its data, timestamps from the movie's frame rate. Empty,
// with the reason in `why`, when the stream has no DefineVideoStream or a frame is
// larger than an FLV tag holds (16 MiB).
std::vector<std::uint8_t> MakeFlv(const RavuRiza::CVideoStreamLibItem& item, double frameRate, std::string& why);
// That FLV in memory; null, with the reason, when it cannot be made or does not load.
std::unique_ptr<Media::CFlvVideo> DistillFlv(const RavuRiza::CVideoStreamLibItem& item, double frameRate,
                                             std::string& why);

// Makes the video media item "Video <id>" of an embedded video, once.
class CVideoMigrator {
public:
    explicit CVideoMigrator(CConversion* conversion) : m_Conversion(conversion) {}

    Fla::CMediaVideoStream* Migrate(RavuRiza::CVideoStreamLibItem* item);

private:
    CConversion* m_Conversion;
};

} // namespace Tavro
