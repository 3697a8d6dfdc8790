/*
 * Frame scripts and sprite initialisation scripts. CDoActionTag reads its list one record at a
 * time, checking that each record writes back the bytes it came from. When the whole list passes,
 * the tag keeps only those bytes behind a 32-bit length and drops the list. Otherwise it reads the
 * same bytes again into a list, under CQuietDocument so that no report is made twice. CActionsView
 * reads kept bytes lazily, EditActions turns them into a list for good, and CDoInitActionsTag
 * always holds a list.
 */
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
    // Only an owner that is the movie itself has its sink silenced; for any other owner the guard
    // does nothing.
    explicit CQuietDocument(CSWFObject* owner)
    {
        if (auto* movie = dyn_cast<CSWF>(owner)) {
            m_Document = movie;
            m_Sink = m_Document->m_Sink;
            m_Document->m_Sink = nullptr;
        }
    }
    // Puts back the sink saved at construction, so reports resume once the guarded read or write
    // ends, even on an early return.
    ~CQuietDocument()
    {
        if (m_Document != nullptr)
            m_Document->m_Sink = m_Sink;
    }
    // Copying is refused so that no second guard could restore the sink twice or restore a stale
    // one.
    CQuietDocument(const CQuietDocument&) = delete;
    CQuietDocument& operator=(const CQuietDocument&) = delete;

private:
    CSWF* m_Document = nullptr;
    CSWFMessageSink* m_Sink = nullptr;
};

// memcpy reads the length prefix without needing the byte array to be aligned for a 32-bit
// integer.
std::uint32_t KeptSize(const std::uint8_t* kept)
{
    std::uint32_t size = 0;
    std::memcpy(&size, kept, sizeof size);
    return size;
}

// Reads a list its document has heard of already.
std::unique_ptr<CActionsItem> ReadList(CSWFObject* document, const std::uint8_t* data, std::size_t size)
{
    // The scope guard is declared before ReadSWF, so the whole read runs silenced; its destructor
    // restores the sink as the list is returned.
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
    // Both forms are cleared first, so that a second read never leaves a stale list beside newly
    // kept bytes.
    m_Bytes.reset();
    m_Actions.reset();
    const unsigned long start = s->GetPosition();
    // Each record is checked to write back its very bytes as soon as it is read, so
    // that a long script kept as bytes is never held whole.
    auto list = std::make_unique<CActionsItem>(m_Parent, kAnyStyle);
    const std::uint8_t* data = s->GetData() + start;
    bool faithful = true;
    // Once one record fails to write back its bytes, the later records are no longer checked,
    // since the bytes cannot be kept anyway.
    const bool ok = list->ReadEach(s, [&](long index, CAction& record) {
        if (!faithful)
            return;
        const CQuietDocument quiet(m_Parent);
        faithful = list->WritesBackAsRead(index, record, data);
    });
    // A script without its End is marked unclean, and that alone rules out keeping its bytes.
    if (!list->HasEndAction())
        MarkUnclean();
    const std::size_t size = s->GetPosition() - start;
    // The size must be non-zero and small enough to fit the 32-bit prefix. Otherwise the list is
    // read again from `start` to the stream's end, not just to where reading stopped.
    if (ok && faithful && !IsUnclean() && size > 0 &&
        size <= std::numeric_limits<std::uint32_t>::max() - sizeof(std::uint32_t)) {
        KeepBytes(data, size);
        return ok;
    }
    // Held as a list: the same bytes read again, whose reports were made already.
    m_Actions = ReadList(m_Parent, data, s->GetSize() > start ? s->GetSize() - start : 0);
    return ok;
}

void CDoActionTag::KeepBytes(const std::uint8_t* data, std::size_t size)
{
    // Layout: the 32-bit length, then the body. A 10-byte script takes 14 bytes.
    auto kept = std::make_unique<std::uint8_t[]>(sizeof(std::uint32_t) + size);
    const auto length = static_cast<std::uint32_t>(size);
    std::memcpy(kept.get(), &length, sizeof length);
    std::memcpy(kept.get() + sizeof length, data, size);
    m_Bytes = std::move(kept);
}

