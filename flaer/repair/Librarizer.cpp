#include "flaer/repair/Librarizer.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/TimelineWalk.h"
#include "LowCore/movie/DumpItems.h"
#include "LowCore/movie/SWF.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Librarizer {

namespace {

constexpr std::uint32_t kIdCount = 0x10000;

CharacterRole RoleOf(const CTag& tag)
{
    const TagInfo* info = FindTagInfo(tag.m_TagCode);
    return info ? info->character : CharacterRole::None;
}

// The id a definition tag defines, also for a definition kept as raw bytes (every
// definition body starts with its id).
std::optional<std::uint16_t> DefinedId(CTag& tag)
{
    if (RoleOf(tag) != CharacterRole::Defines)
        return std::nullopt;
    if (tag.GetCharacterId() != CTag::kNoCharacter)
        return static_cast<std::uint16_t>(tag.GetCharacterId());
    if (auto* raw = dyn_cast<CUnKnownTag>(&tag); raw && raw->m_Data && raw->m_Data->GetData()) {
        const CSWFStream& data = *raw->m_Data->GetData();
        if (data.GetSize() >= 2)
            return static_cast<std::uint16_t>(data.GetData()[0] | (data.GetData()[1] << 8));
    }
    return std::nullopt;
}

// Gives a definition tag a new id, in its fields and, for a body kept as it came
// (written back instead of the fields), in the first two bytes of that body.
void Renumber(CTag& tag, std::uint16_t id)
{
    if (std::uint16_t* field = tag.CharacterIdField())
        *field = id;
    if (const std::string* kept = tag.GetOriginalBody(); kept && kept->size() >= 2) {
        std::string body = *kept;
        body[0] = static_cast<char>(id & 0xFF);
        body[1] = static_cast<char>(id >> 8);
        tag.KeepOriginalBody(body.data(), body.size());
    } else if (auto* raw = dyn_cast<CUnKnownTag>(&tag); raw && raw->m_Data && raw->m_Data->GetData()) {
        CSWFStream& data = *raw->m_Data->GetData();
        if (data.GetSize() >= 2 && data.GetData()) {
            data.GetData()[0] = static_cast<std::uint8_t>(id & 0xFF);
            data.GetData()[1] = static_cast<std::uint8_t>(id >> 8);
        }
    }
}

// The walk over the top-level tags. It plans every change first and touches the
// movie only once the plan is whole, so that a movie whose fresh ids run out stays
// as it was read.
class Planner : public CTimelineVisitor {
public:
    explicit Planner(CTagsItem& tags) : m_Tags(tags) {}

    // Marks every id the movie defines; answers whether the movie frees an id or
    // defines one twice, the two things the repair is for.
    bool Count()
    {
        bool needed = false;
        for (int i = 0; i < m_Tags.GetSize(); ++i) {
            CTag* tag = m_Tags.GetTag(i);
            if (!tag)
                continue;
            if (tag->m_TagCode == SwfTag::FreeCharacter)
                needed = true;
            if (const auto id = DefinedId(*tag)) {
                needed = needed || m_Defined.test(*id);
                m_Defined.set(*id);
                continue;
            }
            // Imported characters take their ids too; a fresh id must not be one of them.
            // Definitions import nothing: asking them would read the bodies kept for later.
            tag->ForEachUsedCharacterId([this](std::uint16_t& id, CharacterUse use) {
                if (use == CharacterUse::Imports)
                    m_Defined.set(id);
            });
        }
        return needed;
    }

    bool Plan()
    {
        CTimelineWalk().Walk(m_Tags, *this);
        return !m_OutOfIds;
    }

    void Apply()
    {
        for (const Edit& edit : m_Edits) {
            if (edit.definition)
                Renumber(*edit.definition, edit.value);
            else
                *edit.field = edit.value;
        }
        // The copies were planned in the order of the tags they go before.
        int at = 0;
        for (const Copy& copy : m_Copies) {
            while (at < m_Tags.GetSize() && m_Tags.GetTag(at) != copy.before)
                ++at;
            SWFObjectPtr made;
            copy.source->MakeCopy(copy.source->GetParent(), copy.source->GetItemStyle(), made);
            auto* tag = dyn_cast<CTag>(made.get());
            if (!tag)
                continue;
            Renumber(*tag, copy.id);
            m_Tags.m_Items->InsertObject(at, made.release());
            ++at;
        }
        for (int i = m_Tags.GetSize() - 1; i >= 0; --i)
            if (CTag* tag = m_Tags.GetTag(i); tag && tag->m_TagCode == SwfTag::FreeCharacter)
                m_Tags.m_Items->DeleteObject(i);
    }

