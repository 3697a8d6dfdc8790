#include "flaer/repair/Librarizer.h"

#include "LowCore/core/TagTable.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/movie/DumpItems.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/shapes/FillStyles.h"
#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/shapes/MorphStyles.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCore/text/EditText.h"
#include "LowCore/text/Texts.h"

#include <algorithm>
#include <bitset>
#include <map>
#include <cstdint>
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
    if (auto* raw = dynamic_cast<CUnKnownTag*>(&tag); raw && raw->m_Data && raw->m_Data->GetData()) {
        const CSWFStream& data = *raw->m_Data->GetData();
        if (data.GetSize() >= 2)
            return static_cast<std::uint16_t>(data.GetData()[0] | (data.GetData()[1] << 8));
    }
    return std::nullopt;
}

void AddFillReferences(CFillStyleArrayItem* fills, std::vector<std::uint16_t*>& out)
{
    if (!fills)
        return;
    for (int i = 0; i < fills->GetSize(); ++i)
        if (auto* fill = dynamic_cast<CFillStyleItem*>(fills->GetItem(i)))
            if (auto* bitmap = dynamic_cast<CFillBitMapItem*>(fill->m_FillStyleObject.get()))
                out.push_back(&bitmap->m_BitmapId);
}

void AddRecordFillReferences(CShapeItem* records, std::vector<std::uint16_t*>& out)
{
    if (!records)
        return;
    for (int i = 0; i < records->GetSize(); ++i)
        if (auto* change = dynamic_cast<CStyleChangeRecordItem*>(records->GetItem(i)))
            AddFillReferences(change->m_FillStyles.get(), out);
}

// The ids that a definition names of other characters.
std::vector<std::uint16_t*> References(CTag& tag)
{
    std::vector<std::uint16_t*> out;
    if (auto* shape = dynamic_cast<CShapeTag*>(&tag)) {
        if (CShapeWithStyleItem* body = shape->m_ShapeWithStyle.get()) {
            AddFillReferences(body->m_FillStyles.get(), out);
            AddRecordFillReferences(body->m_ShapeRecords.get(), out);
        }
    } else if (auto* morph = dynamic_cast<CDefineMorphShapeTag*>(&tag)) {
        if (CMorphFillStylesItem* fills = morph->m_MorphFillStyles.get())
            for (int i = 0; i < fills->GetSize(); ++i)
                if (auto* fill = dynamic_cast<CMorphFillStyleItem*>(fills->GetItem(i)))
                    if (auto* bitmap = dynamic_cast<CMorphFillBitMapItem*>(fill->m_FillStyleObject.get()))
                        out.push_back(&bitmap->m_BitmapId);
        AddRecordFillReferences(morph->m_StartEdges.get(), out);
    } else if (auto* text = dynamic_cast<CTextTag*>(&tag)) {
        if (CTextRecordsItem* records = text->m_TextRecords.get())
            for (int i = 0; i < records->GetSize(); ++i)
                if (auto* style = dynamic_cast<CTextRecordType1Item*>(records->GetItem(i)); style && style->m_StyleFlagsHasFont)
                    out.push_back(&style->m_FontId);
    } else if (auto* edit = dynamic_cast<CDefineEditTextTag*>(&tag)) {
        if (edit->m_HasFont == 1 || edit->m_FontId != 0)
            out.push_back(&edit->m_FontId);
    } else {
        CButtonRecordsItem* records = nullptr;
        if (auto* button = dynamic_cast<CDefineButtonTag*>(&tag))
            records = button->m_Characters.get();
        else if (auto* button2 = dynamic_cast<CDefineButton2Tag*>(&tag))
            records = button2->m_Characters.get();
        if (records)
            for (int i = 0; i < records->GetSize(); ++i)
                if (auto* record = dynamic_cast<CButtonRecord*>(records->GetItem(i)))
                    out.push_back(&record->m_CharacterID);
    }
    return out;
}

// The ids that an export or import names.
std::vector<std::uint16_t*> AssetIds(CAssetTag& tag)
{
    std::vector<std::uint16_t*> out;
    if (tag.m_Assets)
        for (int i = 0; i < tag.m_Assets->GetSize(); ++i)
            if (auto* asset = dynamic_cast<CAssetItem*>(tag.m_Assets->GetItem(i)))
                out.push_back(&asset->m_CharacterID);
    return out;
}

std::optional<std::uint16_t> PlacedDepth(CTag& tag)
{
    if (auto* place2 = dynamic_cast<CPlaceObject2Tag*>(&tag))
        return place2->m_Depth;
    if (auto* place = dynamic_cast<CPlaceObjectTag*>(&tag))
        return place->m_Depth;
    return std::nullopt;
}