// The first call on a view of bytes reads them and caches the list in m_Read; later calls return
// that same list. An empty view returns null.
const CActionsItem* CActionsView::get() const
{
    if (m_List == nullptr && m_Bytes != nullptr) {
        m_Read = ReadList(m_Document, m_Bytes, m_Size);
        m_List = m_Read.get();
    }
    return m_List;
}

// Builds a fresh list on each call and discards it afterwards, so nothing is cached and the list
// is never held whole.
void CActionsView::ReadEach(const CActionsItem::RecordVisitor& visit) const
{
    CActionsItem list(m_Document, kAnyStyle);
    CSWFStream bytes;
    bytes.Assign(m_Bytes, static_cast<unsigned long>(m_Size));
    const CQuietDocument quiet(m_Document);
    list.ReadEach(&bytes, visit);
}

// Kept bytes are written verbatim, skipping their length prefix.
bool CDoActionTag::WriteSWF(CSWFStream* s)
{
    if (m_Bytes)
        return s->WriteBuf(m_Bytes.get() + sizeof(std::uint32_t), KeptSize(m_Bytes.get()));
    return m_Actions->WriteSWF(s);
}

CActionsView CDoActionTag::ViewActions() const
{
    // A view of kept bytes borrows m_Bytes, so EditActions or SetActions invalidates it.
    CActionsView view = m_Bytes ? CActionsView(m_Parent, m_Bytes.get() + sizeof(std::uint32_t), KeptSize(m_Bytes.get()))
                                : CActionsView(m_Actions.get());
    // A body kept as it came holds the list and whatever follows its End.
    if (const std::string* body = GetOriginalBody();
        body != nullptr && (!m_Bytes || body->size() > KeptSize(m_Bytes.get())))
        view.SetHeldBytes(reinterpret_cast<const std::uint8_t*>(body->data()), body->size());
    return view;
}

CActionsItem* CDoActionTag::EditActions()
{
    // After this the tag holds a list only, and KeepsBytes returns false from then on.
    if (m_Bytes) {
        m_Actions = ReadList(m_Parent, m_Bytes.get() + sizeof(std::uint32_t), KeptSize(m_Bytes.get()));
        m_Bytes.reset();
    }
    return m_Actions.get();
}

void CDoActionTag::SetActions(const CActionsItem* actions)
{
    // Passing the tag's own list returns at once rather than copying it onto itself.
    if (actions == nullptr || actions == m_Actions.get())
        return;
    // If the copy fails, the current list stays.
    if (std::unique_ptr<CActionsItem> copy = actions->Copy<CActionsItem>(m_Parent, m_ItemStyle))
        SetActions(std::move(copy));
}

void CDoActionTag::SetActions(std::unique_ptr<CActionsItem> actions)
{
    if (actions == nullptr)
        return;
    m_Actions = std::move(actions);
    // Dropping the bytes keeps exactly one of the two forms set.
    m_Bytes.reset();
}

void CDoActionTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    auto* c = CopyAs<CTag>(this, parent, style, out);
    if (c == nullptr)
        return;
    // Copies the prefix and body, then drops the list the copy's constructor made, so the copy
    // holds bytes only.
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
    // For kept bytes, the view reads them into a list that lasts only as long as this call.
    d.Child("actions", ViewActions().get());
}

CDoInitActionsTag::CDoInitActionsTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Actions(std::make_unique<CActionsItem>(parent, kAnyStyle))
{
}

bool CDoInitActionsTag::ReadSWF(CSWFStream* s)
{
    // The sprite id comes first; if it fails to read, the list is left unread.
    if (!s->ReadU16(&m_SpriteID))
        return false;
    const bool ok = m_Actions->ReadSWF(s);
    // This follows the same End rule as frame scripts, but the list is always held as objects.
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
        // The id is set before the list is copied in, mirroring the order in which the two are
        // read.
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
