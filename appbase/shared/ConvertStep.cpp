/*
 * Adapts the engine's call to a single output path by splitting it into folder and file name, and
 * turns a missing engine or a thrown std::exception into false.
 */
#include "appbase/shared/ConvertStep.h"

#include <exception>
#include <filesystem>

namespace app {

bool RunConvertEngine(const ConvertEngine& engine, CSWF* movie, const std::string& output,
                      const Tavro::Tuning& tuning, CInterface* iface)
{
    // For "out/a.fla" the engine gets folder "out" and name "a.fla"; a bare "a.fla" gives an empty
    // folder.
    const std::filesystem::path path = output;
    const std::string folder = path.parent_path().string();
    const std::string name = path.filename().string();
    try {
        return engine && engine(movie, folder.c_str(), name.c_str(), tuning, iface);
    } catch (const std::exception&) {
        // Every engine failure fails the conversion.
        return false;
    }
}

} // namespace app
