/*
 * Finds every action list in a movie by walking its tag lists in order, descending into sprite
 * definitions, and labels each with a text place. The Collector hands each MovieScript to a sink.
 * CollectMovieScripts stores them and reads frame scripts kept as bytes at once. VisitMovieScripts
 * passes each one to the caller and lets it go once the call returns.
 */
#include "LowCore/inspect/MovieScripts.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/core/Limits.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/movie/SWF.h"

namespace {

class Collector {
public:
    // With `readLists`, a frame script kept as bytes is read at once.
    Collector(const std::function<void(MovieScript&&)>& take, bool readLists) : m_Take(take), m_ReadLists(readLists) {}

    // `timeline` is empty for the main timeline, else " of sprite N".
    void Walk(const CTagsItem* tags, const std::string& timeline, int depth)
    {
        // The main timeline enters at depth 0 and each sprite one deeper, so sprites beyond the
        // nesting cap are skipped along with everything inside them.
        if (tags == nullptr || depth > ::Limits::kMaxNesting)
            return;
        // Frames count from 1 and grow at each ShowFrame, so a tag after the second ShowFrame is
        // in frame 3; a sprite's own walk restarts at 1.
        int frame = 1;
        for (int i = 0; i < tags->GetSize(); ++i) {
            const CTag* tag = tags->GetTag(i);
            const std::string where = "frame " + std::to_string(frame) + timeline;
            switch (tag->GetClassID()) {
            case ID_CShowFrameTag:
                ++frame;
                break;
            case ID_CDoActionTag:
                AddView(where, static_cast<const CDoActionTag*>(tag)->ViewActions(), tag);
                break;
            case ID_CDoInitActionsTag: {
                const auto* init = static_cast<const CDoInitActionsTag*>(tag);
                Add("init-clip of sprite " + std::to_string(init->m_SpriteID), init->m_Actions.get(), tag);
                break;
            }
            case ID_CDefineSpriteTag: {
                const auto* sprite = static_cast<const CDefineSpriteTag*>(tag);
                Walk(sprite->m_Tags.get(), " of sprite " + std::to_string(sprite->m_CharacterID), depth + 1);
                break;
            }
            case ID_CDefineButtonTag: {
                const auto* button = static_cast<const CDefineButtonTag*>(tag);
                Add("button " + std::to_string(button->m_CharacterID), button->m_Actions.get(), tag);
                break;
            }
            case ID_CDefineButton2Tag:
                AddConditions(static_cast<const CDefineButton2Tag*>(tag));
                break;
            case ID_CPlaceObject2Tag:
            case ID_CPlaceObject3Tag:
                AddClipEvents(static_cast<const CPlaceObject2Tag*>(tag), where);
                break;
            default:
                break;
            }
        }
    }

private:
    void Add(std::string place, const CActionsItem* actions, const CSWFObject* owner)
    {
        // Tags without an action list give no script.
        if (actions != nullptr)
            m_Take({std::move(place), actions, owner, {}});
    }

    void AddView(std::string place, CActionsView view, const CSWFObject* owner)
    {
        // With readLists, view.get() reads the list now and `actions` points into `held`;
        // otherwise `actions` stays null and MovieScript::List() reads from `held` later.
        if (view)
            m_Take({std::move(place), m_ReadLists ? view.get() : nullptr, owner, std::move(view)});
    }

    void AddConditions(const CDefineButton2Tag* button)
    {
        if (button->m_Actions == nullptr)
            return;
        for (int k = 0; k < button->m_Actions->GetSize(); ++k) {
            const auto* condition = static_cast<const CButtonCondActionItem*>(button->m_Actions->GetItem(k));
            // Conditions are numbered from 1 in record order, and each script's owner is its
            // condition record rather than the button tag.
            Add("button " + std::to_string(button->m_CharacterID) + ", condition " + std::to_string(k + 1),
                condition->m_Actions.get(), condition);
        }
    }

    void AddClipEvents(const CPlaceObject2Tag* place, const std::string& where)
    {
        if (place->GetClipActions() == nullptr || place->GetClipActions()->m_ClipActionsRecords == nullptr)
            return;
        const CClipActionsRecordsItem& records = *place->GetClipActions()->m_ClipActionsRecords;
        for (int k = 0; k < records.GetSize(); ++k) {
            const auto* record = static_cast<const CClipActionsRecordItem*>(records.GetItem(k));
            Add("clip event " + std::to_string(k + 1) + " of the object at depth " + std::to_string(place->m_Depth) +
                    " in " + where,
                record->m_Actions.get(), record);
        }
    }

    // Held by reference: the function must outlive the Collector, which both entry points meet by
    // using the Collector as a temporary within one statement.
    const std::function<void(MovieScript&&)>& m_Take;
    const bool m_ReadLists;
};

} // namespace

std::vector<MovieScript> CollectMovieScripts(const CSWF& movie)
{
    std::vector<MovieScript> scripts;
    const std::function<void(MovieScript&&)> keep = [&scripts](MovieScript&& script) {
        scripts.push_back(std::move(script));
    };
    Collector(keep, true).Walk(movie.m_Tags.get(), std::string(), 0);
    return scripts;
}

void VisitMovieScripts(const CSWF& movie, const std::function<void(const MovieScript&)>& visit)
{
    // The script is built as a temporary in Add and destroyed once this lambda returns, so the
    // visit sees it, and any list its view read, only during the call.
    const std::function<void(MovieScript&&)> pass = [&visit](MovieScript&& script) { visit(script); };
    Collector(pass, false).Walk(movie.m_Tags.get(), std::string(), 0);
}
