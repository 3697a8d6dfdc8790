// What the base classes of the model do with streams, the factory and the describer,
// and the class names the registry holds.
// It stands apart from LowCoreObject.cpp because the stream and the factory build on
// the object root: the root itself needs neither.
#include "LowCore/core/LowCoreObject.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/SWFStream.h"

const char* CLowCoreObject::GetClassName() const
{
    return ClassName(GetClassID());
}

void CSWFObject::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (out.get() == this)
        return;
    out = NewInstance(GetClassID(), parent, style);
    if (!out) {
        if (CSWFMessageSink* sink = GetSink())
            sink->SendText("Error: Can't create instance of class %s", GetClassName());
    }
}

bool CSWFItem::ReadSWF(CSWFStream* s)
{
    return s != nullptr && s->GetDeficit() >= 0;
}

bool CSWFItem::WriteSWF(CSWFStream* s)
{
    return s != nullptr && s->GetDeficit() >= 0;
}

void CTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (out.get() == this)
        return;
    CSWFItem::MakeCopy(parent, style, out);
    if (auto* t = static_cast<CTag*>(out.get())) {
        t->m_IsLong = m_IsLong;
        t->m_TagCode = m_TagCode;
        CopyKeeperTo(*t);
    }
}

void CAction::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (out.get() == this)
        return;
    CSWFItem::MakeCopy(parent, style, out);
    if (auto* a = static_cast<CAction*>(out.get())) {
        a->m_ActionCode = m_ActionCode;
        CopyKeeperTo(*a);
    }
}

void CTag::Describe(CObjectDescriber& d) const
{
    d.Field("code", static_cast<std::int64_t>(m_TagCode));
    if (m_IsLong)
        d.Field("long header", true);
    if (const std::string* body = GetOriginalBody())
        d.Bytes("kept original body", reinterpret_cast<const std::uint8_t*>(body->data()), body->size());
}

void CAction::Describe(CObjectDescriber& d) const
{
    d.Field("code", static_cast<std::int64_t>(m_ActionCode));
    if (const std::string* body = GetOriginalBody())
        d.Bytes("kept original body", reinterpret_cast<const std::uint8_t*>(body->data()), body->size());
}