// The character field of a placement that names one, else null.
std::uint16_t* PlacedIdField(CTag& tag)
{
    return PlacedDepth(tag) ? tag.CharacterIdField() : nullptr;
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
    } else if (auto* raw = dynamic_cast<CUnKnownTag*>(&tag); raw && raw->m_Data && raw->m_Data->GetData()) {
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
class Planner {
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
            }
            // Imported characters take their ids too; a fresh id must not be one of them.
            if (auto* import = dynamic_cast<CImportAssetsTag*>(tag))
                for (std::uint16_t* field : AssetIds(*import))
                    m_Defined.set(*field);
        }
        return needed;
    }

    bool Plan()
    {
        for (int i = 0; i < m_Tags.GetSize(); ++i) {
            CTag* tag = m_Tags.GetTag(i);
            if (tag && !Visit(*tag, i))
                return false;
        }
        return true;
    }

    void Apply()
    {
        for (const Edit& edit : m_Edits) {
            if (edit.definition)
                Renumber(*edit.definition, edit.value);
            else
                *edit.field = edit.value;
        }
        int inserted = 0;
        for (const Copy& copy : m_Copies) {
            SWFObjectPtr made;
            copy.source->MakeCopy(copy.source->GetParent(), copy.source->GetItemStyle(), made);
            auto* tag = dynamic_cast<CTag*>(made.get());
            if (!tag)
                continue;
            Renumber(*tag, copy.id);
            m_Tags.m_Items->InsertObject(copy.index + inserted, made.release());
            ++inserted;
        }
        for (int i = m_Tags.GetSize() - 1; i >= 0; --i)
            if (CTag* tag = m_Tags.GetTag(i); tag && tag->m_TagCode == SwfTag::FreeCharacter)
                m_Tags.m_Items->DeleteObject(i);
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
        int index;                    // the tag it goes before, in the list as read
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

    // The id that a use of `id` at tag `index` names in the repaired movie; a freed
    // character is brought back as a copy of its last definition. `copyFreed` is off
    // for the tags that only add to a character, which bring nothing back.
    std::optional<std::uint16_t> Resolve(std::uint16_t id, int index, bool copyFreed = true)
    {
        Character& c = m_Characters[id];
        if (!c.definition)
            return id;
        if (c.freed && copyFreed) {
            const auto fresh = NewId();
            if (!fresh)
                return std::nullopt;
            m_Copies.push_back({index, c.definition, *fresh});
            c.id = *fresh;
            c.freed = false;
        }
        return c.id;
    }

    // Plans the change of a reference; the id it will name, or nothing when the ids ran out.
    std::optional<std::uint16_t> Follow(std::uint16_t* field, int index, bool copyFreed = true)
    {
        if (!field)
            return std::uint16_t{0};
        const auto id = Resolve(*field, index, copyFreed);
        if (id && *id != *field)
            m_Edits.push_back({field, nullptr, *id});
        return id;
    }

    bool VisitPlacement(CTag& tag, int index)
    {
        std::uint16_t* field = PlacedIdField(tag);
        const auto id = Follow(field, index);
        if (!id)
            return false;
        if (const auto depth = PlacedDepth(tag); depth && field)
            m_Depths[*depth] = *id;
        return true;
    }

    bool Visit(CTag& tag, int index)
    {
        if (auto* freeing = dynamic_cast<CFreeCharacterTag*>(&tag)) {
            for (std::uint16_t id : freeing->m_CharacterIDs)
                m_Characters[id].freed = true;
            return true;
        }
        if (const auto id = DefinedId(tag)) {
            // References first: they name what was in force before this definition.
            for (std::uint16_t* field : References(tag))
                if (!Follow(field, index))
                    return false;
            if (auto* sprite = dynamic_cast<CDefineSpriteTag*>(&tag); sprite && sprite->m_Tags)
                for (int i = 0; i < sprite->m_Tags->GetSize(); ++i)
                    if (CTag* inner = sprite->m_Tags->GetTag(i); inner && !Follow(PlacedIdField(*inner), index))
                        return false;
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
        if (PlacedDepth(tag))
            return VisitPlacement(tag, index);
        if (auto* removal = dynamic_cast<CReMoveObjectTag*>(&tag)) {
            // A removal names what its depth shows.
            if (const auto it = m_Depths.find(removal->m_Depth); it != m_Depths.end() && it->second != removal->m_CharacterID)
                m_Edits.push_back({&removal->m_CharacterID, nullptr, it->second});
            return true;
        }
        // A button's sounds are uses of the sounds, like placements.
        if (auto* sounds = dynamic_cast<CDefineButtonSoundTag*>(&tag)) {
            for (std::uint16_t* field : {&sounds->m_ButtonSoundChar0, &sounds->m_ButtonSoundChar1,
                                         &sounds->m_ButtonSoundChar2, &sounds->m_ButtonSoundChar3})
                if (*field != 0 && !Follow(field, index))
                    return false;
        }
        // An export names the definition in force; it brings nothing back.
        if (auto* assets = dynamic_cast<CAssetTag*>(&tag); assets && !dynamic_cast<CImportAssetsTag*>(&tag)) {
            for (std::uint16_t* field : AssetIds(*assets))
                if (!Follow(field, index, false))
                    return false;
            return true;
        }
        // What is left names, at most, the character it adds to or starts.
        return Follow(tag.CharacterIdField(), index, false).has_value();
    }

    CTagsItem& m_Tags;
    std::bitset<kIdCount> m_Defined;
    std::uint32_t m_Next = 1;
    std::vector<Character> m_Characters = std::vector<Character>(kIdCount);
    std::map<std::uint16_t, std::uint16_t> m_Depths;
    std::vector<Edit> m_Edits;
    std::vector<Copy> m_Copies;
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
