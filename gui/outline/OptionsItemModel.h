#pragma once

#include <QAbstractItemModel>
#include <QStringList>

#include <functional>
#include <string>

namespace platform {
class Bundle;
}
namespace app {
class OptionModel;
}

namespace gui {

// How an option's value is edited, as its definition's "type" says.
enum class OptionCell { None = -1, CheckBox = 0, PopUp = 1, Slider = 2, Text = 3, Path = 4, Color = 5 };

// The options of an option model as rows of two columns, the name and the value, with
// category rows among them; how the rows are laid out (a tree, a flat table) is the
// subclass's. Reads and writes the option model; knows nothing of how it is drawn.
class OptionsItemModel : public QAbstractItemModel {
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

    OptionsItemModel(app::OptionModel& model, const platform::Bundle& bundle, QObject* parent = nullptr)
        : QAbstractItemModel(parent), m_Model(model), m_Bundle(bundle)
    {
    }

    virtual bool isCategory(const QModelIndex& index) const = 0;
    // The option of a row; empty on category rows.
    virtual std::string optionKey(const QModelIndex& index) const = 0;
    // The values changed outside the view (defaults, an option file, a patch).
    virtual void refresh() = 0;
    OptionCell cell(const QModelIndex& index) const;

    // A text was refused for the option at `index`: `unstorable` says why the settings
    // file cannot hold it, and is empty for a text with characters outside 7-bit ASCII.
    using TextRefused = std::function<void(const QModelIndex& index, const std::string& unstorable)>;
    void setTextRefused(TextRefused refused) { m_Refused = std::move(refused); }
    // A value was stored.
    void setValueStored(std::function<void()> stored) { m_Stored = std::move(stored); }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // What an option row shows in a role.
    QVariant optionData(const QModelIndex& index, int role) const;
    QString translated(const std::string& key) const;

    app::OptionModel& m_Model;
    const platform::Bundle& m_Bundle;

private:
    QStringList itemsOf(const std::string& key) const;
    QVariant valueData(const std::string& key, OptionCell cell, int role) const;

    TextRefused m_Refused;
    std::function<void()> m_Stored;
};

} // namespace gui
