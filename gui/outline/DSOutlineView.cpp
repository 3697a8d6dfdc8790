/*
 * A tree view of the options model. The constructor gives the value column the DSVarTableColumn
 * delegate and fixes the palette. setOptionsModel re-spans the category rows on every model reset.
 * Keyboard and mouse changes go through isChangeable and then store, which writes to the row's
 * value column. A slider drag is tracked in m_DraggedSlider from press, through moves, to release.
 * The path and colour cells do nothing until their chooser callbacks are set.
 */
#include "gui/outline/DSOutlineView.h"

#include "gui/outline/DSVarTableColumn.h"
#include "gui/outline/OptionsItemModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace gui {

DSOutlineView::DSOutlineView(QWidget* parent) : QTreeView(parent)
{
    // The delegate is parented to the view, so the view owns it, and it draws only the value
    // column.
    setItemDelegateForColumn(OptionsItemModel::kValueColumn, new DSVarTableColumn(this));
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setIndentation(12);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Return and Space never start an edit here: keyPressEvent turns them into activate or a fold
    // instead.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setExpandsOnDoubleClick(true);
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    // A fixed white base, black text and a light blue selection keep the rows readable under any
    // platform palette.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Highlight, QColor(0xcf, 0xe0, 0xf6));
    colours.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(colours);
}

void DSOutlineView::setOptionsModel(OptionsItemModel* model)
{
    m_Model = model;
    setModel(model);
    // A reset makes the rows anew and drops their spans, so the spans must be set again.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { spanCategoryRows(); });
    spanCategoryRows();
}

void DSOutlineView::setCategoryArt(const QPixmap& background, const QPixmap& collapsed, const QPixmap& expanded)
{
    m_CategoryBackground = background;
    m_Collapsed = collapsed;
    m_Expanded = expanded;
}

void DSOutlineView::spanCategoryRows()
{
    if (m_Model == nullptr)
        return;
    // Only top-level rows are looked at. A non-category row is set back to unspanned, so a row
    // whose kind changed loses any old span.
    for (int r = 0; r < m_Model->rowCount(); ++r)
        setFirstColumnSpanned(r, QModelIndex(), m_Model->isCategory(m_Model->index(r, 0)));
}

QModelIndex DSOutlineView::valueIndex(const QModelIndex& index) const
{
    return index.siblingAtColumn(OptionsItemModel::kValueColumn);
}

bool DSOutlineView::isChangeable(const QModelIndex& index) const
{
    // Every path that changes a value checks this first, so store can rely on m_Model being set.
    return m_Model != nullptr && index.isValid() && !m_Model->isCategory(index) &&
           !index.data(OptionsItemModel::DisabledRole).toBool();
}

void DSOutlineView::store(const QModelIndex& index, const QVariant& value)
{
    // The write always goes to the value column, so callers may pass the name column's index.
    m_Model->setData(valueIndex(index), value);
}

void DSOutlineView::activate(const QModelIndex& index)
{
    if (!isChangeable(index))
        return;
    const QModelIndex value = valueIndex(index);
    switch (m_Model->cell(index)) {
    case OptionCell::PopUp:
    case OptionCell::Text: edit(value); break;
    case OptionCell::Path: choosePath(value); break;
    case OptionCell::Color: chooseColor(value); break;
    // The check box takes the negation of its current edit value.
    case OptionCell::CheckBox: store(value, !value.data(Qt::EditRole).toBool()); break;
    case OptionCell::Slider:
    // Sliders are changed only by the arrows or by dragging.
    case OptionCell::None: break;
    }
}

void DSOutlineView::choosePath(const QModelIndex& value)
{
    if (!isChangeable(value) || !m_ChoosePath)
        return;
    // A cancelled chooser returns nothing and leaves the value unchanged.
    if (const auto chosen = m_ChoosePath(value.data(Qt::EditRole).toString()))
        store(value, *chosen);
}

