/*
 * Fills the three detector registries: the timeline detectors keyed by LayerDetectorType, the
 * layer detectors keyed by FrameDetectorType, and the library-item detectors keyed by the kind of
 * item they convert. Each line pairs a key with the class's Create function and keeps what
 * RegisterDetectorCreator answers in that class's m_bRegistered. The registries themselves decide
 * when each detector runs.
 */
#include "flaer/distiller/Registries.h"

#include "flaer/context/FrameMigrator.h"
#include "flaer/distiller/LayerDetectors.h"
#include "flaer/distiller/MorphLayerDetector.h"
#include "flaer/distiller/MotionDetector.h"
#include "flaer/distiller/StreamSoundLayerDetector.h"
#include "flaer/migrators/ButtonDetector.h"
#include "flaer/migrators/LibItemDetectors.h"
#include "flaer/migrators/MediaDetectors.h"
#include "flaer/migrators/MorphDetector.h"
#include "flaer/migrators/SpriteDetector.h"
#include "flaer/migrators/text/TextDetector.h"

// The detectors every conversion runs, by registry and key. A detector joins by one
// line here; the first registration of a key wins.
namespace Tavro {

// Keys 0, 1, 2 and 8 of LayerDetectorType. These detectors get a whole CTimeLine, after
// CTimeLine::ApplyDetectors has run the layer detectors on every group but the visible one.
void FillRegistry(CTimeLineDetectorRegistry& registry)
{
    CEmptyLayerDetector::m_bRegistered = registry.RegisterDetectorCreator(kEmptyLayerDetector, &CEmptyLayerDetector::Create);
    CClipLayerDetector::m_bRegistered = registry.RegisterDetectorCreator(kClipLayerDetector, &CClipLayerDetector::Create);
    CMorphLayerDetector::m_bRegistered =
        registry.RegisterDetectorCreator(kMorphLayerDetector, &CMorphLayerDetector::Create);
    // Returns at once unless the stream-sound group holds exactly two children: blocks first, then
    // heads.
    CStreamSoundLayerDetector::m_bRegistered =
        registry.RegisterDetectorCreator(kStreamSoundLayerDetector, &CStreamSoundLayerDetector::Create);
}

// CTimeLine::Parse runs these on each placement layer as soon as it is parsed, inside a folder of
// its own. The other groups get them in ApplyDetectors.
void FillRegistry(CLayerDetectorRegistry& registry)
{
    CEmptyFrameDetector::m_bRegistered = registry.RegisterDetectorCreator(kEmptyFrameDetector, &CEmptyFrameDetector::Create);
    // Registered whatever the tuning says: its operator() returns at once when
    // motion.motionEnabled is off.
    CMotionFrameDetector::m_bRegistered =
        registry.RegisterDetectorCreator(kMotionFrameDetector, &CMotionFrameDetector::Create);
}

// One detector for each of eleven item kinds. A kind without an entry has no detector in this
// registry.
void FillRegistry(CLibItemDetectorRegistry& registry)
{
    CShapeDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kShapeItem, &CShapeDetector::Create);
    CMorphDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kMorphItem, &CMorphDetector::Create);
    CSpriteDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kSpriteItem, &CSpriteDetector::Create);
    CTextDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kTextItem, &CTextDetector::Create);
    CButtonDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kButtonItem, &CButtonDetector::Create);
    CImageDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kImageItem, &CImageDetector::Create);
    // Stream sound items have their own key here, apart from kSoundItem. The timeline registry
    // gathers their blocks separately.
    CStreamSoundDetector::m_bRegistered =
        registry.RegisterDetectorCreator(RavuRiza::kStreamSoundItem, &CStreamSoundDetector::Create);
    CSoundDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kSoundItem, &CSoundDetector::Create);
    CVideoDetector::m_bRegistered =
        registry.RegisterDetectorCreator(RavuRiza::kVideoStreamItem, &CVideoDetector::Create);
    CActionDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kActionItem, &CActionDetector::Create);
    CFrameLabelDetector::m_bRegistered =
        registry.RegisterDetectorCreator(RavuRiza::kLabelItem, &CFrameLabelDetector::Create);
}

} // namespace Tavro
