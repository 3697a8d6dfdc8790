/*
 * Serves the Convert option model to Qt views as a two-column tree. Each index carries an id that
 * packs a category with either the category-row marker or an option's place in that category's
 * "params". From that id, index, parent, rowCount and data find their row without stored items.
 * Values are read per cell kind through valueData. setData writes them back through the option
 * model and then refreshes every row. setCategoryFilter switches between showing all categories
 * and showing one category's options, resetting the model.
 */
#include "outline/OptionsTreeModel.h"

#include "foundation/Bundle.h"
#include "app/options/ConvertOptionModel.h"
#include "appbase/OptionTable.h"

#include <QBrush>
#include <QColor>

#include <cmath>
#include <filesystem>

namespace gui {

using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

// Gives null for an index outside the category list, so callers treat a bad category as having no
// options.
const Dictionary* CategoryAt(const app::ConvertOptionModel& model, int category)
{
    const auto& list = model.categories();
    return category >= 0 && category < static_cast<int>(list.size()) ? list[category].AsDictionary() : nullptr;
}

// Gives null when there is no category or no "params" entry, and otherwise whatever AsArray gives.
const platform::plist::Array* ParamsOf(const Dictionary* category)
{
    const Value* params = category ? category->Find("params") : nullptr;
    return params ? params->AsArray() : nullptr;
}

// Empty when the dictionary or the key is missing.
std::optional<double> Number(const Dictionary* d, const char* key)
{
    const Value* v = d ? d->Find(key) : nullptr;
    return v ? v->NumberValue() : std::nullopt;
}

} // namespace

OptionsTreeModel::OptionsTreeModel(app::ConvertOptionModel& model, const platform::Bundle& bundle, QObject* parent)
    : QAbstractItemModel(parent), m_Model(model), m_Bundle(bundle), m_Filter(model.category())
{
}

// Accepts 0 to categoryCount; any other value shows all categories. With 3 categories, 3 shows
// category 2 alone and 4 falls back to 0. The reset makes views drop their indexes, since the same
// id stands for a different row in the other layout.
void OptionsTreeModel::setCategoryFilter(int category)
{
    beginResetModel();
    m_Filter = category >= 0 && category <= categoryCount() ? category : 0;
    endResetModel();
}

// Announces a change to both columns of every top row and of the options under each category row.
// The structure is left alone, so this covers value and enabled-state changes only.
void OptionsTreeModel::refresh()
{
    const int top = rowCount();
    if (top == 0)
        return;
    emit dataChanged(index(0, 0), index(top - 1, 1));
    for (int r = 0; r < top; ++r) {
        const QModelIndex parent = index(r, 0);
        if (const int children = rowCount(parent); children > 0)
            emit dataChanged(index(0, 0, parent), index(children - 1, 1, parent));
    }
}

int OptionsTreeModel::categoryCount() const
{
    return static_cast<int>(m_Model.categories().size());
}

int OptionsTreeModel::paramCount(int category) const
{
    const auto* params = ParamsOf(CategoryAt(m_Model, category));
    return params ? static_cast<int>(params->size()) : 0;
}

// Gives an empty key for a place out of range or a params entry that is not a string.
std::string OptionsTreeModel::paramKey(int category, int param) const
{
    const auto* params = ParamsOf(CategoryAt(m_Model, category));
    if (!params || param < 0 || param >= static_cast<int>(params->size()))
        return {};
    const std::string* key = (*params)[param].AsString();
    return key ? *key : std::string();
}

QString OptionsTreeModel::translated(const std::string& key) const
{
    return QString::fromStdString(m_Bundle.LocalizedString(key));
}

// Category rows hold kCategoryRow in the low 16 bits, and option rows hold their place there.
bool OptionsTreeModel::isCategory(const QModelIndex& index) const
{
    return index.isValid() && ParamPart(index.internalId()) == static_cast<int>(kCategoryRow);
}

int OptionsTreeModel::categoryOf(const QModelIndex& index) const
{
    return isCategory(index) ? CategoryPart(index.internalId()) : -1;
}

// Decodes the option from the id whichever column the index is in; category rows and invalid
// indexes give an empty key.
std::string OptionsTreeModel::optionKey(const QModelIndex& index) const
{
    if (!index.isValid() || isCategory(index))
        return {};
    return paramKey(CategoryPart(index.internalId()), ParamPart(index.internalId()));
}

