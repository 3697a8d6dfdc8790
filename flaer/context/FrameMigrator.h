#pragma once

#include "fla/timeline/PicFrame.h"
#include "flaer/context/Detector.h"
#include "flaer/model/Library.h"

#include <array>
#include <cstdint>
#include <memory>

class CDefineMorphShapeTag;

namespace RavuRiza {
class CPlaceObject;
}

namespace Tavro {

class CConversion;

// What one placed library item becomes in the document: the item, its placement
// state and the frame it goes into, handed to the detector of the item's kind. Each
// of the three may be null; the library pass has neither placement nor frame.
class CFrameMigrator {
public:
    explicit CFrameMigrator(CConversion* conversion) : m_Conversion(conversion) {}

    // Runs the detector of the item's kind; its result.
    bool Migrate(RavuRiza::CLibItem* item, RavuRiza::CPlaceObject* placement, Fla::CPicFrame* frame);
    // May the item be drawn straight into the frame instead of becoming a symbol?
    bool CanInsertToFrame() const;

    CConversion* m_Conversion;
    RavuRiza::CLibItem* m_Item = nullptr;
    RavuRiza::CPlaceObject* m_PlaceObject = nullptr;
    Fla::CPicFrame* m_Frame = nullptr;
    // The ratio a morph's keyframe is drawn at; -1 for the two ends of a tween made
    // over the whole morph.
    std::int32_t m_MorphRatio = -1;
    // The ratio shown on the keyframe's last frame; -1 where the keyframe holds one.
    std::int32_t m_MorphLastRatio = -1;
    // The morph stops one step short of its end on the frame's last frame.
    bool m_MorphStopsShort = false;

    // The first keyframe of a shape tween, waiting for its end keyframe: the next frame
    // of the same layer. It lives here, with the layer being built, so that nothing of
    // one layer or timeline reaches the next.
    struct PendingMorph {
        const CDefineMorphShapeTag* tag = nullptr;
        Fla::CPicFrame* frame = nullptr;
        RavuRiza::CPlaceObject* placement = nullptr;
        std::uint16_t ratio = 0;
        // The keyframe holds its drawing already: it also ended the tween before it.
        bool drawn = false;
    };
    PendingMorph m_PendingMorph;
};

// False for a motion-tweened frame, no item, a synthetic id or an exported item.
bool CanInsertToFrame(CConversion* conversion, RavuRiza::CLibItem* item, Fla::TweenType tween);

// One detector slot per kind of library item.
class CLibItemDetectorApplier {
public:
    using Detector = CDetector<CFrameMigrator>;

    bool AddDetector(RavuRiza::LibItemType key, std::unique_ptr<Detector> detector);
    // The detector of the item's kind, else that of the unknown kind, else nothing.
    // True when a detector ran.
    bool ApplyDetectors(CFrameMigrator& migrator);

private:
    std::array<std::unique_ptr<Detector>, RavuRiza::kLibItemTypes> m_Slots;
};

} // namespace Tavro
