/*
 * Adapts OptionsTableDataSource to a flat two-column Qt model. Each row number is passed straight
 * to the data source. Rows it gives no option id for are category headers; option rows go to the
 * base OptionsItemModel. reload resets the whole model after the data source's rows change, while
 * refresh only repaints the existing cells.
 */
#include "converter/gui/controls/OptionsTableModel.h"

#include "converter/datasources/OptionsTableDataSource.h"

#include <QApplication>
#include <QBrush>
#include <QFont>

namespace tavro {

OptionsTableModel::OptionsTableModel(converter::OptionsTableDataSource& source, const platform::Bundle& bundle,
                                     QObject* parent)
    : gui::OptionsItemModel(source, bundle, parent), m_Source(source)
{
}

void OptionsTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

void OptionsTableModel::refresh()
{
    // With no rows nothing is emitted, since index(0, 0) would then be invalid.
    if (const int rows = rowCount(); rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 1));
}

bool OptionsTableModel::isCategory(const QModelIndex& index) const
{
    // An invalid index is never a header; any valid row without an option id is one.
    return index.isValid() && !m_Source.idForRow(index.row());
}

std::string OptionsTableModel::optionKey(const QModelIndex& index) const
{
    const auto key = index.isValid() ? m_Source.idForRow(index.row()) : std::nullopt;
    return key ? *key : std::string();
}

QModelIndex OptionsTableModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only top-level indexes in rows 0 to rowCount - 1 and columns 0 and 1 exist; every other
    // request gets an invalid index.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column > 1)
        return {};
    return createIndex(row, column);
}

QModelIndex OptionsTableModel::parent(const QModelIndex&) const
{
    return {};
}

int OptionsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Source.numberOfRows();
}

Qt::ItemFlags OptionsTableModel::flags(const QModelIndex& index) const
{
    // Header rows get no flags at all, so they can be neither selected nor edited; option rows
    // keep the base class's flags.
    if (index.isValid() && !m_Source.shouldSelectRow(index.row()))
        return Qt::NoItemFlags;
    return gui::OptionsItemModel::flags(index);
}

QVariant OptionsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (!isCategory(index))
        return optionData(index, role);
    // A header row: the category's name across the row, bold, a size up, in grey.
    switch (role) {
    case Qt::DisplayRole: {
        // Only the name column carries the category's text; the header row's value column stays
        // empty.
        const auto name = index.column() == kNameColumn ? m_Source.parameterForRow(index.row()) : std::nullopt;
        return name ? QString::fromStdString(name->text) : QString();
    }
    case Qt::FontRole: {
        QFont font = QApplication::font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() + 1);
        return font;
    }
    case Qt::ForegroundRole: return QBrush(Qt::darkGray);
    // A header row has no editor cell of any kind.
    case CellRole: return static_cast<int>(gui::OptionCell::None);
    default: return {};
    }
}

} // namespace tavro
