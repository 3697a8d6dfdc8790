#include "LowCore/actions/ActionTags.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"

#include <cstring>
#include <limits>

namespace {

// Silences the document's receiver while a list it has heard of already is written or
// read again.
class CQuietDocument {
public:
    explicit CQuietDocument(CSWFObject* owner)
    {
        if (auto* movie = dyn_cast<CSWF>(owner)) {
            m_Document = movie;
            m_Sink = m_Document->m_Sink;
            m_Document->m_Sink = nullptr;
        }
    }
    ~CQuietDocument()
    {
        if (m_Document != nullptr)
            m_Document->m_Sink = m_Sink;
    }
    CQuietDocument(const CQuietDocument&) = delete;
    CQuietDocument& operator=(const CQuietDocument&) = delete;

private:
    CSWF* m_Document = nullptr;
    CSWFMessageSink* m_Sink = nullptr;
};

std::uint32_t KeptSize(const std::uint8_t* kept)
{
    std::uint32_t size = 0;
    std::memcpy(&size, kept, sizeof size);
    return size;
}

// Reads a list its document has heard of already.
std::unique_ptr<CActionsItem> ReadList(CSWFObject* document, const std::uint8_t* data, std::size_t size)
{
    auto list = std::make_unique<CActionsItem>(document, kAnyStyle);
    CSWFStream bytes;
    bytes.Assign(data, static_cast<unsigned long>(size));
    const CQuietDocument quiet(document);
    list->ReadSWF(&bytes);
    return list;
}

} // namespace

CDoActionTag::CDoActionTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Actions(std::make_unique<CActionsItem>(parent, kAnyStyle))
{
}

bool CDoActionTag::ReadSWF(CSWFStream* s)
{
    m_Bytes.reset();
    m_Actions = std::make_unique<CActionsItem>(m_Parent, kAnyStyle);
    const unsigned long start = s->GetPosition();
    const bool ok = m_Actions->ReadSWF(s);
    if (!m_Actions->HasEndAction())
        MarkUnclean();
    if (ok && !IsUnclean() && s->GetPosition() > start)
        KeepBytesIfFaithful(s->GetData() + start, s->GetPosition() - start);
    return ok;
}

void CDoActionTag::KeepBytesIfFaithful(const std::uint8_t* data, std::size_t size)
{
    if (size > std::numeric_limits<std::uint32_t>::max() - sizeof(std::uint32_t))
        return;
    CSWFStream again;
    {
        const CQuietDocument quiet(m_Parent);
        if (!m_Actions->WriteSWF(&again) || again.GetSize() != size || std::memcmp(again.GetData(), data, size) != 0) {
            // Writing rebuilt the list's record sizes: read again, it stands as it was read.
            m_Actions = ReadList(m_Parent, data, size);
            return;
        }
    }
    auto kept = std::make_unique<std::uint8_t[]>(sizeof(std::uint32_t) + size);
    const auto length = static_cast<std::uint32_t>(size);
    std::memcpy(kept.get(), &length, sizeof length);
    std::memcpy(kept.get() + sizeof length, data, size);
    m_Bytes = std::move(kept);
    m_Actions.reset();
}

std::unique_ptr<CActionsItem> CDoActionTag::ReadKeptBytes() const
{
    return ReadList(m_Parent, m_Bytes.get() + sizeof(std::uint32_t), KeptSize(m_Bytes.get()));
}

bool CDoActionTag::WriteSWF(CSWFStream* s)
{
    if (m_Bytes)
        return s->WriteBuf(m_Bytes.get() + sizeof(std::uint32_t), KeptSize(m_Bytes.get()));
    return m_Actions->WriteSWF(s);
}

CActionsView CDoActionTag::ViewActions() const
{
    return m_Bytes ? CActionsView(ReadKeptBytes()) : CActionsView(m_Actions.get());
}

CActionsItem* CDoActionTag::EditActions()
{
    if (m_Bytes) {
        m_Actions = ReadKeptBytes();
        m_Bytes.reset();
    }
    return m_Actions.get();
}

void CDoActionTag::SetActions(const CActionsItem* actions)
{
    if (actions == nullptr || actions == m_Actions.get())
        return;
    if (std::unique_ptr<CActionsItem> copy = actions->Copy<CActionsItem>(m_Parent, m_ItemStyle))
        SetActions(std::move(copy));
}

void CDoActionTag::SetActions(std::unique_ptr<CActionsItem> actions)
{
    if (actions == nullptr)
        return;
    m_Actions = std::move(actions);
    m_Bytes.reset();
}

void CDoActionTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    auto* c = CopyAs<CTag>(this, parent, style, out);
    if (c == nullptr)
        return;
    if (m_Bytes) {
        const std::size_t size = sizeof(std::uint32_t) + KeptSize(m_Bytes.get());
        c->m_Bytes = std::make_unique<std::uint8_t[]>(size);
        std::memcpy(c->m_Bytes.get(), m_Bytes.get(), size);
        c->m_Actions.reset();
    } else {
        c->SetActions(m_Actions.get());
    }
}

void CDoActionTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Child("actions", ViewActions().get());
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
