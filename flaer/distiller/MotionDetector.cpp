#include "flaer/distiller/MotionDetector.h"

#include "LowCore/movie/ValueItems.h"
#include "flaer/distiller/Distiller.h"
#include "flaer/distiller/TimeLine.h"
#include "flaer/model/Library.h"
#include "flaer/model/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Tavro {

namespace {

// The multiply terms of a colour transform are 8.8 values: 256 leaves a channel as it is.
constexpr double kUnitMultiplier = 256;

// The length of the axis (dx, dy) that points at `angle`, divided by whichever of the
// cosine and the sine is the larger, so that it stays exact near the axes.
double AxisLength(double along, double across, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return std::fabs(c) > std::fabs(s) ? along / c : across / s;
}

bool IsTweenable(RavuRiza::LibItemType type)
{
    return type == RavuRiza::kShapeItem || type == RavuRiza::kSpriteItem || type == RavuRiza::kTextItem ||
           type == RavuRiza::kButtonItem;
}

// Where Weave puts each value.
constexpr std::size_t kAngleX = 0;
constexpr std::size_t kAngleY = 1;
constexpr std::size_t kTranslateX = 2;
constexpr std::size_t kTranslateY = 3;
constexpr std::size_t kScaleX = 4;
constexpr std::size_t kScaleY = 5;

double AllowanceOf(std::size_t channel)
{
    switch (channel) {
    case kAngleX: case kAngleY: return CMotionFrameDetector::kAngleAllowance;
    case kScaleX: case kScaleY: return CMotionFrameDetector::kScaleAllowance;
    case kTranslateX: case kTranslateY: return CMotionFrameDetector::kTwipAllowance;
    default: return CMotionFrameDetector::kColourAllowance;
    }
}

} // namespace

bool CMotionFrameDetector::IsLinear(const double* values, std::size_t n, float lengthFactor, float allowedDeviation)
{
    if (n < 3)
        return true;
    const std::uint64_t m = n - 1;
    const double first = values[0];
    const double slope = (values[m] - first) / static_cast<double>(m);
    const float step = lengthFactor / static_cast<float>(m);
    double expected = first;
    double weight = 1;
    double sum = 0;
    for (std::uint64_t i = 1; i < m; ++i) {
        expected += slope;
        weight += step;
        sum += std::fabs(values[i] - expected) * weight;
    }
    const double length = std::sqrt(slope * slope + static_cast<double>(m * m));
    // A deviation that is not a number compares false: not linear.
    return sum * static_cast<double>(m) / (length * length * length) < static_cast<double>(allowedDeviation);
}

CMotionFrameDetector::Channels CMotionFrameDetector::Weave(const CFrame& frame)
{
    Channels values = {0, 0, 0, 0, 1, 1, 0, 0, 0, 0, kUnitMultiplier, kUnitMultiplier, kUnitMultiplier, kUnitMultiplier};
    const RavuRiza::CPlaceObject* placement = frame.m_Content ? &frame.m_Content->m_PlaceObject : nullptr;
    if (!placement)
        return values;
    if (const MatrixFields* matrix = placement->m_Matrix) {
        const double scaleX = matrix->m_ScaleX.ToDouble();
        const double scaleY = matrix->m_ScaleY.ToDouble();
        const double skew0 = matrix->m_RotateSkew0.ToDouble();
        const double skew1 = matrix->m_RotateSkew1.ToDouble();
        const double angleX = std::atan2(skew0, scaleX);
        const double angleY = std::atan2(skew1, scaleY);
        values[kAngleX] = angleX;
        values[kAngleY] = angleY;
        values[kTranslateX] = matrix->m_TranslateX;
        values[kTranslateY] = matrix->m_TranslateY;
        values[kScaleX] = AxisLength(scaleX, skew0, angleX);
        values[kScaleY] = AxisLength(scaleY, skew1, angleY);
    }
    if (const CCXFormItem* cx = placement->GetColorTransform()) {
        if (cx->GetHasAddTerms()) {
            values[6] = cx->m_RedAddTerm;
            values[7] = cx->m_GreenAddTerm;
            values[8] = cx->m_BlueAddTerm;
            if (cx->m_HasAlpha)
                values[9] = cx->m_AlphaAddTerm;
        }
        if (cx->GetHasMultTerms()) {
            values[10] = cx->m_RedMultTerm;
            values[11] = cx->m_GreenMultTerm;
            values[12] = cx->m_BlueMultTerm;
            if (cx->m_HasAlpha)
                values[13] = cx->m_AlphaMultTerm;
        }
    }
    return values;
}

