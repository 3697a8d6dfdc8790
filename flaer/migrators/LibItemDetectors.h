#pragma once

#include "flaer/context/Detector.h"

#include <cstdint>
#include <memory>

// What a placed item of the movie becomes in the document, one detector per kind of
// item. Each is handed the item, its placement state and the frame (any may be null).
namespace Tavro {

class CFrameMigrator;

// A shape is drawn into its frame when it sits there unscaled and unturned; otherwise
// it becomes the symbol "Shape <id>", made once, and each placement an instance of it.
// The library pass makes symbols only of shapes that no frame drew.
class CShapeDetector : public CDetector<CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;

    static std::unique_ptr<CDetector<CFrameMigrator>> Create();
    static bool m_bRegistered;
};

// A frame script becomes the frame's decompiled ActionScript.
class CActionDetector : public CDetector<CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;

    static std::unique_ptr<CDetector<CFrameMigrator>> Create();
    static bool m_bRegistered;
};

// A frame label becomes the frame's label, with its anchor flag.
class CFrameLabelDetector : public CDetector<CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;

    static std::unique_ptr<CDetector<CFrameMigrator>> Create();
    static bool m_bRegistered;
};

} // namespace Tavro
