/*
 * Runs a timer-driven animation. startAtProgress resets the clock and starts the timer. Each tick
 * calls frame, which derives the progress from elapsed time, passes the eased value to the step
 * callback, and at the end stops and calls finished.
 */
#include "gui/widgets/FrameAnimation.h"

#include <algorithm>

namespace gui {

FrameAnimation::FrameAnimation(int durationMs, int framesPerSecond, QEasingCurve::Type curve)
    : m_Duration(durationMs), m_Curve(curve)
{
    // 30 frames a second gives a 33 ms interval.
    m_Timer.setInterval(1000 / framesPerSecond);
    m_Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_Timer, &QTimer::timeout, this, [this] { frame(); });
}

void FrameAnimation::startAtProgress(double progress)
{
    m_Starter = std::clamp(progress, 0.0, 1.0);
    m_Progress = m_Starter;
    m_Clock.start();
    m_Timer.start();
}

void FrameAnimation::stop()
{
    m_Timer.stop();
}

void FrameAnimation::frame()
{
    // Progress comes from the clock, not a count of ticks, so late ticks do not slow it: starting
    // at 0.4 of a 300 ms slide, 150 ms later the progress is 0.9.
    const double elapsed = static_cast<double>(m_Clock.elapsed()) / m_Duration;
    m_Progress = std::min(1.0, std::max(m_Starter, m_Starter + elapsed));
    if (m_Step)
        m_Step(currentValue());
    if (m_Progress >= 1.0) {
        m_Timer.stop();
        if (m_Finished)
            m_Finished();
    }
}

} // namespace gui
