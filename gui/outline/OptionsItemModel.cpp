/*
 * Shows the option model's options in a Qt view and writes edits back to it. Each row's key comes
 * from the subclass's optionKey. cell reads the option definition's "type" to pick how a value is
 * shown, and valueData turns the stored plist value into what each cell and role needs. optionData
 * sends every role either there or to the definition's min, max, values and description. setData
 * turns an edited QVariant into a plist Value by the option's kind and stores it; on success it
 * calls refresh and then the stored callback, and on refusal it calls the refused callback.
 * Colours go to and from the model as bytes through ColorOf and DataOf.
 */
#include "gui/outline/OptionsItemModel.h"

#include "appbase/shared/OptionModel.h"
#include "platform/foundation/Bundle.h"

#include <QBrush>
#include <QColor>

#include <filesystem>

namespace gui {

using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

// A missing dictionary and a missing key both give nullopt, so callers can fall back with
// value_or.
std::optional<double> Number(const Dictionary* d, const char* key)
{
    const Value* v = d ? d->Find(key) : nullptr;
    return v ? v->NumberValue() : std::nullopt;
}

// Colours are kept as four bytes, red, green, blue and alpha.
QColor ColorOf(const platform::plist::Data& data)
{
    // Fewer than three bytes cannot make a colour, so the result is black; three bytes are read as
    // opaque, so {255,0,0} gives opaque red.
    if (data.bytes.size() < 3)
        return QColor(Qt::black);
    return QColor(data.bytes[0], data.bytes[1], data.bytes[2], data.bytes.size() > 3 ? data.bytes[3] : 255);
}

// The reverse of ColorOf, and it always writes four bytes, so the alpha survives being read back.
platform::plist::Data DataOf(const QColor& color)
{
    return platform::plist::Data{{static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                                  static_cast<std::uint8_t>(color.blue()), static_cast<std::uint8_t>(color.alpha())}};
}

} // namespace

QString OptionsItemModel::translated(const std::string& key) const
{
    return QString::fromStdString(m_Bundle.LocalizedString(key));
}

OptionCell OptionsItemModel::cell(const QModelIndex& index) const
{
    // A missing definition or "type" gives None, and so does a type outside 0..5; a fractional
    // type is truncated, so 2.7 becomes 2, which is Slider.
    const auto type = Number(m_Model.definition(optionKey(index)), "type");
    if (!type || *type < 0 || *type > 5)
        return OptionCell::None;
    return static_cast<OptionCell>(static_cast<int>(*type));
}

int OptionsItemModel::columnCount(const QModelIndex&) const
{
    // Always the name and value columns, whatever the parent.
    return 2;
}

QVariant OptionsItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Any section other than the name column gets the value header.
    return translated(section == kNameColumn ? "tblHeaderSettingTitle" : "tblHeaderValueTitle");
}

QStringList OptionsItemModel::itemsOf(const std::string& key) const
{
    QStringList items;
    const Dictionary* def = m_Model.definition(key);
    // A non-string entry still adds a translated empty key, so list positions stay in line with
    // the stored pop-up index.
    const Value* values = def ? def->Find("values") : nullptr;
    if (values && values->AsArray())
        for (const Value& item : *values->AsArray())
            items << translated(item.AsString() ? *item.AsString() : "");
    return items;
}