void DSOutlineView::chooseColor(const QModelIndex& value)
{
    if (!isChangeable(value) || !m_ChooseColor)
        return;
    if (const auto chosen = m_ChooseColor(value.data(Qt::EditRole).value<QColor>()))
        store(value, *chosen);
}

void DSOutlineView::stepSlider(const QModelIndex& value, int step)
{
    // A step moves only while the value is strictly inside the bound it heads for. With range 0 to
    // 10, Right at 5 stores 6, and Right at 10 does nothing.
    const float current = value.data(Qt::EditRole).toFloat();
    const double minimum = value.data(OptionsItemModel::MinimumRole).toDouble();
    const double maximum = value.data(OptionsItemModel::MaximumRole).toDouble();
    if ((step < 0 && current > minimum) || (step > 0 && current < maximum))
        store(value, static_cast<double>(current + step));
}

void DSOutlineView::setSliderFromX(const QModelIndex& value, int x)
{
    const double v = cells::SliderValueAt(visualRect(value), value.data(OptionsItemModel::MinimumRole).toDouble(),
                                          value.data(OptionsItemModel::MaximumRole).toDouble(), x);
    // Moves that land on the same whole value store nothing, so a drag does not repeat setData for
    // every pixel.
    if (v != value.data(Qt::EditRole).toDouble())
        store(value, v);
}

void DSOutlineView::keyPressEvent(QKeyEvent* event)
{
    // Keys an editor let through are not commands for the outline.
    if (state() == QAbstractItemView::EditingState)
        return QTreeView::keyPressEvent(event);
    // Chords with Ctrl or Alt on the keys the outline acts on belong to the window (the
    // panel's buttons and the menus): they neither edit nor fold anything here.
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Only these keys are given up to the window when held with Ctrl, Alt or Meta; other chords
    // still reach the tree view.
    const bool ownKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                        event->key() == Qt::Key_Space || event->key() == Qt::Key_Left ||
                        event->key() == Qt::Key_Right || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (ownKey && (event->modifiers() & chord)) {
        event->ignore();
        return;
    }
    // The name column is used, so the category check and the cell kind do not depend on which
    // column is current.
    const QModelIndex current = currentIndex().siblingAtColumn(OptionsItemModel::kNameColumn);
    const bool category = m_Model != nullptr && m_Model->isCategory(current);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!current.isValid() || m_Model == nullptr)
            break;
        // A slider breaks out to QTreeView's own handling, while every other case returns and so
        // consumes the key.
        if (category)
            setExpanded(current, !isExpanded(current));
        else if (m_Model->cell(current) != OptionCell::Slider)
            activate(current);
        else
            break;
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Category rows go to QTreeView, which expands or collapses them on Left and Right.
        if (!current.isValid() || category || m_Model == nullptr)
            break;
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        if (m_Model->cell(current) == OptionCell::Slider) {
            // A disabled slider still consumes the arrow without changing.
            if (isChangeable(current))
                stepSlider(valueIndex(current), step);
            return;
        }
        // Any other option: back to its category, folded.
        if (const QModelIndex parent = current.parent(); parent.isValid()) {
            collapse(parent);
            setCurrentIndex(parent);
        }
        return;
    }
    default: break;
    }
    QTreeView::keyPressEvent(event);
}

void DSOutlineView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A drag starts only on the slider's track of a changeable cell. A press on its value label
    // goes to QTreeView.
    if (event->button() == Qt::LeftButton && index.column() == OptionsItemModel::kValueColumn &&
        isChangeable(index) && m_Model->cell(index) == OptionCell::Slider &&
        cells::SliderRect(visualRect(index)).contains(event->position().toPoint())) {
        setCurrentIndex(index);
        // A persistent index stays valid while the stored values change during the drag.
        m_DraggedSlider = index;
        setSliderFromX(index, event->position().toPoint().x());
        return;
    }
    QTreeView::mousePressEvent(event);
}

