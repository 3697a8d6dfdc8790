#pragma once

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace gui {

// An animation that calls `step` with its current value at a fixed frame rate for a
// duration, and `finished` once after its last frame. The value is the progress
// through the curve; the progress may start part of the way.
class FrameAnimation : public QObject {
public:
    FrameAnimation(int durationMs, int framesPerSecond, QEasingCurve::Type curve);

    void setStep(std::function<void(double value)> step) { m_Step = std::move(step); }
    void setFinished(std::function<void()> finished) { m_Finished = std::move(finished); }

    void startAtProgress(double progress);
    void start() { startAtProgress(0); }
    // Stops without calling `finished`.
    void stop();
    bool isRunning() const { return m_Timer.isActive(); }
    double currentProgress() const { return m_Progress; }
    double currentValue() const { return m_Curve.valueForProgress(m_Progress); }

private:
    void frame();

    int m_Duration;
    QEasingCurve m_Curve;
    QTimer m_Timer;
    QElapsedTimer m_Clock;
    double m_Starter = 0;
    double m_Progress = 0;
    std::function<void(double)> m_Step;
    std::function<void()> m_Finished;
};

// The panel's slide when it folds its content away or opens it: 0.3 s, even speed,
// 30 frames a second.
class SlidingAnimation : public FrameAnimation {
public:
    SlidingAnimation() : FrameAnimation(300, 30, QEasingCurve::Linear) {}
};

// The turn of the window from one panel to another: 0.75 s, slow at both ends,
// 25 frames a second.
class FliprAnimation : public FrameAnimation {
public:
    FliprAnimation() : FrameAnimation(750, 25, QEasingCurve::InOutSine) {}
};

} // namespace gui
