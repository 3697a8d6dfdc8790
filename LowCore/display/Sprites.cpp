#include "LowCore/display/Sprites.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/Limits.h"
#include "LowCore/core/ModelSupport.h"
#include "LowCore/core/TagTable.h"

#include <utility>
#include <vector>


int SpriteNestingDepth(const CTagsItem* tags, int limit)
{
    int deepest = 0;
    std::vector<std::pair<const CTagsItem*, int>> pending{{tags, 0}};
    while (!pending.empty()) {
        auto [list, depth] = pending.back();
        pending.pop_back();
        if (list == nullptr)
            continue;
        for (int i = 0; i < list->GetSize(); ++i) {
            const CSWFItem* tag = list->GetItem(i);
            if (tag == nullptr || tag->GetClassID() != ID_CDefineSpriteTag)
                continue;
            const int inner = depth + 1;
            if (inner > deepest)
                deepest = inner;
            if (deepest > limit)
                return deepest;
            pending.emplace_back(static_cast<const CDefineSpriteTag*>(tag)->m_Tags.get(), inner);
        }
    }
    return deepest;
}

CDefineSpriteTag::CDefineSpriteTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Tags(std::make_unique<CTagsItem>(parent, style))
{
    m_Tags->m_ControlTags = true;
}

bool CDefineSpriteTag::ReadSWF(CSWFStream* s)
{
    if (!s->ReadU16(&m_CharacterID))
        return false;
    std::uint16_t declared = 0;
    const unsigned long listStart = s->GetPosition();
    if (!s->ReadU16(&declared))
        return false;
    s->SetPosition(listStart);
    m_Tags->m_ControlTags = true;
    const bool ok = m_Tags->ReadSWF(s) && Model::Clean(s);
    // The list holds the number of its ShowFrame tags. A sprite that declares another
    // count (an empty exported sprite of one frame, say) keeps its body as it came,
    // since the count it plays with is the declared one.
    if (m_Tags->m_FrameCount != declared)
        MarkUnclean();
    // Written back, the list would gain the End tag it lacks; the sprite plays as it
    // is, so its bytes are kept as they came.
    if (m_Tags->m_EndMissing) {
        MarkUnclean();
        Report(kListStopped, 0, 1, "sprite %d ends without an End tag; its bytes are kept as they came",
               static_cast<int>(m_CharacterID));
    }
    return ok;
}

bool CDefineSpriteTag::WriteSWF(CSWFStream* s)
{
    // Sprite mode keeps nested sprites out of anything read from a file; a tree built
    // in memory could still nest them without bound.
    if (SpriteNestingDepth(m_Tags.get(), Limits::kMaxNesting) >= Limits::kMaxNesting) {
        Report(kItemWriteFailed, Limits::kMaxNesting, 4, "%s", "sprites nested too deeply");
        return false;
    }
    m_Tags->m_ControlTags = true;
    return s->WriteU16(m_CharacterID) && m_Tags->WriteSWF(s);
}

void CDefineSpriteTag::SetControlTags(const CTagsItem* tags)
{
    Model::InstallCopy(m_Tags, tags, m_Parent, m_ItemStyle);
    m_Tags->m_ControlTags = true;
}

void CDefineSpriteTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (out.get() == this)
        return;
    if (SpriteNestingDepth(m_Tags.get(), Limits::kMaxNesting) >= Limits::kMaxNesting) {
        Report(kBadValue, Limits::kMaxNesting, 4, "%s", "sprites nested too deeply to copy");
        out.reset();
        return;
    }
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_CharacterID = m_CharacterID;
        c->SetControlTags(m_Tags.get());
    }
}

void CDefineSpriteTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("character id", static_cast<std::int64_t>(m_CharacterID));
    d.Child("tags", m_Tags.get());
}

void CDefineSpriteTag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    if (!m_Tags)
        return;
    for (int i = 0; i < m_Tags->GetSize(); ++i) {
        CTag* tag = m_Tags->GetTag(i);
        if (!tag)
            continue;
        std::uint16_t* id = tag->CharacterIdField();
        if (!id)
            continue;
        switch (tag->m_TagCode) {
        case SwfTag::PlaceObject:
        case SwfTag::PlaceObject2:
        case SwfTag::PlaceObject3:
            visit(*id, CharacterUse::Shows);
            break;
        default:
            visit(*id, CharacterUse::Names);
            break;
        }
    }
}
