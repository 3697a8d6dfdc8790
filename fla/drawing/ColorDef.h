/*
 * Declares a palette swatch, which is a fill style wrapped as a CMfcObject with its own class
 * record, and the ordered list of swatches that a palette is made of.
 */
#pragma once

#include "fla/drawing/Styles.h"

#include <vector>

namespace Fla {

// One swatch of the document's palettes.
class CColorDef : public CMfcObject {
public:
    CColorDef() = default;
    explicit CColorDef(const CFillStyle& style) : m_Style(style) {}

    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }

    static const CMfcClass m_MfcClass;

    CFillStyle m_Style;
};

class CColorDefsList : public CObject {
public:
    void Write(CStream& out) const override;

    std::vector<CColorDef> m_Definitions;
};

} // namespace Fla
