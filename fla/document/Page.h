#pragma once

#include "fla/common/Resource.h"
#include "fla/timeline/DocumentPage.h"
#include "fla/timeline/PicPage.h"

namespace Fla {

// A page's or symbol's stream: its timeline, tagged.
class CPageResource : public CResource<CPicPage> {
public:
    explicit CPageResource(CPicPage* timeline, const wchar_t* prefix = L"Page") : CResource(prefix, timeline) {}

    void Write(CStream& out) const override;
};

class CSymbolResource : public CPageResource {
public:
    explicit CSymbolResource(CPicPage* timeline) : CPageResource(timeline, L"Symbol") {}
};

// A timeline with the stream that holds it and its entry in "Contents". A copy holds a
// copy of the timeline, kept in a stream of its own.
template <class Resource>
class CTimelineOwner : public CObject {
public:
    CTimelineOwner() = default;
    CTimelineOwner(const CTimelineOwner& other)
        : CObject(), m_Timeline(other.m_Timeline), m_Entry(other.m_Entry)
    {
        m_Entry.m_Resource = &m_Resource;
    }
    CTimelineOwner& operator=(const CTimelineOwner&) = delete;

    // The records are written through the resource and the entry.
    void Write(CStream&) const override {}

    CPicPage m_Timeline;
    Resource m_Resource{&m_Timeline};
    CDocumentPage m_Entry{&m_Resource};
};

// A scene.
class CPage : public CTimelineOwner<CPageResource> {
};

// A library symbol.
class CSymbol : public CTimelineOwner<CSymbolResource> {
};

} // namespace Fla
