#pragma once

#include "flaer/context/Detector.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace Tavro {

class CFrame;
class CLayer;
class CMotionTuning;

// Finds motion tweens: runs of one-frame frames showing one item whose placement
// changes in equal steps (position, turn, scale, colour) become one tweened frame and
// its end keyframe. A run is a tween only where the tween shows every frame it spans
// as the movie does, within the allowed deviation; a jump or a bend ends the run. Works
// on the layer it is given and every layer below it, when motion tweens are on.
class CMotionFrameDetector : public CRegisteredDetector<CMotionFrameDetector, CLayer> {
public:
    void operator()(CLayer& layer) override;

    // Do `n` values lie close enough to the straight line from the first to the last?
    // The deviation is weighed by `lengthFactor` and must stay strictly below
    // `allowedDeviation`; a deviation that is not a number is not linear.
    static bool IsLinear(const double* values, std::size_t n, float lengthFactor, float allowedDeviation);

    // What a frame of a tween may differ from the movie's frame at most, beyond the
    // share `allowedDeviation` of the distance the tween goes: the rounding of the
    // published values (a twip of position, a thousandth of a radian or of a scale, a
    // unit of a colour term).
    static constexpr double kTwipAllowance = 1.0;
    static constexpr double kAngleAllowance = 1e-3;
    static constexpr double kScaleAllowance = 1e-3;
    static constexpr double kColourAllowance = 1.0;

    // Longer runs are cut into tweens of at most this many frames: each frame added to
    // a run tests the whole run again.
    static constexpr std::size_t kMaxRun = 1024;

    // The fourteen values followed along a run: the angles of the two axes, the two
    // translations, the two scales, and the add and multiply terms of red, green, blue
    // and alpha.
    static constexpr std::size_t kChannels = 14;
    using Channels = std::array<double, kChannels>;
    // The values of a placement state (null: the identity).
    static Channels Weave(const CFrame& frame);

private:
    class CRun;
    void Detect(CLayer& layer) const;
    static bool CanHarvest(CLayer& layer, CRun& run, std::size_t a, std::size_t b, const CMotionTuning& options);
    static std::size_t Conserve(CLayer& layer, std::size_t a, std::size_t b);
};

} // namespace Tavro
