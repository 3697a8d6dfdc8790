#pragma once

#include <QColor>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QTreeView>

#include <functional>
#include <optional>

namespace gui {

class OptionsItemModel;

// The options outline: category rows span the whole width on their own background,
// option rows carry a grid, and every option can be changed from the keyboard:
// Return or Space flips a check box, opens a pop-up, starts editing a text or runs the
// path or colour chooser; the arrows step a slider, or fold the option's category and select it.
// Options that are disabled cannot be changed, with the mouse or the keyboard.
class DSOutlineView : public QTreeView {
public:
    explicit DSOutlineView(QWidget* parent = nullptr);

    void setOptionsModel(OptionsItemModel* model);
    OptionsItemModel* optionsModel() const { return m_Model; }

    // The pictures of the category rows and of their disclosure arrows.
    void setCategoryArt(const QPixmap& background, const QPixmap& collapsed, const QPixmap& expanded);
    // The chooser of the path cells: the new path, or nothing when cancelled.
    void setPathChooser(std::function<std::optional<QString>(const QString& current)> chooser)
    {
        m_ChoosePath = std::move(chooser);
    }
    // The chooser of the colour cells: the new colour, or nothing when cancelled.
    void setColorChooser(std::function<std::optional<QColor>(const QColor& current)> chooser)
    {
        m_ChooseColor = std::move(chooser);
    }

    // Category rows span both columns; called whenever the rows are made anew.
    void spanCategoryRows();
    // The value cell of a row (column 1).
    QModelIndex valueIndex(const QModelIndex& index) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    bool isChangeable(const QModelIndex& index) const;
    void store(const QModelIndex& index, const QVariant& value);
    void activate(const QModelIndex& index);
    void choosePath(const QModelIndex& value);
    void chooseColor(const QModelIndex& value);
    void stepSlider(const QModelIndex& value, int step);
    void setSliderFromX(const QModelIndex& value, int x);

    OptionsItemModel* m_Model = nullptr;
    QPixmap m_CategoryBackground;
    QPixmap m_Collapsed;
    QPixmap m_Expanded;
    std::function<std::optional<QString>(const QString&)> m_ChoosePath;
    std::function<std::optional<QColor>(const QColor&)> m_ChooseColor;
    QPersistentModelIndex m_DraggedSlider;
};

} // namespace gui
