/*
 * Lays out and paints the value cells and makes their in-place editors. The cells functions give
 * both the painting here and the hit tests in DSOutlineView the same rectangles. paint picks a
 * drawing by the OptionCell read from CellRole, and uses DisplayRole. Only pop-ups (a combo box
 * that commits on activation) and texts (a line edit) get an editor. Their values move through
 * EditRole, and a pop-up stores the index of its item.
 */
#include "gui/outline/DSVarTableColumn.h"

#include "gui/outline/OptionsItemModel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace gui {

namespace cells {

QRect SliderRect(const QRect& cell)
{
    // For a cell at x 100 that is 200 wide, the slider runs from 100 and is 155 wide.
    return cell.adjusted(0, 0, -45, 0);
}

QRect SliderLabelRect(const QRect& cell)
{
    // The label starts 10 pixels after the slider's end and runs to the cell's right edge: 100 +
    // 155 + 10 = 265, up to 300.
    return {cell.x() + (cell.width() - 45) + 10, cell.y(), 35, cell.height()};
}

QRect PathTextRect(const QRect& cell)
{
    return cell.adjusted(0, 0, -35, 0);
}

QRect PathButtonRect(const QRect& cell)
{
    return {cell.x() + cell.width() - 35, cell.y(), 35, cell.height()};
}

bool IsOnPathButton(const QRect& cell, QPoint point)
{
    // The area starts 5 pixels inside the drawn button and runs 20 pixels past the cell's right
    // edge.
    const QRect area(cell.x() + cell.width() - 30, cell.y(), 50, cell.height());
    return area.contains(point);
}

double SliderValueAt(const QRect& cell, double minimum, double maximum, int x)
{
    // The handle's middle never comes nearer than this to the slider's ends.
    constexpr int kHandleHalf = 6;
    const QRect slider = SliderRect(cell);
    // The span is the track less a handle half at each end, and at least 1, so a very narrow cell
    // does not divide by zero. For a 157-wide cell at x 0 the slider is 112 wide and the span is
    // 100, so x = 56 gives (56 - 0 - 6) / 100 = 0.5, which is 5 on a 0 to 10 range.
    const double span = std::max(1, slider.width() - 2 * kHandleHalf);
    const double fraction = std::clamp((x - slider.x() - kHandleHalf) / span, 0.0, 1.0);
    // std::round takes halves away from zero, so only whole values are stored.
    return std::round(minimum + fraction * (maximum - minimum));
}

QRect CheckBoxRect(const QRect& cell)
{
    // In a 20-pixel row the side is min(16, 14) = 14, and the box sits (20 - 14) / 2 = 3 pixels
    // down. Cells lower than 18 pixels shrink it.
    const int side = std::min(cell.height() - 4, 14);
    return {cell.x() + 4, cell.y() + (cell.height() - side) / 2, side, side};
}

} // namespace cells

namespace {

OptionCell CellOf(const QModelIndex& index)
{
    return static_cast<OptionCell>(index.data(OptionsItemModel::CellRole).toInt());
}

QStyle* StyleOf(const QStyleOptionViewItem& option)
{
    // option.widget may be null; the application style is used then.
    return option.widget ? option.widget->style() : QApplication::style();
}

QStyleOptionSlider SliderOption(const QStyleOptionViewItem& option, const QModelIndex& index, bool enabled)
{
    QStyleOptionSlider slider;
    // The drawn slider is inset from the rectangle that SliderValueAt measures.
    slider.rect = cells::SliderRect(option.rect).adjusted(2, 1, -2, -1);
    slider.orientation = Qt::Horizontal;
    // QStyleOptionSlider holds ints, so a fractional range or value is truncated for drawing.
    slider.minimum = static_cast<int>(index.data(OptionsItemModel::MinimumRole).toDouble());
    slider.maximum = static_cast<int>(index.data(OptionsItemModel::MaximumRole).toDouble());
    slider.sliderPosition = slider.sliderValue = index.data(Qt::DisplayRole).toInt();
    slider.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    slider.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
    slider.palette = option.palette;
    return slider;
}

} // namespace

