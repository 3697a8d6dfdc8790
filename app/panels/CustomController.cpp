/*
 * Holds what every panel shares. windowDidLoad clears the shown content, runs the initOptions and
 * updateFiles hooks (the default initOptions shows the settings), then marks the panel unshrunk.
 * The content switches call the view only on a real change. shrinkAction flips the shrink state
 * under the shared flip lock, while constrictWindow and expandWindow set it directly without the
 * lock.
 */
#include "app/panels/CustomController.h"

namespace app {

CustomController::CustomController(PanelView& view, int controllerID, bool canShrink)
    : m_View(view), m_ControllerID(controllerID), m_CanShrink(canShrink)
{
}

void CustomController::windowDidLoad()
{
    // Reset first, so the showContentView1 made by initOptions is not skipped as already shown.
    m_VisibleView = -1;
    initOptions();
    updateFiles();
    m_IsShrinked = false;
}

void CustomController::showContentView1()
{
    if (m_VisibleView == 0)
        return;
    m_VisibleView = 0;
    m_View.showContentView(0);
}

void CustomController::showContentView2()
{
    if (m_VisibleView == 1)
        return;
    m_VisibleView = 1;
    m_View.showContentView(1);
}

void CustomController::shrinkAction()
{
    // With no lock set, or while another slide holds it, the press is dropped and the state stays
    // as it is.
    if (m_FlipLock == nullptr || !m_FlipLock->tryLock())
        return;
    // The lock is captured by value, so the callback releases the lock this call took even if
    // setFlipLock changes m_FlipLock before the slide ends.
    FlipLock* lock = m_FlipLock;
    m_IsShrinked = !m_IsShrinked;
    m_View.slideWindow(m_IsShrinked, true, [lock] { lock->unlock(); });
}

void CustomController::constrictWindow(bool animate)
{
    slide(true, animate);
}

void CustomController::expandWindow(bool animate)
{
    slide(false, animate);
}

void CustomController::slide(bool shrunk, bool animate)
{
    m_IsShrinked = shrunk;
    // No lock is taken here, so there is nothing to release when the slide ends.
    m_View.slideWindow(shrunk, animate, [] {});
}

} // namespace app
