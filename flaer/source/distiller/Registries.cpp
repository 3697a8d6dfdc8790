#include "distiller/Registries.h"

#include "migrators/ButtonDetector.h"
#include "context/FrameMigrator.h"
#include "distiller/LayerDetectors.h"
#include "migrators/LibItemDetectors.h"
#include "migrators/SpriteDetector.h"
#include "migrators/text/TextDetector.h"

// The detectors every conversion runs, by registry and key. A detector joins by one
// line here; the first registration of a key wins.
namespace Tavro {

void FillRegistry(CTimeLineDetectorRegistry& registry)
{
    CEmptyLayerDetector::m_bRegistered = registry.RegisterDetectorCreator(kEmptyLayerDetector, &CEmptyLayerDetector::Create);
    CClipLayerDetector::m_bRegistered = registry.RegisterDetectorCreator(kClipLayerDetector, &CClipLayerDetector::Create);
}

void FillRegistry(CLayerDetectorRegistry& registry)
{
    CEmptyFrameDetector::m_bRegistered = registry.RegisterDetectorCreator(kEmptyFrameDetector, &CEmptyFrameDetector::Create);
}

void FillRegistry(CLibItemDetectorRegistry& registry)
{
    CShapeDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kShapeItem, &CShapeDetector::Create);
    CSpriteDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kSpriteItem, &CSpriteDetector::Create);
    CButtonDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kButtonItem, &CButtonDetector::Create);
    CTextDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kTextItem, &CTextDetector::Create);
    CActionDetector::m_bRegistered = registry.RegisterDetectorCreator(RavuRiza::kActionItem, &CActionDetector::Create);
    CFrameLabelDetector::m_bRegistered =
        registry.RegisterDetectorCreator(RavuRiza::kLabelItem, &CFrameLabelDetector::Create);
}

} // namespace Tavro