// The run under test: the values of its frames, channel by channel.
class CMotionFrameDetector::CRun {
public:
    void Start(const CFrame& frame)
    {
        for (auto& channel : m_Channels)
            channel.clear();
        Add(frame);
    }
    void Add(const CFrame& frame)
    {
        const Channels values = Weave(frame);
        for (std::size_t c = 0; c < kChannels; ++c)
            m_Channels[c].push_back(values[c]);
    }
    bool IsLinear(float lengthFactor, float allowedDeviation) const
    {
        for (const auto& channel : m_Channels)
            if (!CMotionFrameDetector::IsLinear(channel.data(), channel.size(), lengthFactor, allowedDeviation))
                return false;
        return true;
    }

    // Would a tween from the run's first frame to its last show each frame between
    // where the movie shows it? The linearity above weighs the deviation against the
    // slope, so a jump within a long move passes it; here every frame is held to the
    // place, turn, scale and colour that the tween gives it.
    bool HoldsEveryFrame(float allowedDeviation) const
    {
        const std::size_t m = m_Channels[0].size() - 1;
        if (m < 2)
            return true;
        // A share past the largest the options offer would let a tween hold frames
        // the movie never showed.
        const double share = std::min(allowedDeviation, CMotionTuning::MAX_DEVIATION);
        const auto& xs = m_Channels[kTranslateX];
        const auto& ys = m_Channels[kTranslateY];
        const double moveBound = kTwipAllowance + share * std::hypot(xs[m] - xs[0], ys[m] - ys[0]);
        for (std::size_t i = 1; i < m; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(m);
            const double dx = xs[i] - (xs[0] + (xs[m] - xs[0]) * t);
            const double dy = ys[i] - (ys[0] + (ys[m] - ys[0]) * t);
            // Written so that a value that is not a number fails.
            if (!(std::hypot(dx, dy) <= moveBound))
                return false;
            for (std::size_t c = 0; c < kChannels; ++c) {
                if (c == kTranslateX || c == kTranslateY)
                    continue;
                const auto& v = m_Channels[c];
                const double bound = AllowanceOf(c) + share * std::fabs(v[m] - v[0]);
                if (!(std::fabs(v[i] - (v[0] + (v[m] - v[0]) * t)) <= bound))
                    return false;
            }
        }
        return true;
    }

private:
    std::array<std::vector<double>, kChannels> m_Channels;
};

void CMotionFrameDetector::operator()(CLayer& layer)
{
    if (!layer.GetDistiller()->GetTuning().motion.motionEnabled)
        return;
    Detect(layer);
}

// Frames a to b - 1 move in equal steps; does frame b go on with them? It joins `run`
// to be tested with it.
bool CMotionFrameDetector::CanHarvest(CLayer& layer, CRun& run, std::size_t a, std::size_t b,
                                      const CMotionTuning& options)
{
    const CFrame& start = layer.GetFrame(a);
    const CFrame& next = layer.GetFrame(b);
    if (!start.m_Content || !start.m_Content->m_Item || !next.m_Content ||
        next.m_Content->m_Item != start.m_Content->m_Item || !IsTweenable(start.m_Content->m_Item->GetType()) ||
        start.GetLength() != 1 || next.GetLength() != 1 || b - a >= kMaxRun)
        return false;
    run.Add(next);
    return run.IsLinear(options.lengthFactor, options.allowedDeviation) && run.HoldsEveryFrame(options.allowedDeviation);
}

// Frames a to b - 1 are the run: three or more become a tween and its end keyframe,
// which may start the next run. Returns where the next run starts.
std::size_t CMotionFrameDetector::Conserve(CLayer& layer, std::size_t a, std::size_t b)
{
    if (b - a <= 2)
        return b;
    layer.DeleteFrames(a + 1, b - a - 2);
    layer.GetFrame(a).m_TweenType = Fla::MotionTween;
    layer.GetFrame(a + 1).m_TweenType = Fla::MotionTween;
    return a + 1;
}

void CMotionFrameDetector::Detect(CLayer& layer) const
{
    for (std::size_t c = 0; c < layer.GetChildCount(); ++c)
        Detect(layer.GetChild(c));
    if (layer.GetFrameCount() == 0)
        return;
    const CMotionTuning& options = layer.GetDistiller()->GetTuning().motion;
    CRun run;
    std::size_t a = 0;
    run.Start(layer.GetFrame(0));
    for (std::size_t b = 1; b < layer.GetFrameCount(); ++b) {
        if (CanHarvest(layer, run, a, b, options))
            continue;
        b = Conserve(layer, a, b);
        run.Start(layer.GetFrame(b));
        a = b;
    }
    Conserve(layer, a, layer.GetFrameCount());
}

} // namespace Tavro
