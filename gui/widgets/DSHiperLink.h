#pragma once

#include <QColor>
#include <QCursor>
#include <QString>
#include <QWidget>

#include <functional>

namespace gui {

// A text that behaves as a link: it takes its hover colour and an underline while the
// mouse is over it, shows the pointing hand, and when clicked either runs its action or
// opens its address (its own text when it has none).
class DSHiperLink : public QWidget {
public:
    // `open` opens an address (the desktop's opener in the program, a recorder in tests).
    DSHiperLink(std::function<bool(const QString& url)> open, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_Text; }
    void setLinkURL(const QString& url) { m_URL = url; }
    const QString& linkURL() const { return m_URL; }
    void setHilitedColor(const QColor& color) { m_Hilited = color; }
    const QColor& hilitedColor() const { return m_Hilited; }
    // Also the colour the text has now, when the mouse is not over it.
    void setNormalColor(const QColor& color);
    const QColor& normalColor() const { return m_Normal; }
    void setCentered(bool centered);
    bool isCentered() const { return m_Centered; }
    // Clicking runs `action` (after the click has ended) instead of opening anything.
    void setAction(std::function<void()> action) { m_Action = std::move(action); }
    // Shown while the button is down.
    void setPressCursor(const QCursor& cursor) { m_PressCursor = cursor; }

    bool isMouseOver() const { return m_MouseOver; }
    const QColor& textColor() const { return m_TextColor; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<bool(const QString&)> m_Open;
    std::function<void()> m_Action;
    QString m_Text;
    QString m_URL;
    QColor m_Hilited = Qt::blue;
    QColor m_Normal = Qt::blue;
    QColor m_TextColor = Qt::blue;
    QCursor m_PressCursor = QCursor(Qt::ClosedHandCursor);
    bool m_MouseOver = false;
    bool m_Centered = true;
    bool m_CursorPushed = false;
};

} // namespace gui
