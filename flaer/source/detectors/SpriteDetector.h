#pragma once

#include "detectors/Detector.h"

#include <memory>

namespace RavuRiza {
class CSpriteLibItem;
}

namespace Tavro {

class CDistiller;
class CFrameMigrator;

// What a sprite becomes: so far the ActionScript 2 classes that sprites carry in their
// init-clip scripts; symbols and components of sprites come with the sprite conversion.
class CSpriteProcessor {
public:
    CSpriteProcessor(CDistiller* distiller, RavuRiza::CSpriteLibItem* sprite) : m_Distiller(distiller), m_Sprite(sprite) {}

    void Process();

private:
    // A sprite exported as "__Packages." and a class path holds the class's code: the
    // class goes into the class table and the sprite is done. False for other sprites.
    bool MigrateActionScript2();

    CDistiller* m_Distiller;
    RavuRiza::CSpriteLibItem* m_Sprite;
};

class CSpriteDetector : public CDetector<CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;

    static std::unique_ptr<CDetector<CFrameMigrator>> Create();
    static bool m_bRegistered;
};

} // namespace Tavro