    void OnTag(CTag& tag) override
    {
        if (!m_OutOfIds && !Visit(tag))
            m_OutOfIds = true;
    }
    void OnPlace(CPlaceObjectTag& tag) override { Place(tag, tag.m_Depth); }
    void OnPlace(CPlaceObject2Tag& tag) override { Place(tag, tag.m_Depth); }
    void OnRemove(CTag& tag, std::uint16_t depth) override
    {
        // A removal names what its depth shows.
        std::uint16_t* field = tag.CharacterIdField();
        if (!field || m_OutOfIds)
            return;
        if (const auto it = m_Depths.find(depth); it != m_Depths.end() && it->second != *field)
            m_Edits.push_back({field, nullptr, it->second});
    }

private:
    struct Character {
        CTag* definition = nullptr;   // the last definition met, null before any
        std::uint16_t id = 0;         // the id it has in the repaired movie
        bool freed = false;
    };
    struct Edit {
        std::uint16_t* field;         // a reference to change, or null for a definition
        CTag* definition;
        std::uint16_t value;
    };
    struct Copy {
        const CTag* before; // the tag of the list as read it goes before
        CTag* source;
        std::uint16_t id;
    };

    std::optional<std::uint16_t> NewId()
    {
        while (m_Next < kIdCount && m_Defined.test(m_Next))
            ++m_Next;
        if (m_Next >= kIdCount)
            return std::nullopt;
        m_Defined.set(m_Next);
        return static_cast<std::uint16_t>(m_Next);
    }

    // The id that a use of `id` at tag `at` names in the repaired movie; a freed
    // character is brought back as a copy of its last definition. `copyFreed` is off
    // for the tags that only add to or name a character, which bring nothing back.
    std::optional<std::uint16_t> Resolve(std::uint16_t id, const CTag& at, bool copyFreed)
    {
        Character& c = m_Characters[id];
        if (!c.definition)
            return id;
        if (c.freed && copyFreed) {
            const auto fresh = NewId();
            if (!fresh)
                return std::nullopt;
            m_Copies.push_back({&at, c.definition, *fresh});
            c.id = *fresh;
            c.freed = false;
        }
        return c.id;
    }

    // Plans the change of a reference; the id it will name, or nothing when the ids ran out.
    std::optional<std::uint16_t> Follow(std::uint16_t* field, const CTag& at, bool copyFreed)
    {
        if (!field)
            return std::uint16_t{0};
        const auto id = Resolve(*field, at, copyFreed);
        if (id && *id != *field)
            m_Edits.push_back({field, nullptr, *id});
        return id;
    }

    // Follows the ids the tag's body names; false when the ids ran out.
    bool FollowUses(CTag& tag)
    {
        bool ok = true;
        tag.ForEachUsedCharacterId([&](std::uint16_t& id, CharacterUse use) {
            if (!ok)
                return;
            switch (use) {
            case CharacterUse::Shows:
                ok = Follow(&id, tag, true).has_value();
                break;
            case CharacterUse::Names:
                ok = Follow(&id, tag, false).has_value();
                break;
            case CharacterUse::Frees:
                m_Characters[id].freed = true;
                break;
            case CharacterUse::Imports:
                break;
            }
        });
        return ok;
    }

    void Place(CTag& tag, std::uint16_t depth)
    {
        if (m_OutOfIds)
            return;
        std::uint16_t* field = tag.CharacterIdField();
        const auto id = Follow(field, tag, true);
        if (!id)
            m_OutOfIds = true;
        else if (field)
            m_Depths[depth] = *id;
    }

    bool Visit(CTag& tag)
    {
        // The uses first: what a definition's body names was in force before it.
        if (!FollowUses(tag))
            return false;
        const auto id = DefinedId(tag);
        if (!id)
            // What is left names, at most, the character it adds to or starts.
            return Follow(tag.CharacterIdField(), tag, false).has_value();
        Character& c = m_Characters[*id];
        if (!c.definition) {
            c = {&tag, *id, false};
            return true;
        }
        const auto fresh = NewId();
        if (!fresh)
            return false;
        m_Edits.push_back({nullptr, &tag, *fresh});
        // A second definition of an id still in force does not replace it, as the
        // movie model reads it too: the uses that follow keep naming the first.
        if (c.freed)
            c = {&tag, *fresh, false};
        return true;
    }

    CTagsItem& m_Tags;
    std::bitset<kIdCount> m_Defined;
    std::uint32_t m_Next = 1;
    std::vector<Character> m_Characters = std::vector<Character>(kIdCount);
    std::map<std::uint16_t, std::uint16_t> m_Depths;
    std::vector<Edit> m_Edits;
    std::vector<Copy> m_Copies;
    bool m_OutOfIds = false;
};

} // namespace

bool Librarizer::CorrectSwf(CSWF* swf)
{
    if (!swf || !swf->m_Tags)
        return true;
    Planner planner(*swf->m_Tags);
    if (!planner.Count())
        return true;
    if (!planner.Plan())
        return false;
    planner.Apply();
    return true;
}

} // namespace Librarizer
