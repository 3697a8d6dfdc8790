#pragma once

#include <functional>
#include <string>

class CInterface;
class CSWF;

namespace Tavro {
class Tuning;
}

namespace app {

// The conversion engine's entry: the movie, the output folder and file name, the
// options and the callback; false when the conversion failed.
using ConvertEngine =
    std::function<bool(CSWF* swf, const char* dir, const char* name, const Tavro::Tuning& tuning, CInterface* iface)>;

// Converts the movie into the document at `output` (its folder and file name go to the
// engine); false when there is no engine, when it failed, or when it threw anything,
// the cancel signal among them.
bool RunConvertEngine(const ConvertEngine& engine, CSWF* movie, const std::string& output,
                      const Tavro::Tuning& tuning, CInterface* iface);

} // namespace app