void DSOutlineView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_DraggedSlider.isValid()) {
        // x is not checked against the cell: SliderValueAt clamps it, so dragging past either end
        // gives the minimum or the maximum.
        setSliderFromX(m_DraggedSlider, event->position().toPoint().x());
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void DSOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_DraggedSlider.isValid()) {
        // The release that ends a drag is swallowed, so QTreeView never sees a release whose press
        // it did not get.
        m_DraggedSlider = QPersistentModelIndex();
        return;
    }
    // QTreeView goes first, so a click that began editing (SelectedClicked) leaves EditingState
    // set and is not acted on twice.
    QTreeView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (event->button() != Qt::LeftButton || index.column() != OptionsItemModel::kValueColumn ||
        !isChangeable(index) || state() == QAbstractItemView::EditingState)
        return;
    const QRect cell = visualRect(index);
    switch (m_Model->cell(index)) {
    case OptionCell::CheckBox:
        // The hit area is the box grown by 3 pixels on every side: a 14-pixel box takes clicks
        // over 20 pixels.
        if (cells::CheckBoxRect(cell).adjusted(-3, -3, 3, 3).contains(at))
            store(index, !index.data(Qt::EditRole).toBool());
        break;
    case OptionCell::Path:
        if (cells::IsOnPathButton(cell, at))
            choosePath(index);
        break;
    // Pop-ups and colours react to a click anywhere in the cell; texts are edited only through the
    // edit triggers.
    case OptionCell::PopUp: edit(index); break;
    case OptionCell::Color: chooseColor(index); break;
    case OptionCell::Slider:
    case OptionCell::Text:
    case OptionCell::None: break;
    }
}

void DSOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool category = m_Model != nullptr && m_Model->isCategory(index);
    if (category && !m_CategoryBackground.isNull()) {
        painter->save();
        // The brush starts at the row's top-left, so the tiled background lines up the same way in
        // every category row.
        painter->setBrushOrigin(option.rect.topLeft());
        painter->fillRect(option.rect, QBrush(m_CategoryBackground));
        painter->restore();
    }
    QTreeView::drawRow(painter, option, index);
    if (category)
        return;
    // The grid: only between option rows, and down each column's left edge.
    painter->save();
    painter->setPen(QPen(QColor(0xd4, 0xd4, 0xd4), 1));
    const QRect row = option.rect;
    const QModelIndex above = indexAbove(index);
    // A top line is drawn only when the row above is an option, so no line runs along a category
    // row's bottom.
    if (above.isValid() && !m_Model->isCategory(above))
        painter->drawLine(row.left(), row.top(), row.right(), row.top());
    for (int column = 0; column < header()->count(); ++column) {
        const int x = columnViewportPosition(column);
        // Starting one pixel above the row joins each column's line to the line of the row above.
        painter->drawLine(x, row.top() - 1, x, row.bottom());
    }
    const QModelIndex below = indexBelow(index);
    // The last row, or the last one visible, draws its own bottom line, because no row beneath it
    // draws a top line.
    if (!below.isValid() || visualRect(below).top() >= viewport()->height())
        painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    painter->restore();
}

void DSOutlineView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // Option rows draw nothing in the indentation area, so QTreeView's branch lines never appear.
    if (m_Model == nullptr || !m_Model->isCategory(index))
        return;
    if (!m_CategoryBackground.isNull()) {
        painter->save();
        painter->setBrushOrigin(rect.topLeft());
        painter->fillRect(rect, QBrush(m_CategoryBackground));
        painter->restore();
    }
    const QPixmap& arrow = isExpanded(index) ? m_Expanded : m_Collapsed;
    if (arrow.isNull())
        return;
    // The arrow is centred in the last step-wide slot before the rect's right edge. With a rect
    // from 0 to 23, indentation 12 and a 9-pixel arrow, x is 24 - 12 + 1 = 13.
    const int step = std::max(indentation(), arrow.width());
    painter->drawPixmap(rect.right() + 1 - step + (step - arrow.width()) / 2,
                        rect.top() + (rect.height() - arrow.height()) / 2, arrow);
}

} // namespace gui
