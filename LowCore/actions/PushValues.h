#pragma once

#include "LowCore/actions/Actions.h"
#include "LowCore/core/RecordFields.h"
#include "LowCore/movie/StringItems.h"

#include <cstdint>

// The values of a Push action. Each value is a type byte and its payload; the list
// has no terminator of its own and ends with the record body.
class CPushArrayItems : public CSWFItemsUnCountable {
public:
    CPushArrayItems(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CPushArrayItems; }
    // Writes the values; nothing follows the last one.
    bool WriteSWF(CSWFStream* s) override;
    // Reads one value; none when the body has ended. A type byte the model does not
    // know stops the list without being consumed, so that the action list sees it as
    // bytes left over and keeps the record as it came.
    bool GetSWFItem(CSWFStream* s, SWFItemPtr& out, int id) override;
    bool PostSWFItem(CSWFStream* s, CSWFItem* item) override;
    bool IsLastItem(const CSWFItem* item) const override { return item == nullptr; }
    // Appends a new value of the class of type byte `type` (0 a string, 7 an integer,
    // ...); null for a type the model does not know.
    CSWFItem* Add(int type) override;

    // The type byte a value of class `id` is written with; -1 for other classes.
    static int GetValueType(int id);
};

class CPushAction : public CAction {
public:
    CPushAction(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CPushAction; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetData(const CPushArrayItems* data);

    std::unique_ptr<CPushArrayItems> m_Data;
};

// Base of the values without a string.
class CPushObject : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CPushObject; }
};

class CPONull : public CPushObject {
public:
    using CPushObject::CPushObject;
    int GetClassID() const override { return ID_CPONull; }
};

// The value undefined.
class CPONone : public CPushObject {
public:
    using CPushObject::CPushObject;
    int GetClassID() const override { return ID_CPONone; }
};

class CPOString : public C0TrmStringItem {
public:
    using C0TrmStringItem::C0TrmStringItem;
    int GetClassID() const override { return ID_CPOString; }
};

// A register's content; the string of the base stays empty.
class CPOStoreRegister : public TFieldRecord<CPOStoreRegister, C0TrmStringItem> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CPOStoreRegister; }
    template <class V>
    static void Fields(V& v) { v.Field("register", &CPOStoreRegister::m_Register); }

    std::uint8_t m_Register = 0;
};

// Any non-zero byte means true; the byte is kept as read.
class CPOBoolean : public TFieldRecord<CPOBoolean, CPushObject> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CPOBoolean; }
    template <class V>
    static void Fields(V& v) { v.Field("value", &CPOBoolean::m_Value); }

    std::uint8_t m_Value = 0;
};

class CPODouble : public TFieldRecord<CPODouble, CPushObject> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CPODouble; }
    template <class V>
    static void Fields(V& v) { v.Field("value", &CPODouble::m_Value); }

    double m_Value = 0;
};

class CPOU32 : public TFieldRecord<CPOU32, CPushObject> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CPOU32; }
    template <class V>
    static void Fields(V& v) { v.Field("value", &CPOU32::m_Value); }

    std::int32_t m_Value = 0;
};

// An index into the constant pool, in one byte.
class CPODictionaryU8 : public TFieldRecord<CPODictionaryU8, CPushObject> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CPODictionaryU8; }
    template <class V>
    static void Fields(V& v) { v.Field("index", &CPODictionaryU8::m_Index); }

    std::uint8_t m_Index = 0;
};

// An index into the constant pool, in two bytes.
class CPODictionaryU16 : public TFieldRecord<CPODictionaryU16, CPushObject> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CPODictionaryU16; }
    template <class V>
    static void Fields(V& v) { v.Field("index", &CPODictionaryU16::m_Index); }

    std::uint16_t m_Index = 0;
};

class CPOFloat : public TFieldRecord<CPOFloat, CPushObject> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CPOFloat; }
    template <class V>
    static void Fields(V& v) { v.Field("value", &CPOFloat::m_Value); }

    float m_Value = 0;
};

// Movies of version 4 and older push the index of a movie-clip property as a float;
// such values become one class per property. They are written back as that float.
class CPushProperty : public CPushObject {
public:
    using CPushObject::CPushObject;
    int GetClassID() const override { return ID_CPushProperty; }
    void Describe(CObjectDescriber& d) const override;
};

// The property index a property class stands for (16384 for CPopWthIt); -1 for
// other classes.
int GetPropertyIndex(int classId);
// The property class of an index; 0 when the index names no property.
int GetPropertyClass(long index);

#define QUENBY_PUSH_PROPERTY(Name)                                     \
    class Name : public CPushProperty {                                \
    public:                                                            \
        using CPushProperty::CPushProperty;                            \
        int GetClassID() const override { return ID_##Name; }          \
    };

QUENBY_PUSH_PROPERTY(CPopX)
QUENBY_PUSH_PROPERTY(CPopY)
QUENBY_PUSH_PROPERTY(CPopXScale)
QUENBY_PUSH_PROPERTY(CPopYScale)
QUENBY_PUSH_PROPERTY(CPopCurrentFrame)
QUENBY_PUSH_PROPERTY(CPopTotalFrames)
QUENBY_PUSH_PROPERTY(CPopAplha)
QUENBY_PUSH_PROPERTY(CPopVisibility)
QUENBY_PUSH_PROPERTY(CPopWidth)
QUENBY_PUSH_PROPERTY(CPopHeight)
QUENBY_PUSH_PROPERTY(CPopRotation)
QUENBY_PUSH_PROPERTY(CPopTarget)
QUENBY_PUSH_PROPERTY(CPopLoadedFrames)
QUENBY_PUSH_PROPERTY(CPopName)
QUENBY_PUSH_PROPERTY(CPopDropTarget)
QUENBY_PUSH_PROPERTY(CPopURL)
QUENBY_PUSH_PROPERTY(CPopHighQuality)
QUENBY_PUSH_PROPERTY(CPopShowFocusRectangle)
QUENBY_PUSH_PROPERTY(CPopSoundBufferTime)
QUENBY_PUSH_PROPERTY(CPopQuality)
QUENBY_PUSH_PROPERTY(CPopXMouse)
QUENBY_PUSH_PROPERTY(CPopYMouse)
QUENBY_PUSH_PROPERTY(CPopWthIt)

#undef QUENBY_PUSH_PROPERTY
