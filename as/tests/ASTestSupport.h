#pragma once

#include "LowCoreBase/base/CancellableInterface.h"
#include "as/engine/ASContext.h"
#include "as/support/ASTuning.h"

#include <cstdint>
#include <string>
#include <vector>

class CActionsItem;

namespace as_test {

// Collects what the decompiler reports.
class WarningLog : public CCancellableInterface {
public:
    void SetPercentDone(char) override {}
    std::vector<std::string> warnings;
    // Counts the warnings equal to `text`.
    int Count(const std::string& text) const;

protected:
    void Log(Kind kind, const char*, const std::string& text) override;
};

struct Decompiled {
    std::string text;
    bool ok = false;
    std::vector<std::string> warnings;
};

// Assembles `pcode` into the action list of a movie of `version` and decompiles it
// with MakeActionsAndParse; checks on the way that the list's bytes, as a tag keeps
// them, decompile alike. Bytes the p-code places past an End record that closes the
// list early, or past a record cut by their end, are held as a tag holds them: the
// result is then the script's with them.
Decompiled Decompile(const std::string& pcode, int version = 8, const AS::Tuning& tuning = AS::Tuning());
// The same for an action list at hand.
Decompiled Decompile(const CActionsItem* actions, int version = 8, const AS::Tuning& tuning = AS::Tuning());

// Checks that `pcode` decompiles without a warning to exactly `statements`.
void ExpectStatements(const std::string& pcode, const std::vector<std::string>& statements, int version = 8,
                      const AS::Tuning& tuning = AS::Tuning());

// The statements of a script, one per element, without indentation, ";" and line
// ends, for golden tables whose scripts are single lines.
std::vector<std::string> Statements(const std::string& text);

// Checks that every text parses as ECMAScript with acorn (a missing node fails with
// the packages to install).
void ExpectAcornReads(const std::vector<std::string>& texts);

// A script that never decompiles: an expression nested beyond the cap.
std::string TooDeeplyNestedScript();

// The lines of a script without their indentation and trailing blanks, empty lines
// left out, joined by line feeds: the shape of blocks without their layout.
std::string Layout(const std::string& text);

// Checks that `pcode` decompiles to the `layout` (see Layout) with exactly the
// `warnings`.
void ExpectLayout(const std::string& pcode, const std::string& layout, const std::vector<std::string>& warnings = {},
                  const AS::Tuning& tuning = AS::Tuning(), int version = 8);

} // namespace as_test