void DSVarTableColumn::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const OptionCell kind = CellOf(index);
    // These two kinds are painted by QStyledItemDelegate as plain text.
    if (kind == OptionCell::None || kind == OptionCell::Text) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background and selection first, then the cell's control over it.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // The text is cleared, so the style draws the background, selection and focus without the
    // value, which each kind below draws its own way.
    plain.text.clear();
    QStyle* style = StyleOf(option);
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);

    const bool enabled = !index.data(OptionsItemModel::DisabledRole).toBool();
    const QColor textColor = enabled ? QColor(Qt::black) : QColor(Qt::lightGray);
    // save and restore undo the pen, brush, opacity and antialiasing set by the cases below.
    painter->save();
    painter->setPen(textColor);
    switch (kind) {
    case OptionCell::CheckBox: {
        QStyleOptionButton box;
        box.rect = cells::CheckBoxRect(option.rect);
        box.state = (index.data(Qt::DisplayRole).toBool() ? QStyle::State_On : QStyle::State_Off) |
                    (enabled ? QStyle::State_Enabled : QStyle::State_None);
        box.palette = option.palette;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
        break;
    }
    case OptionCell::PopUp: {
        // 16 pixels are kept on the right for the chevron.
        const QRect text = option.rect.adjusted(4, 0, -16, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        text.width()));
        // The pop-up's mark: a small chevron at the right.
        painter->setRenderHint(QPainter::Antialiasing);
        // The chevron is centred 8 pixels in from the right edge and points down.
        const QPointF c(option.rect.right() - 8, option.rect.center().y() + 0.5);
        painter->setPen(QPen(textColor, 1.4));
        painter->drawPolyline(QPolygonF({c + QPointF(-3.5, -2), c + QPointF(0, 1.5), c + QPointF(3.5, -2)}));
        break;
    }
    case OptionCell::Slider: {
        const QStyleOptionSlider slider = SliderOption(option, index, enabled);
        style->drawComplexControl(QStyle::CC_Slider, &slider, painter, option.widget);
        painter->drawText(cells::SliderLabelRect(option.rect), Qt::AlignLeft | Qt::AlignVCenter,
                          QString::number(index.data(Qt::DisplayRole).toInt()));
        break;
    }
    case OptionCell::Path: {
        const QRect text = cells::PathTextRect(option.rect).adjusted(4, 0, 0, 0);
        // Eliding in the middle keeps both the start and the file name of a long path visible.
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle,
                                                        text.width()));
        // The "..." button is drawn only on the selected row while the outline has focus.
        const bool focused = option.widget && option.widget->hasFocus();
        if ((option.state & QStyle::State_Selected) && focused) {
            QStyleOptionButton button;
            button.rect = cells::PathButtonRect(option.rect).adjusted(1, 1, -1, -1);
            button.text = QStringLiteral("...");
            button.state = enabled ? QStyle::State_Enabled | QStyle::State_Raised : QStyle::State_None;
            button.palette = option.palette;
            style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
        }
        break;
    }
    case OptionCell::Color: {
        // A swatch of the colour, framed, at the left of the cell; faded while disabled.
        const QRect swatch = option.rect.adjusted(4, 3, 0, -3);
        if (!enabled)
            painter->setOpacity(0.35);
        painter->setBrush(index.data(Qt::DisplayRole).value<QColor>());
        painter->setPen(textColor);
        painter->drawRect(QRect(swatch.topLeft(), QSize(std::min(40, swatch.width()), swatch.height())));
        break;
    }
    case OptionCell::None:
    case OptionCell::Text: break;
    }
    painter->restore();
}

QSize DSVarTableColumn::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Every row gets the same height; only the width comes from QStyledItemDelegate.
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

QWidget* DSVarTableColumn::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (CellOf(index) == OptionCell::PopUp) {
        auto* combo = new QComboBox(parent);
        combo->addItems(index.data(OptionsItemModel::ItemsRole).toStringList());
        // createEditor is const, but emitting the delegate's signals needs a non-const pointer.
        auto* self = const_cast<DSVarTableColumn*>(this);
        QObject::connect(combo, &QComboBox::activated, combo, [self, combo] {
            // Committing and then closing on activation means one choice in the list ends the
            // edit.
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        // The pop-up opens at once, on its current item.
        QTimer::singleShot(0, combo, &QComboBox::showPopup);
        return combo;
    }
    if (CellOf(index) == OptionCell::Text) {
        auto* edit = new QLineEdit(parent);
        // Without its frame the line edit fits inside a 20-pixel row.
        edit->setFrame(false);
        return edit;
    }
    // Other kinds get no editor, so the edit triggers do nothing on them.
    return nullptr;
}

void DSVarTableColumn::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A pop-up's edit value is the index of its item, and setModelData stores an index back.
        combo->setCurrentIndex(index.data(Qt::EditRole).toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(index.data(Qt::EditRole).toString());
        // With the text selected, typing replaces it.
        edit->selectAll();
    }
}

void DSVarTableColumn::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        model->setData(index, combo->currentIndex());
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text());
}

void DSVarTableColumn::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    // The editor covers the whole cell, including a pop-up's chevron.
    editor->setGeometry(option.rect);
}

} // namespace gui
