/*
 * Reads, writes, copies and describes the four single-value number items. The byte item uses the
 * stream's plain byte calls and judges success by the stream's deficit afterward. The half, single
 * and double precision items hand their values straight to the stream's own float readers and
 * writers.
 */
#include "movie/NumberItems.h"

#include "core/Describe.h"
#include "core/SWFStream.h"

bool CUInt8::ReadSWF(CSWFStream* s)
{
    // GetU8 returns only the value, so success is judged by the deficit staying non-negative after
    // the read.
    m_Value = s->GetU8();
    return s->GetDeficit() >= 0;
}

bool CUInt8::WriteSWF(CSWFStream* s)
{
    // The deficit is checked after the write as well as the write's own result.
    return s->WriteBits(m_Value, 8) && s->GetDeficit() >= 0;
}

void CUInt8::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // CopyAs makes the base copy first; the value is set only when a copy came back.
    if (auto* c = CopyAs<CNumber>(this, parent, style, out))
        c->m_Value = m_Value;
}

bool CFloat16::ReadSWF(CSWFStream* s) { return s->ReadFloat16(&m_Value); }

bool CFloat16::WriteSWF(CSWFStream* s) { return s->WriteFloat16(m_Value); }

void CFloat16::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CNumber>(this, parent, style, out))
        c->m_Value = m_Value;
}

bool CFloat::ReadSWF(CSWFStream* s) { return s->ReadFloat(&m_Value); }

bool CFloat::WriteSWF(CSWFStream* s) { return s->WriteFloat(m_Value); }

void CFloat::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CNumber>(this, parent, style, out))
        c->m_Value = m_Value;
}

bool CDouble::ReadSWF(CSWFStream* s) { return s->ReadDouble(&m_Value); }

bool CDouble::WriteSWF(CSWFStream* s) { return s->WriteDouble(m_Value); }

void CDouble::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CNumber>(this, parent, style, out))
        c->m_Value = m_Value;
}

// Values are widened before being handed over: the byte to int64 and the floats to double.
void CUInt8::Describe(CObjectDescriber& d) const { d.Field("value", static_cast<std::int64_t>(m_Value)); }
void CFloat16::Describe(CObjectDescriber& d) const { d.Field("value", static_cast<double>(m_Value)); }
void CFloat::Describe(CObjectDescriber& d) const { d.Field("value", static_cast<double>(m_Value)); }
void CDouble::Describe(CObjectDescriber& d) const { d.Field("value", m_Value); }
