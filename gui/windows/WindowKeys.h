#pragma once

#include <QKeySequence>
#include <QObject>

#include <functional>

class QWidget;

namespace gui {

// The keys a window's menus and panels own act wherever its focus is: a text field
// or a list that would take one of them for its own editing or movement (Ctrl+E, the
// end of the line) leaves it to the window. Other keys, and other windows (dialogs
// and sheets), are left alone.
class WindowKeys : public QObject {
public:
    // `owns` answers whether the window acts on a key now.
    WindowKeys(QWidget& window, std::function<bool(const QKeySequence&)> owns);
    ~WindowKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_Window;
    std::function<bool(const QKeySequence&)> m_Owns;
};

} // namespace gui
