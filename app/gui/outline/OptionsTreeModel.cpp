/*
 * Presents the conversion options as a two-column tree, reading categories and their parameter
 * keys straight from the plist data held by app::ConvertOptionModel. Each index stores its
 * category and parameter position in its internal id through Id, CategoryPart and ParamPart, and
 * category rows use kCategoryRow as their parameter part. With filter 0, categories are the top
 * rows and their parameters are the children. A filter n above 0 lists only the parameters of
 * category n-1 as a flat top level. Parameter cells are rendered by the base class's optionData.
 */
#include "app/gui/outline/OptionsTreeModel.h"

#include "app/options/ConvertOptionModel.h"
#include "platform/foundation/Bundle.h"

#include <QBrush>
#include <QColor>


namespace gui {

using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

const Dictionary* CategoryAt(const app::ConvertOptionModel& model, int category)
{
    const auto& list = model.categories();
    // An index outside the list gives nullptr, so callers need no separate bounds check.
    return category >= 0 && category < static_cast<int>(list.size()) ? list[category].AsDictionary() : nullptr;
}

const platform::plist::Array* ParamsOf(const Dictionary* category)
{
    const Value* params = category ? category->Find("params") : nullptr;
    return params ? params->AsArray() : nullptr;
}

} // namespace

OptionsTreeModel::OptionsTreeModel(app::ConvertOptionModel& model, const platform::Bundle& bundle, QObject* parent)
    : OptionsItemModel(model, bundle, parent), m_Convert(model), m_Filter(model.category())
{
}

void OptionsTreeModel::setCategoryFilter(int category)
{
    beginResetModel();
    // Filter values are one-based, with 0 meaning all categories. For example, with 3 categories
    // the value 3 selects category 2, while 4 or -1 falls back to 0.
    m_Filter = category >= 0 && category <= categoryCount() ? category : 0;
    endResetModel();
}

void OptionsTreeModel::refresh()
{
    const int top = rowCount();
    if (top == 0)
        return;
    // Covers both columns of every top row. Children are visited only when rowCount reports them,
    // which happens only in the unfiltered tree.
    emit dataChanged(index(0, 0), index(top - 1, 1));
    for (int r = 0; r < top; ++r) {
        const QModelIndex parent = index(r, 0);
        if (const int children = rowCount(parent); children > 0)
            emit dataChanged(index(0, 0, parent), index(children - 1, 1, parent));
    }
}

int OptionsTreeModel::categoryCount() const
{
    return static_cast<int>(m_Convert.categories().size());
}

int OptionsTreeModel::paramCount(int category) const
{
    const auto* params = ParamsOf(CategoryAt(m_Convert, category));
    return params ? static_cast<int>(params->size()) : 0;
}

std::string OptionsTreeModel::paramKey(int category, int param) const
{
    const auto* params = ParamsOf(CategoryAt(m_Convert, category));
    if (!params || param < 0 || param >= static_cast<int>(params->size()))
        return {};
    // An entry that is not a string yields an empty key, just like an out-of-range position.
    const std::string* key = (*params)[param].AsString();
    return key ? *key : std::string();
}

bool OptionsTreeModel::isCategory(const QModelIndex& index) const
{
    return index.isValid() && ParamPart(index.internalId()) == static_cast<int>(kCategoryRow);
}

int OptionsTreeModel::categoryOf(const QModelIndex& index) const
{
    return isCategory(index) ? CategoryPart(index.internalId()) : -1;
}

std::string OptionsTreeModel::optionKey(const QModelIndex& index) const
{
    if (!index.isValid() || isCategory(index))
        return {};
    return paramKey(CategoryPart(index.internalId()), ParamPart(index.internalId()));
}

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

QModelIndex OptionsTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column > 1)
        return {};
    if (!parent.isValid()) {
        // Top rows are categories here. With a filter, the row number is itself the parameter
        // position inside category m_Filter - 1.
        if (m_Filter == 0)
            return row < categoryCount() ? createIndex(row, column, Id(row, kCategoryRow)) : QModelIndex();
        return row < paramCount(m_Filter - 1) ? createIndex(row, column, Id(m_Filter - 1, row)) : QModelIndex();
    }
    // Only column 0 of a category row has children; parameter rows are always leaves.
    if (!isCategory(parent) || parent.column() != 0)
        return {};
    const int category = CategoryPart(parent.internalId());
    return row < paramCount(category) ? createIndex(row, column, Id(category, row)) : QModelIndex();
}

QModelIndex OptionsTreeModel::parent(const QModelIndex& child) const
{
    // Filtered parameters sit at the top level, so they have no parent.
    if (!child.isValid() || isCategory(child) || m_Filter != 0)
        return {};
    const int category = CategoryPart(child.internalId());
    return createIndex(category, 0, Id(category, kCategoryRow));
}

int OptionsTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_Filter == 0 ? categoryCount() : paramCount(m_Filter - 1);
    if (parent.column() != 0 || !isCategory(parent))
        return 0;
    return paramCount(CategoryPart(parent.internalId()));
}

QVariant OptionsTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (isCategory(index)) {
        const Dictionary* category = CategoryAt(m_Convert, CategoryPart(index.internalId()));
        const Value* name = category ? category->Find("name") : nullptr;
        // The name is indented by four spaces and shown only in kNameColumn. The other column gets
        // an empty string for DisplayRole, so category rows carry no option cell.
        if (role == Qt::DisplayRole && index.column() == kNameColumn)
            return QStringLiteral("    ") + translated(name && name->AsString() ? *name->AsString() : "");
        if (role == Qt::ForegroundRole)
            return QBrush(Qt::white);
        if (role == CellRole)
            return static_cast<int>(OptionCell::None);
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    return optionData(index, role);
}

} // namespace gui