// The definition's "type" from 0 to 4 maps straight onto OptionCell. A missing definition or type,
// or a type outside that range, gives None. A type of 2.7 truncates to 2, a slider.
OptionCell OptionsTreeModel::cell(const QModelIndex& index) const
{
    const Dictionary* def = m_Model.definition(optionKey(index));
    const auto type = Number(def, "type");
    if (!type || *type < 0 || *type > 4)
        return OptionCell::None;
    return static_cast<OptionCell>(static_cast<int>(*type));
}

// Walks the top rows and then each top row's children, so it works in either layout. It gives the
// name-column index of the first match.
QModelIndex OptionsTreeModel::indexOfOption(const std::string& key) const
{
    for (int r = 0; r < rowCount(); ++r) {
        const QModelIndex top = index(r, 0);
        if (optionKey(top) == key)
            return top;
        for (int c = 0; c < rowCount(top); ++c)
            if (optionKey(index(c, 0, top)) == key)
                return index(c, 0, top);
    }
    return {};
}

// Only columns 0 and 1 exist. Children hang only under a category row's name column. Example: with
// filter 0, index(2, 1) under category 1 gets Id(1, 2) = (2 << 16) | 2 = 131074.
QModelIndex OptionsTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column > 1)
        return {};
    if (!parent.isValid()) {
        if (m_Filter == 0)
            return row < categoryCount() ? createIndex(row, column, Id(row, kCategoryRow)) : QModelIndex();
        return row < paramCount(m_Filter - 1) ? createIndex(row, column, Id(m_Filter - 1, row)) : QModelIndex();
    }
    if (!isCategory(parent) || parent.column() != 0)
        return {};
    const int category = CategoryPart(parent.internalId());
    return row < paramCount(category) ? createIndex(row, column, Id(category, row)) : QModelIndex();
}

// Options have a parent only when all categories are shown, because under a filter they are top
// rows. In that layout a category's row equals its index, so the parent is rebuilt from the id
// alone.
QModelIndex OptionsTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || isCategory(child) || m_Filter != 0)
        return {};
    const int category = CategoryPart(child.internalId());
    return createIndex(category, 0, Id(category, kCategoryRow));
}

// Option rows and value-column indexes have no children.
int OptionsTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_Filter == 0 ? categoryCount() : paramCount(m_Filter - 1);
    if (parent.column() != 0 || !isCategory(parent))
        return 0;
    return paramCount(CategoryPart(parent.internalId()));
}

int OptionsTreeModel::columnCount(const QModelIndex&) const
{
    return 2;
}

// Answers only horizontal display text. Any section other than the name column gets the value
// title.
QVariant OptionsTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return translated(section == kNameColumn ? "tblHeaderSettingTitle" : "tblHeaderValueTitle");
}

// Each entry of the definition's "values" becomes its translated text. An entry that is not a
// string translates the empty key, so the positions still match pop-up indexes.
QStringList OptionsTreeModel::itemsOf(const std::string& key) const
{
    QStringList items;
    const Dictionary* def = m_Model.definition(key);
    const Value* values = def ? def->Find("values") : nullptr;
    if (values && values->AsArray())
        for (const Value& item : *values->AsArray())
            items << translated(item.AsString() ? *item.AsString() : "");
    return items;
}

// A missing value gives an empty variant. Check boxes give a bool. Pop-ups give the chosen index
// for editing and its translated item for display, or the number itself when out of range: 5 with
// three items shows "5". Sliders keep the double for editing and show it truncated, so 2.6 shows
// 2.
QVariant OptionsTreeModel::valueData(const std::string& key, OptionCell cell, int role) const
{
    const Value* v = m_Model.options().Find(key);
    if (v == nullptr)
        return {};
    const auto number = v->NumberValue();
    const std::string* text = v->AsString();
    switch (cell) {
    case OptionCell::CheckBox: return number.value_or(0) != 0;
    case OptionCell::PopUp: {
        const int chosen = static_cast<int>(number.value_or(0));
        if (role == Qt::EditRole)
            return chosen;
        const QStringList items = itemsOf(key);
        return chosen >= 0 && chosen < items.size() ? items[chosen] : QString::number(chosen);
    }
    case OptionCell::Slider:
        if (role == Qt::EditRole)
            return number.value_or(0);
        return static_cast<int>(number.value_or(0));
    // A path shows only its file name but is edited, and shown in the tooltip, as the whole path.
    case OptionCell::Path:
        if (role == Qt::DisplayRole && text)
            return QString::fromStdString(std::filesystem::path(*text).filename().string());
        return text ? QString::fromStdString(*text) : QString();
    case OptionCell::Text:
    case OptionCell::None: break;
    }
    // Text and unknown cells show the stored type, trying string, then boolean, integer and number
    // in turn.
    if (text)
        return QString::fromStdString(*text);
    if (v->AsBoolean())
        return *v->AsBoolean();
    if (v->AsInteger())
        return static_cast<qlonglong>(*v->AsInteger());
    return number ? QVariant(*number) : QVariant();
}

