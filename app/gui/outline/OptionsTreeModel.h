#pragma once

#include "gui/outline/OptionsItemModel.h"

#include <string>

namespace platform {
class Bundle;
}
namespace app {
class ConvertOptionModel;
}

namespace gui {

// The Convert options as a two-column tree: with all categories shown the top rows
// are the categories and their options are below them; with one category shown its
// options are the top rows.
class OptionsTreeModel : public OptionsItemModel {
public:
    OptionsTreeModel(app::ConvertOptionModel& model, const platform::Bundle& bundle, QObject* parent = nullptr);

    // Shows all categories (0) or category k - 1 alone (k); the rows are made anew.
    void setCategoryFilter(int category);
    int categoryFilter() const { return m_Filter; }
    void refresh() override;

    bool isCategory(const QModelIndex& index) const override;
    // The index of the category of a category row, else -1.
    int categoryOf(const QModelIndex& index) const;
    std::string optionKey(const QModelIndex& index) const override;
    // The row of an option key (name column), invalid when it is not shown.
    QModelIndex indexOfOption(const std::string& key) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // An item's id: the category's index + 1 in the upper bits, and either kCategoryRow
    // or the option's place in the category's "params".
    static constexpr quintptr kCategoryRow = 0xffff;
    static quintptr Id(int category, int param) { return (static_cast<quintptr>(category + 1) << 16) | static_cast<quintptr>(param); }
    static int CategoryPart(quintptr id) { return static_cast<int>(id >> 16) - 1; }
    static int ParamPart(quintptr id) { return static_cast<int>(id & 0xffff); }

    int categoryCount() const;
    int paramCount(int category) const;
    std::string paramKey(int category, int param) const;

    app::ConvertOptionModel& m_Convert;
    int m_Filter = 0;
};

} // namespace gui
