#pragma once

#include "flaer/context/Detector.h"

#include <memory>

namespace RavuRiza {
class CLibItem;
class CPlaceObject;
}

namespace Tavro {

class CConversion;
class CFrameMigrator;

// A morph shape on a shape-tweened frame is drawn into that frame and, on the next
// frame of the layer (its end keyframe), into that one: start and end outlines. A morph
// that cannot be drawn there (scaled, turned, moved, coloured, named, exported, or
// morphToLibrary) is shown by clips, each placement an instance of one: "Morph <id>"
// holds the tween over the whole morph, and the others a ratio the movie holds or a
// part of the morph that it steps through evenly.
class CMorphDetector : public CRegisteredDetector<CMorphDetector, CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;
};

// May the morph, placed so, be drawn straight into frames rather than become a symbol?
bool MayDrawMorphIntoFrames(CConversion* conversion, RavuRiza::CLibItem* item, const RavuRiza::CPlaceObject* placement);

} // namespace Tavro
