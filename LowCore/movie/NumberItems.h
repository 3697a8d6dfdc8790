/*
 * Declares single-value numeric records on a common CNumber base. Each fixes its class id and,
 * through a static Fields template, names its one member for whatever visitor V is passed in, so
 * every operation that visits fields works from that one list.
 */
#pragma once

#include "LowCore/core/LowCoreObject.h"
#include "LowCore/core/RecordFields.h"

#include <cstdint>

class CNumber : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CNumber; }
};

class CUInt8 : public TFieldRecord<CUInt8, CNumber> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CUInt8; }
    template <class V>
    static void Fields(V& v) { v.Field("value", &CUInt8::m_Value); }

    std::uint8_t m_Value = 0;
};

/* Holds a 16-bit float from the file widened to a float; the visitor's Float16 call, not Field,
   handles that form. */
class CFloat16 : public TFieldRecord<CFloat16, CNumber> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CFloat16; }
    template <class V>
    static void Fields(V& v) { v.Float16("value", &CFloat16::m_Value); }

    float m_Value = 0;
};

class CFloat : public TFieldRecord<CFloat, CNumber> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CFloat; }
    template <class V>
    static void Fields(V& v) { v.Field("value", &CFloat::m_Value); }

    float m_Value = 0;
};

class CDouble : public TFieldRecord<CDouble, CNumber> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CDouble; }
    template <class V>
    static void Fields(V& v) { v.Field("value", &CDouble::m_Value); }

    double m_Value = 0;
};