QVariant OptionsItemModel::valueData(const std::string& key, OptionCell cell, int role) const
{
    // Reads the current value from the options, not the definition; an unset option gives an
    // invalid QVariant.
    const Value* v = m_Model.options().Find(key);
    if (v == nullptr)
        return {};
    const auto number = v->NumberValue();
    const std::string* text = v->AsString();
    switch (cell) {
    // Any non-zero number counts as checked, and a value that is not a number counts as 0.
    case OptionCell::CheckBox: return number.value_or(0) != 0;
    case OptionCell::PopUp: {
        // The stored number is the item index. The edit role gets the index for the editor;
        // display gets the item's text, and an index out of range, such as 7 with three items,
        // shows as "7".
        const int chosen = static_cast<int>(number.value_or(0));
        if (role == Qt::EditRole)
            return chosen;
        const QStringList items = itemsOf(key);
        return chosen >= 0 && chosen < items.size() ? items[chosen] : QString::number(chosen);
    }
    // Editing keeps the double, while display truncates, so 3.6 shows as 3.
    case OptionCell::Slider:
        if (role == Qt::EditRole)
            return number.value_or(0);
        return static_cast<int>(number.value_or(0));
    case OptionCell::Path:
        // Display shows only the file name, so "/a/b/movie.swf" shows as "movie.swf"; the edit
        // role and the tooltip get the full path.
        if (role == Qt::DisplayRole && text)
            return QString::fromStdString(std::filesystem::path(*text).filename().string());
        return text ? QString::fromStdString(*text) : QString();
    case OptionCell::Color:
        if (v->AsData())
            return ColorOf(*v->AsData());
        break;
    case OptionCell::Text:
    case OptionCell::None: break;
    }
    // Fallback order for other cells and for colours not stored as data: text, then boolean, then
    // integer as qlonglong, then number.
    if (text)
        return QString::fromStdString(*text);
    if (v->AsBoolean())
        return *v->AsBoolean();
    if (v->AsInteger())
        return static_cast<qlonglong>(*v->AsInteger());
    return number ? QVariant(*number) : QVariant();
}

QVariant OptionsItemModel::optionData(const QModelIndex& index, int role) const
{
    const std::string key = optionKey(index);
    const Dictionary* def = m_Model.definition(key);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == kNameColumn)
            return translated(key);
        return valueData(key, cell(index), role);
    case Qt::ToolTipRole:
        // The tooltip carries the full path because the cell itself shows only the file name.
        if (index.column() == kValueColumn && cell(index) == OptionCell::Path)
            return valueData(key, OptionCell::Path, Qt::EditRole);
        return {};
    case Qt::ForegroundRole:
        // Only the value column greys out for a disabled option; names stay black.
        return QBrush(index.column() == kValueColumn && m_Model.isDisabled(key) ? QColor(Qt::lightGray)
                                                                                : QColor(Qt::black));
    case CellRole: return static_cast<int>(cell(index));
    case DisabledRole: return m_Model.isDisabled(key);
    // Limits the definition lacks default to 0.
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

bool OptionsItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only edits in the value column of option rows are taken.
    if (role != Qt::EditRole || index.column() != kValueColumn || !index.isValid() || isCategory(index))
        return false;
    const std::string key = optionKey(index);
    const app::OptionKey* known = m_Model.findKey(key);
    // A known key decides the kind; for an unknown key it is guessed from the variant: string
    // means text, bool means boolean, QColor means colour, and anything else means real.
    const app::OptionKind kind = known ? known->kind
                                 : value.typeId() == QMetaType::QString ? app::OptionKind::Text
                                 : value.typeId() == QMetaType::Bool    ? app::OptionKind::Boolean
                                 : value.typeId() == QMetaType::QColor  ? app::OptionKind::Colour
                                                                        : app::OptionKind::Real;
    Value stored;
    switch (kind) {
    case app::OptionKind::Boolean: stored = Value(value.toBool()); break;
    case app::OptionKind::Integer: stored = Value(static_cast<long long>(value.toDouble())); break;
    case app::OptionKind::Real: stored = Value(value.toDouble()); break;
    case app::OptionKind::Text: stored = Value(value.toString().toStdString()); break;
    case app::OptionKind::Colour:
        // Returns before anything is stored.
        if (!value.canConvert<QColor>())
            return false;
        stored = Value(DataOf(value.value<QColor>()));
        break;
    }
    // Computed before the move, because stored is moved into setOptionValue.
    const auto why = app::OptionModel::unstorableReason(stored);
    // Any result other than Stored is a refusal; the callback gets the reason, or an empty string
    // when there is none.
    if (m_Model.setOptionValue(key, std::move(stored)) != app::OptionModel::Entry::Stored) {
        if (m_Refused)
            m_Refused(index, why.value_or(std::string()));
        return false;
    }
    // Other options may have been switched on or off with it.
    refresh();
    // Called after refresh, so the listener sees the rows already updated.
    if (m_Stored)
        m_Stored();
    return true;
}

Qt::ItemFlags OptionsItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kValueColumn && !isCategory(index) && !m_Model.isDisabled(optionKey(index))) {
        const OptionCell c = cell(index);
        // Only pop-up and text cells get the editable flag.
        if (c == OptionCell::PopUp || c == OptionCell::Text)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

} // namespace gui
