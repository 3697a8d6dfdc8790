#pragma once

#include "flaer/context/Detector.h"

#include <memory>

// The detectors of bitmaps, sounds and video. Each decides what its item
// becomes and hands the item to the migrator of its kind.
namespace Tavro {

class CFrameMigrator;

// A bitmap becomes a media item carrying the item's export settings; nothing is placed.
class CImageDetector : public CRegisteredDetector<CImageDetector, CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;
};

// A timeline's stream sound, gathered by the stream-sound layer detector, goes on the
// frame of its layer, when stream sounds are on.
class CStreamSoundDetector : public CRegisteredDetector<CStreamSoundDetector, CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;
};

// An event sound goes on its frame with its play settings, when sounds are on.
class CSoundDetector : public CRegisteredDetector<CSoundDetector, CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;
};

// A video stream becomes a media item and each placement an instance of it, when video
// is on.
class CVideoDetector : public CRegisteredDetector<CVideoDetector, CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;
};

} // namespace Tavro
