/*
 * Reads and writes the values of a Push action and maps between each value's type byte and the
 * model's value classes. GetSWFItem reads one type byte, picks a class with ValueClassOfType and
 * lets that item read its payload. PostSWFItem writes the type byte from GetValueType, then the
 * item. In movies of version 4 or older, a float that is a whole property index becomes one of the
 * property classes, and on writing it goes back out as type 1 followed by that index as a float.
 * GetPropertyIndex and GetPropertyClass convert between the two forms over the consecutive ids
 * ID_CPopX to ID_CPopYMouse plus one separate index.
 */
#include "LowCore/actions/PushValues.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"

#include <cmath>

namespace {

// Lies outside the consecutive range, so both conversions test it first.
constexpr long kWithItIndex = 16384;

// Checked once, after a whole list has been read or written, not after each value.
bool NoShortfall(const CSWFStream* s) { return s->GetDeficit() >= 0; }

// Type bytes 0 to 9 each map to a class; anything else gives 0, which callers take as unknown.
int ValueClassOfType(std::uint8_t type)
{
    switch (type) {
    case 0: return ID_CPOString;
    case 1: return ID_CPOFloat;
    case 2: return ID_CPONull;
    case 3: return ID_CPONone;
    case 4: return ID_CPOStoreRegister;
    case 5: return ID_CPOBoolean;
    case 6: return ID_CPODouble;
    case 7: return ID_CPOU32;
    case 8: return ID_CPODictionaryU8;
    case 9: return ID_CPODictionaryU16;
    default: return 0;
    }
}

// The property a float of an old movie stands for, or 0. Negative zero stays a float:
// it would not be written back as the same bytes.
int PropertyOfFloat(float value)
{
    // Property indexes are small; anything larger (infinity and NaN among them) is a
    // plain number and must not be converted to an integer at all.
    if (std::signbit(value) || !(value <= 65536.0f) || value != std::floor(value))
        return 0;
    // Example: 2.0f gives GetPropertyClass(2), which is ID_CPopX + 2; 2.5f, -0.0f and 70000.0f
    // give 0 before any conversion.
    return GetPropertyClass(static_cast<long>(value));
}

} // namespace

int GetPropertyIndex(int classId)
{
    if (classId == ID_CPopWthIt)
        return kWithItIndex;
    // Requires the ids from ID_CPopX to ID_CPopYMouse to be consecutive, in the order of the
    // property indexes.
    if (classId >= ID_CPopX && classId <= ID_CPopYMouse)
        return classId - ID_CPopX;
    return -1;
}

int GetPropertyClass(long index)
{
    if (index == kWithItIndex)
        return ID_CPopWthIt;
    // Example: index 0 gives ID_CPopX, and -1 or one past the range gives 0.
    if (index >= 0 && index <= ID_CPopYMouse - ID_CPopX)
        return ID_CPopX + static_cast<int>(index);
    return 0;
}

CPushArrayItems::CPushArrayItems(CSWFObject* parent, unsigned char style) : CSWFItemsUnCountable(parent, style)
{
    m_DefaultClassID = ID_CPushObject;
}

int CPushArrayItems::GetValueType(int id)
{
    // Property classes are written as floats, so they report type 1.
    if (GetPropertyIndex(id) >= 0)
        return 1;
    for (std::uint8_t type = 0; type <= 9; ++type)
        if (ValueClassOfType(type) == id)
            return type;
    return -1;
}

CSWFItem* CPushArrayItems::Add(int type)
{
    // Types outside 0 to 255 are rejected before narrowing, so 256 cannot wrap to 0 and make a
    // string.
    const int id = type >= 0 && type <= 0xFF ? ValueClassOfType(static_cast<std::uint8_t>(type)) : 0;
    SWFItemPtr item;
    if (id == 0 || !CreateItem(item, id))
        return nullptr;
    CSWFItem* value = item.get();
    Append(std::move(item));
    return value;
}

bool CPushArrayItems::GetSWFItem(CSWFStream* s, SWFItemPtr& out, int)
{
    out.reset();
    // A rest of 0 ends the list with out left null, which IsLastItem takes as the end; a negative
    // rest means the reading overran the body.
    const long rest = s->GetDataRest();
    if (rest == 0)
        return true;
    if (rest < 0)
        return false;
    const unsigned long start = s->GetPosition();
    const std::uint8_t type = s->GetU8();
    int id = ValueClassOfType(type);
    if (id == 0) {
        s->SetPosition(start);
        return false;
    }
    // A negative version counts as not old, so the float stays a CPOFloat.
    if (type == 1 && Model::SWFVersionOf(this) >= 0 && Model::SWFVersionOf(this) <= 4) {
        const unsigned long floatAt = s->GetPosition();
        float value = 0;
        if (s->ReadFloat(&value)) {
            if (const int property = PropertyOfFloat(value)) {
                if (!CreateItem(out, property))
                    return false;
                return ItemReadSWF(s, out.get());
            }
        }
        // A failed float read or a non-property value rewinds to the payload, so the CPOFloat made
        // below reads the same four bytes again.
        s->SetPosition(floatAt);
    }
    if (!CreateItem(out, id))
        return false;
    return ItemReadSWF(s, out.get());
}

bool CPushArrayItems::PostSWFItem(CSWFStream* s, CSWFItem* item)
{
    const int id = item->GetClassID();
    const int type = GetValueType(id);
    if (type >= 0 && !s->WriteU8(static_cast<std::uint8_t>(type)))
        return false;
    const int property = GetPropertyIndex(id);
    // Example: a CPopX value writes type 1 and then 0.0f; a CPopWthIt value writes type 1 and then
    // 16384.0f.
    if (property >= 0 && !s->WriteFloat(static_cast<float>(property)))
        return false;
    return ItemWriteSWF(s, item);
}

bool CPushArrayItems::WriteSWF(CSWFStream* s)
{
    for (int i = 0; i < GetSize(); ++i)
        if (!PostSWFItem(s, GetItem(i)))
            return false;
    return NoShortfall(s);
}

CPushAction::CPushAction(CSWFObject* parent, unsigned char style)
    : CAction(parent, style), m_Data(std::make_unique<CPushArrayItems>(parent, kAnyStyle))
{
}

bool CPushAction::ReadSWF(CSWFStream* s)
{
    return m_Data->ReadSWF(s) && NoShortfall(s);
}

bool CPushAction::WriteSWF(CSWFStream* s)
{
    return m_Data->WriteSWF(s);
}

void CPushAction::SetData(const CPushArrayItems* data) { Model::InstallCopy(m_Data, data, m_Parent, m_ItemStyle); }

void CPushAction::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // The values are copied only when CopyAs yields an action.
    if (auto* c = CopyAs<CAction>(this, parent, style, out))
        c->SetData(m_Data.get());
}

void CPushAction::Describe(CObjectDescriber& d) const
{
    CAction::Describe(d);
    m_Data->Describe(d);
}

void CPushProperty::Describe(CObjectDescriber& d) const
{
    // For a CPopWthIt value this shows 16384.
    d.Field("property index", static_cast<std::int64_t>(GetPropertyIndex(GetClassID())));
}