QVariant OptionsTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Category rows show their translated name indented by four spaces in white, report no cell,
    // and give an empty string for any other display cell, so the value column stays blank.
    if (isCategory(index)) {
        const Dictionary* category = CategoryAt(m_Model, CategoryPart(index.internalId()));
        const Value* name = category ? category->Find("name") : nullptr;
        if (role == Qt::DisplayRole && index.column() == kNameColumn)
            return QStringLiteral("    ") + translated(name && name->AsString() ? *name->AsString() : "");
        if (role == Qt::ForegroundRole)
            return QBrush(Qt::white);
        if (role == CellRole)
            return static_cast<int>(OptionCell::None);
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    const std::string key = optionKey(index);
    const Dictionary* def = m_Model.definition(key);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == kNameColumn)
            return translated(key);
        return valueData(key, cell(index), role);
    case Qt::ToolTipRole:
        if (index.column() == kValueColumn && cell(index) == OptionCell::Path)
            return valueData(key, OptionCell::Path, Qt::EditRole);
        return {};
    // Only the value column greys out for disabled options; names stay black.
    case Qt::ForegroundRole:
        return QBrush(index.column() == kValueColumn && m_Model.isDisabled(key) ? QColor(Qt::lightGray)
                                                                                : QColor(Qt::black));
    case CellRole: return static_cast<int>(cell(index));
    case DisabledRole: return m_Model.isDisabled(key);
    // A missing bound reads as 0.
    case MinimumRole: return Number(def, "min").value_or(0);
    case MaximumRole: return Number(def, "max").value_or(0);
    case ItemsRole: return itemsOf(key);
    case DescriptionRole: {
        const Value* description = def ? def->Find("description") : nullptr;
        return description && description->AsString() ? translated(*description->AsString()) : QString();
    }
    case KeyRole: return QString::fromStdString(key);
    default: return {};
    }
}

// Takes only edits to an option's value column. The kind comes from the option table; an unlisted
// key takes it from the variant: a string is text, a bool is boolean, and anything else is real.
// Integers truncate toward zero, so 3.9 stores 3.
bool OptionsTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != kValueColumn || isCategory(index) || !index.isValid())
        return false;
    const std::string key = optionKey(index);
    const app::OptionKey* known = app::FindOptionKey(key);
    const app::OptionKind kind = known ? known->kind
                                 : value.typeId() == QMetaType::QString ? app::OptionKind::Text
                                 : value.typeId() == QMetaType::Bool    ? app::OptionKind::Boolean
                                                                        : app::OptionKind::Real;
    Value stored;
    switch (kind) {
    case app::OptionKind::Boolean: stored = Value(value.toBool()); break;
    case app::OptionKind::Integer: stored = Value(static_cast<long long>(value.toDouble())); break;
    case app::OptionKind::Real: stored = Value(value.toDouble()); break;
    case app::OptionKind::Text: stored = Value(value.toString().toStdString()); break;
    }
    // On refusal the refused callback runs and the method gives false. On success the refresh
    // comes before the stored callback.
    if (m_Model.setOptionValue(key, std::move(stored)) != app::ConvertOptionModel::Entry::Stored) {
        if (m_Refused)
            m_Refused(index);
        return false;
    }
    // Other options may have been switched on or off with it.
    refresh();
    if (m_Stored)
        m_Stored();
    return true;
}

// Every valid cell is enabled and selectable. Only the value cells of enabled pop-up and text
// options are marked editable.
Qt::ItemFlags OptionsTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kValueColumn && !isCategory(index) && !m_Model.isDisabled(optionKey(index))) {
        const OptionCell c = cell(index);
        if (c == OptionCell::PopUp || c == OptionCell::Text)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

} // namespace gui
