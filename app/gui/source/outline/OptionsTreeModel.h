#pragma once

#include <QAbstractItemModel>
#include <QStringList>

#include <functional>
#include <string>

namespace platform {
class Bundle;
}
namespace app {
class ConvertOptionModel;
}

namespace gui {

// How an option's value is edited, as its definition's "type" says.
enum class OptionCell { None = -1, CheckBox = 0, PopUp = 1, Slider = 2, Text = 3, Path = 4 };

// The Convert options as a two-column tree: the name column and the value column.
// With all categories shown the top rows are the categories and their options are
// below them; with one category shown its options are the top rows. Reads and writes
// the option model; knows nothing of how it is drawn.
class OptionsTreeModel : public QAbstractItemModel {
public:
    enum Column { kNameColumn = 0, kValueColumn = 1 };
    enum Role {
        CellRole = Qt::UserRole + 1, // OptionCell as an int
        DisabledRole,                // bool: the option cannot be edited now
        MinimumRole,                 // double (sliders)
        MaximumRole,                 // double (sliders)
        ItemsRole,                   // QStringList (pop-ups), translated
        DescriptionRole,             // QString, translated
        KeyRole,                     // QString: the option key; empty on category rows
    };

    OptionsTreeModel(app::ConvertOptionModel& model, const platform::Bundle& bundle, QObject* parent = nullptr);

    // Shows all categories (0) or category k - 1 alone (k); the rows are made anew.
    void setCategoryFilter(int category);
    int categoryFilter() const { return m_Filter; }
    // The values changed outside the tree (defaults, an option file, a patch).
    void refresh();

    bool isCategory(const QModelIndex& index) const;
    // The index of the category of a category row, else -1.
    int categoryOf(const QModelIndex& index) const;
    std::string optionKey(const QModelIndex& index) const;
    OptionCell cell(const QModelIndex& index) const;
    // The row of an option key (name column), invalid when it is not shown.
    QModelIndex indexOfOption(const std::string& key) const;

    // A text with characters outside 7-bit ASCII was refused for the option at `index`.
    void setTextRefused(std::function<void(const QModelIndex& index)> refused) { m_Refused = std::move(refused); }
    // A value was stored.
    void setValueStored(std::function<void()> stored) { m_Stored = std::move(stored); }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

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
    QString translated(const std::string& key) const;
    QStringList itemsOf(const std::string& key) const;
    QVariant valueData(const std::string& key, OptionCell cell, int role) const;

    app::ConvertOptionModel& m_Model;
    const platform::Bundle& m_Bundle;
    int m_Filter = 0;
    std::function<void(const QModelIndex&)> m_Refused;
    std::function<void()> m_Stored;
};

} // namespace gui
