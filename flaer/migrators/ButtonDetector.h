#pragma once

#include "flaer/context/Detector.h"

#include <memory>

namespace Fla {
class CSymbol;
}

namespace RavuRiza {
class CLibItem;
class CScene;
}

namespace Tavro {

class CFrameMigrator;

// A button's timeline: its records become four frames (up, over, down, hit), one
// layer per depth, and its sounds a layer of event sounds, each frame one state.
class CButtonMigrator {
public:
    // Fills `symbol` with the timeline of the migrator's button.
    void Migrate(CFrameMigrator& migrator, Fla::CSymbol* symbol);
    // The four-frame scene of a DefineButton or DefineButton2 item; other tags build
    // nothing.
    static void BuildScene(const RavuRiza::CLibItem& button, RavuRiza::CScene& scene);
};

// A button becomes the symbol "Button <id>", made once, and each placement an instance
// of it carrying the button's decompiled handlers.
class CButtonDetector : public CDetector<CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;

    static std::unique_ptr<CDetector<CFrameMigrator>> Create();
    static bool m_bRegistered;
};

} // namespace Tavro
