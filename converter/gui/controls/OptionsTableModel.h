#pragma once

#include "gui/outline/OptionsItemModel.h"

namespace converter {
class OptionsTableDataSource;
}

namespace tavro {

// The options table: one row per option of the category shown, and with every
// category shown a header row before each category's options. The rows are the data
// source's; this is how the window reads and writes them.
class OptionsTableModel : public gui::OptionsItemModel {
public:
    OptionsTableModel(converter::OptionsTableDataSource& source, const platform::Bundle& bundle,
                      QObject* parent = nullptr);

    // The rows are made anew (another category, other options).
    void reload();
    void refresh() override;
    bool isCategory(const QModelIndex& index) const override;
    std::string optionKey(const QModelIndex& index) const override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A header row is no option: it cannot be chosen, with the mouse or the keys.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    converter::OptionsTableDataSource& m_Source;
};

} // namespace tavro
