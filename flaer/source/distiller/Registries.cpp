/*
 * Fills the three detector registries, for timelines, layers and library items, by registering
 * each detector's Create factory under a key. The registration's result is kept in that detector's
 * static m_bRegistered flag. Timeline and layer detectors use named keys, while library item
 * detectors are keyed by item type, so each item type listed gets one detector.
 */
#include "distiller/Registries.h"

#include "migrators/ButtonDetector.h"
#include "context/FrameMigrator.h"
#include "distiller/LayerDetectors.h"
#include "distiller/MorphLayerDetector.h"
#include "distiller/MotionDetector.h"
#include "distiller/StreamSoundLayerDetector.h"
#include "migrators/LibItemDetectors.h"
#include "migrators/MediaDetectors.h"
#include "migrators/MorphDetector.h"
#include "migrators/SpriteDetector.h"
#include "migrators/text/TextDetector.h"

// The detectors every conversion runs, by registry and key. A detector joins by one
// line here; the first registration of a key wins.
namespace Tavro {

// Timeline detectors see whole timelines and their layer groups; the stream-sound one, for
// instance, rebuilds the stream-sound group.
void FillRegistry(CTimeLineDetectorRegistry& registry)
{
    // m_bRegistered holds what RegisterDetectorCreator returned, so it tells whether this
    // detector's factory got the key.
    CEmptyLayerDetector::m_bRegistered = registry.RegisterDetectorCreator(kEmptyLayerDetector, &CEmptyLayerDetector::Create);
    CClipLayerDetector::m_bRegistered = registry.RegisterDetectorCreator(kClipLayerDetector, &CClipLayerDetector::Create);
    CMorphLayerDetector::m_bRegistered =
        registry.RegisterDetectorCreator(kMorphLayerDetector, &CMorphLayerDetector::Create);
    CStreamSoundLayerDetector::m_bRegistered =
        registry.RegisterDetectorCreator(kStreamSoundLayerDetector, &CStreamSoundLayerDetector::Create);
}

void FillRegistry(CLayerDetectorRegistry& registry)
{
    // The empty-frame detector registered here runs the same CEmptyFrameKiller that the morph
    // layer detector also applies after splitting.
    CEmptyFrameDetector::m_bRegistered = registry.RegisterDetectorCreator(kEmptyFrameDetector, &CEmptyFrameDetector::Create);
    CMotionFrameDetector::m_bRegistered =
        registry.RegisterDetectorCreator(kMotionFrameDetector, &CMotionFrameDetector::Create);
}

void FillRegistry(CLibItemDetectorRegistry& registry)
{
    // Keyed by the model's item types; CSpriteDetector is registered for sprite items, the type it
    // casts migrator items to.
    CShapeDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kShapeItem, &CShapeDetector::Create);
    CMorphDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kMorphItem, &CMorphDetector::Create);
    CSpriteDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kSpriteItem, &CSpriteDetector::Create);
    CTextDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kTextItem, &CTextDetector::Create);
    CButtonDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kButtonItem, &CButtonDetector::Create);
    CImageDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kImageItem, &CImageDetector::Create);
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
