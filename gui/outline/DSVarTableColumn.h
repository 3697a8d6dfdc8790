#pragma once

#include <QStyledItemDelegate>

namespace gui {

// Where the parts of a value cell lie within the cell's rectangle.
namespace cells {
// The slider leaves 45 pixels on its right for the label that shows its value.
QRect SliderRect(const QRect& cell);
QRect SliderLabelRect(const QRect& cell);
// The path's text leaves 35 pixels for its "..." button; a press anywhere from 30
// pixels before the cell's right edge counts as one on the button.
QRect PathTextRect(const QRect& cell);
QRect PathButtonRect(const QRect& cell);
bool IsOnPathButton(const QRect& cell, QPoint point);
// The slider's value under a point: the slider's width maps its range, whole numbers.
double SliderValueAt(const QRect& cell, double minimum, double maximum, int x);
// The check box, at the left of its cell.
QRect CheckBoxRect(const QRect& cell);
} // namespace cells

// The value column of the options outline: each row's cell is drawn as its option's
// kind asks (check box, pop-up, slider with its value, text, path with a chooser
// button, colour swatch), and the pop-ups and texts are edited in place.
class DSVarTableColumn : public QStyledItemDelegate {
public:
    explicit DSVarTableColumn(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The height of every row of the outline.
    static constexpr int kRowHeight = 20;
};

} // namespace gui
