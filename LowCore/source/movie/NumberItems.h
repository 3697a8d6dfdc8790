/*
 * Declares a small family of number items. CNumber is an empty base that only supplies ID_CNumber.
 * Each of its four subclasses holds one public m_Value, starting at 0, and overrides the class ID
 * along with reading, writing, copying and describing.
 */
#pragma once

#include "core/LowCoreObject.h"

#include <cstdint>

class CNumber : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CNumber; }
};

/* Holds one unsigned byte, read and written as exactly 8 bits. */
class CUInt8 : public CNumber {
public:
    using CNumber::CNumber;
    int GetClassID() const override { return ID_CUInt8; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    std::uint8_t m_Value = 0;
};

/* Its value lives in a float; converting to and from the stream's form is left to ReadFloat16 and
   WriteFloat16. */
class CFloat16 : public CNumber {
public:
    using CNumber::CNumber;
    int GetClassID() const override { return ID_CFloat16; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    float m_Value = 0;
};

/* Same storage type as CFloat16; the two differ only in the stream calls they use. */
class CFloat : public CNumber {
public:
    using CNumber::CNumber;
    int GetClassID() const override { return ID_CFloat; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    float m_Value = 0;
};

/* The only number item that keeps full double precision in memory. */
class CDouble : public CNumber {
public:
    using CNumber::CNumber;
    int GetClassID() const override { return ID_CDouble; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    double m_Value = 0;
};
