#pragma once

#include <QPixmap>
#include <QWidget>

namespace gui {

// A progress bar drawn from pictures: a background of a left cap, a stretched middle
// and a right cap, and the bar of three such parts over it.
class DSImageProgress : public QWidget {
public:
    explicit DSImageProgress(QWidget* parent = nullptr);

    double doubleValue() const { return m_Value; }
    void setDoubleValue(double value);
    double maxValue() const { return m_Max; }
    // Lowers a value above the new maximum to it.
    void setMaxValue(double max);
    double minValue() const { return m_Min; }
    // Raises a value below the new minimum to it.
    void setMinValue(double min);

    void setBackgroundLeftImage(const QPixmap& image) { m_LeftBg = image; }
    void setBackgroundCenterImage(const QPixmap& image) { m_CenterBg = image; }
    void setBackgroundRightImage(const QPixmap& image) { m_RightBg = image; }
    void setLeftImage(const QPixmap& image) { m_Left = image; }
    void setCenterImage(const QPixmap& image) { m_Center = image; }
    void setRightImage(const QPixmap& image) { m_Right = image; }

    // The width of the bar drawn now; 0 when it is narrower than its two caps and so
    // not drawn.
    int barWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_Value = 0;
    double m_Max = 100;
    double m_Min = 0;
    QPixmap m_Left, m_Center, m_Right;
    QPixmap m_LeftBg, m_CenterBg, m_RightBg;
};

} // namespace gui
