#pragma once

#include <QPixmap>
#include <QWidget>

namespace gui {

// A view that shows one picture at its own size from its top-left corner: the panels'
// backgrounds, and the picture of the content while the panel slides. Pressing on it
// moves the window.
class DSBgImageView : public QWidget {
public:
    explicit DSBgImageView(QWidget* parent = nullptr);

    void setImage(const QPixmap& image);
    const QPixmap& image() const { return m_Image; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_Image;
};

} // namespace gui
