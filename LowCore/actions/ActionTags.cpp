#include "LowCore/actions/ActionTags.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"

CDoActionTag::CDoActionTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Actions(std::make_unique<CActionsItem>(parent, kAnyStyle))
{
}

bool CDoActionTag::ReadSWF(CSWFStream* s)
{
    const bool ok = m_Actions->ReadSWF(s);
    if (!m_Actions->HasEndAction())
        MarkUnclean();
    return ok;
}

bool CDoActionTag::WriteSWF(CSWFStream* s)
{
    return m_Actions->WriteSWF(s);
}

void CDoActionTag::SetActions(const CActionsItem* actions) { Model::InstallCopy(m_Actions, actions, m_Parent, m_ItemStyle); }

void CDoActionTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out))
        c->SetActions(m_Actions.get());
}

void CDoActionTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Child("actions", m_Actions.get());
}

CDoInitActionsTag::CDoInitActionsTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Actions(std::make_unique<CActionsItem>(parent, kAnyStyle))
{
}

bool CDoInitActionsTag::ReadSWF(CSWFStream* s)
{
    if (!s->ReadU16(&m_SpriteID))
        return false;
    const bool ok = m_Actions->ReadSWF(s);
    if (!m_Actions->HasEndAction())
        MarkUnclean();
    return ok;
}

bool CDoInitActionsTag::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_SpriteID) && m_Actions->WriteSWF(s);
}

void CDoInitActionsTag::SetActions(const CActionsItem* actions) { Model::InstallCopy(m_Actions, actions, m_Parent, m_ItemStyle); }

void CDoInitActionsTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_SpriteID = m_SpriteID;
        c->SetActions(m_Actions.get());
    }
}

void CDoInitActionsTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("sprite id", static_cast<std::int64_t>(m_SpriteID));
    d.Child("actions", m_Actions.get());
}
