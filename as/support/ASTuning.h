#pragma once

#include "LowCoreBase/base/EngineProfile.h"

#include <cstdint>

namespace AS {

// How the decompiled text looks.
struct LookTuning {
    std::uint8_t tabSize = 4;
    bool bracesOnNextLine = true;
    bool bracesForSingleStatement = true;
    bool useTabs = false;
    // Carried for the conversion options; the decompiler's own output ignores it.
    bool singleLine = false;
};

// What the decompiler decodes and how.
struct DecodingTuning {
    // 0: no register binding; 1: registers holding a built-in name print as that
    // name; 2: in addition, old-style function registers take their argument names.
    std::int32_t argToRegBinding = 1;
    // Property reads and writes print as getProperty/setProperty calls.
    bool useProperty = false;
    bool as2Enabled = true;
    bool normalizeIfInLoops = true;
    bool normalizeIfInFunctions = true;
};

// The decompiler's options; a plain value, copied and never shared.
struct Tuning {
    LookTuning look;
    DecodingTuning decoding;
    // Script texts are made only when set; the callers of the decompiler check it.
    bool decompileScripts = true;
    // The build whose heads of init-clip, button and clip-event scripts are written.
    EngineProfile profile = EngineProfile::Main;
};

} // namespace AS
