#pragma once

#include "flaer/context/Detector.h"

#include <cstdint>
#include <memory>
#include <set>

namespace Tavro {

class CFrameMigrator;

// A static text (DefineText, DefineText2) or an edit text (DefineEditText) becomes a
// text field or glyphs of the document. The library pass converts only the texts that
// no frame took in straight.
class CTextDetector : public CDetector<CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;

    static std::unique_ptr<CDetector<CFrameMigrator>> Create();
    static bool m_bRegistered;

private:
    // The texts put straight into a frame, by character id.
    std::set<std::uint16_t> m_Drawn;
    // Fonts of edit texts that the movie lacks, reported once each.
    std::set<std::uint16_t> m_MissingFonts;
};

} // namespace Tavro
