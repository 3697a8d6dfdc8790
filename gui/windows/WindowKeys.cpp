#include "gui/windows/WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace gui {

WindowKeys::WindowKeys(QWidget& window, std::function<bool(const QKeySequence&)> owns)
    : m_Window(window), m_Owns(std::move(owns))
{
    // The focused widget is asked first whether it takes a key; only a filter ahead of
    // it can answer for the window.
    qApp->installEventFilter(this);
}

WindowKeys::~WindowKeys()
{
    qApp->removeEventFilter(this);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget*>(watched)->window() != &m_Window)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Left unaccepted, the key goes on to the window's shortcut.
    return m_Owns(QKeySequence(key->keyCombination()));
}

} // namespace gui
