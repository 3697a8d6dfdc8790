#pragma once

#include "flaer/context/Detector.h"
#include "flaer/model/Library.h"

namespace Tavro {

class CFrameMigrator;
class CLayer;
class CLibItemDetectorApplier;
class CTimeLine;

// Keys of the detectors of whole timelines.
enum LayerDetectorType : int {
    kEmptyLayerDetector = 0,
    kClipLayerDetector = 1,
    kMorphLayerDetector = 2,
    kStreamSoundLayerDetector = 8,
};

// Keys of the detectors of layers.
enum FrameDetectorType : int {
    kEmptyFrameDetector = 0,
    kMotionFrameDetector = 4,
};

using CTimeLineDetectorApplier = CDetectorApplier<LayerDetectorType, CTimeLine>;
using CLayerDetectorApplier = CDetectorApplier<FrameDetectorType, CLayer>;

using CTimeLineDetectorRegistry = CDetectorApplierFactory<LayerDetectorType, CTimeLine, CTimeLineDetectorApplier>;
using CLayerDetectorRegistry = CDetectorApplierFactory<FrameDetectorType, CLayer, CLayerDetectorApplier>;
// The library-item detectors are keyed by the kind of item they convert.
using CLibItemDetectorRegistry = CDetectorApplierFactory<RavuRiza::LibItemType, CFrameMigrator, CLibItemDetectorApplier>;

// The tables of registered detectors, one per registry, read once on first use.
void FillRegistry(CTimeLineDetectorRegistry& registry);
void FillRegistry(CLayerDetectorRegistry& registry);
void FillRegistry(CLibItemDetectorRegistry& registry);

} // namespace Tavro
