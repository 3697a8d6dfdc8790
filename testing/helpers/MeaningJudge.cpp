/*
 * Turns a parsed movie into the plain description that the ActionScript runtime takes, gathers
 * what the player traced, and compares the two. DescribeTimeline walks the top-level tags once,
 * keeping a frame counter and a list of scripts in the order they run. The caller fills each
 * script's text before JudgeMeaning puts every movie into one JSON array, feeds it to node and
 * reads back a line-based answer. JudgeMeaning then compares each trace with the movie's expected
 * lines, and DescribeDifference words the first mismatch it found.
 */
#include "testing/helpers/MeaningJudge.h"

#include "testing/helpers/ScriptSyntax.h"
#include "testing/helpers/TestSupport.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/movie/StringItems.h"
#include "LowCore/text/EditText.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace {

// A missing string item reads as empty text.
std::string Text(const C0TrmStringItem* item)
{
    return item ? item->GetStr() : std::string();
}

// The player's own lines in its log: warnings, and the line its case warning adds.
bool IsPlayerWarning(const std::string& line)
{
    // rfind from position 0 is a prefix test: it only looks for the text at the start of the line.
    return line.rfind("Warning: ", 0) == 0 || line == "-- Probably a case mismatch.";
}

} // namespace

// Walks the top-level tags in order. The sets it builds know only the tags already passed, so an
// export or placement that comes before its DefineSprite is not recognised.
MeaningMovie DescribeTimeline(const CSWF& movie, bool initClips, bool clipScripts)
{
    MeaningMovie described;
    described.version = movie.m_Header ? movie.m_Header->m_Version : 0;
    int frame = 1;
    const CTagsItem* tags = movie.m_Tags.get();
    const int count = tags != nullptr ? tags->GetSize() : 0;
    // Keeps only the first reason found, so later obstacles do not overwrite it.
    const auto block = [&](const std::string& why) {
        if (described.blocked.empty())
            described.blocked = why;
    };
    // Every tag but ShowFrame sets this. Tags [DoAction, ShowFrame, DoAction] end with frame 2 and
    // this true, giving two frames; [DoAction, ShowFrame] gives one frame; no tags at all still
    // give one.
    bool frameHasContent = false;
    std::set<int> sprites;
    // Filled whether or not init clips are run, because the exports are marked from it after the
    // walk.
    std::set<int> initialised;
    // The sprites whose scripts are the runtime's to run.
    std::set<int> scripted;
    // Where the current frame's scripts start, and how many of them are init clips:
    // those run first.
    std::size_t frameStart = 0, initsInFrame = 0;
    for (int i = 0; i < count; ++i) {
        const CTag* tag = tags->GetTag(i);
        switch (tag->GetClassID()) {
        case ID_CShowFrameTag:
            ++frame;
            frameHasContent = false;
            frameStart = described.scripts.size();
            initsInFrame = 0;
            // continue skips the frameHasContent assignment at the end of the loop, so a new frame
            // counts as empty until a later tag arrives.
            continue;
        case ID_CDoActionTag:
        {
            // The pointer is taken before the view is moved into the entry, whose held member then
            // keeps that list alive.
            CActionsView view = static_cast<const CDoActionTag*>(tag)->ViewActions();
            const CActionsItem* actions = view.get();
            described.scripts.push_back({frame, actions, {}, std::move(view)});
        }
            break;
        case ID_CFrameLabelTag:
            described.labels.emplace(Text(static_cast<const CFrameLabelTag*>(tag)->m_Name.get()), frame);
            break;
        case ID_CDoInitActionsTag:
            initialised.insert(static_cast<const CDoInitActionsTag*>(tag)->m_SpriteID);
            if (initClips) {
                // Inserting at frameStart plus the init scripts already placed keeps this frame's
                // init clips ahead of its other scripts and in tag order: DoAction A, then init I1
                // and I2, become I1, I2, A.
                const auto at = described.scripts.begin() + static_cast<std::ptrdiff_t>(frameStart + initsInFrame++);
                described.scripts.insert(at, {frame, static_cast<const CDoInitActionsTag*>(tag)->m_Actions.get(), {}, {}});
            } else {
                block("init-clip scripts");
            }
            break;
        case ID_CDefineButtonTag:
        case ID_CDefineButton2Tag:
            block("buttons");
            break;
        // Every sprite is remembered, scripted or not, so that exports can name it; only sprites
        // holding a DoAction join scripted.
        case ID_CDefineSpriteTag: {
            const auto* sprite = static_cast<const CDefineSpriteTag*>(tag);
            sprites.insert(sprite->m_CharacterID);
            const CTagsItem* inner = sprite->m_Tags.get();
            int innerFrames = 0;
            bool scripts = false;
            // innerFrames counts the ShowFrames seen so far, so a script's frame is innerFrames +
            // 1: a DoAction before the first ShowFrame belongs to frame 1.
            for (int k = 0; inner != nullptr && k < inner->GetSize(); ++k) {
                const CTag* part = inner->GetTag(k);
                if (part->GetClassID() == ID_CShowFrameTag)
                    ++innerFrames;
                if (part->GetClassID() == ID_CDoActionTag) {
                    scripts = true;
                    if (!clipScripts) {
                        block("scripts of sprites");
                    } else {
                        CActionsView view = static_cast<const CDoActionTag*>(part)->ViewActions();
                        const CActionsItem* actions = view.get();
                        described.scripts.push_back(
                            {innerFrames + 1, actions, {}, std::move(view), sprite->m_CharacterID});
                    }
                }
                // A placement inside a sprite blocks when it carries clip events or places a
                // scripted sprite defined earlier.
                if (const auto* place = dyn_cast<CPlaceObject2Tag>(part)) {
                    if (place->GetClipActions() != nullptr)
                        block("clip events");
                    if (scripted.count(place->GetID()))
                        block("a sprite with scripts inside a sprite");
                }
            }
            // A clip runs its first frame once; one that goes on to others is not modelled.
            if (scripts && innerFrames > 1)
                block("scripts of a sprite of more than one frame");
            // Recorded even when the movie is blocked; the set decides which later placements are
            // listed or nest scripts.
            if (scripts)
                scripted.insert(sprite->m_CharacterID);
            break;
        }
        case ID_CExportAssetsTag: {
            const CAssetsItem* assets = static_cast<const CExportAssetsTag*>(tag)->m_Assets.get();
            // Only assets that name a sprite already defined are kept, each with the frame that
            // the ExportAssets tag stands in.
            for (int k = 0; assets != nullptr && k < assets->GetSize(); ++k)
                if (const auto* asset = dyn_cast<const CAssetItem>(assets->GetItem(k));
                    asset && sprites.count(asset->m_CharacterID))
                    described.exports.push_back({asset->GetStr(), frame, asset->m_CharacterID});
            break;
        }
        case ID_CDefineEditTextTag: {
            // A text field's variable is a name the runtime cannot read; fields without a variable
            // add nothing.
            const std::string variable = Text(static_cast<const CDefineEditTextTag*>(tag)->m_VariableName.get());
            if (!variable.empty())
                described.names.push_back(variable);
            break;
        }
        case ID_CPlaceObjectTag:
            // A plain PlaceObject has no instance name, so the entry's name stays empty; only
            // scripted sprites are listed.
            if (const auto* place = static_cast<const CPlaceObjectTag*>(tag); scripted.count(place->m_CharacterID))
                described.placed.push_back({frame, place->m_CharacterID, {}});
            break;
        case ID_CPlaceObject2Tag:
        case ID_CPlaceObject3Tag: {
            // PlaceObject3 is read through the PlaceObject2 type here as well.
            const auto* place = static_cast<const CPlaceObject2Tag*>(tag);
            if (place->GetClipActions() != nullptr)
                block("clip events");
            const std::string name = Text(place->GetName());
            if (!name.empty())
                described.names.push_back(name);
            if (scripted.count(place->GetID()))
                described.placed.push_back({frame, place->GetID(), name});
            break;
        }
        default:
            break;
        }
        frameHasContent = true;
    }
    // Done after the walk because an init-clip tag may follow the export it belongs to.
    for (ExportedSymbol& symbol : described.exports)
        symbol.initClip = initialised.count(symbol.character) > 0;
    // With clipScripts, sprite scripts count too, so this blocks only when no script was gathered
    // at all.
    if (described.scripts.empty())
        block("no script on the main timeline");
    // A last frame without its ShowFrame still counts when something stands in it.
    described.frameCount = std::max(1, frame - 1 + (frameHasContent ? 1 : 0));
    return described;
}

// Answers false, with lines empty, when neither log can be opened; a CRLF log reads the same as an
// LF one.
bool ReadPlayerTrace(const std::filesystem::path& path, std::vector<std::string>& lines)
{
    lines.clear();
    const auto folder = path.parent_path();
    // output.txt wins when both logs exist; main.log is tried only when output.txt is absent.
    std::filesystem::path log = folder / "output.txt";
    if (!std::filesystem::exists(log))
        log = folder / "main.log";
    std::ifstream in(log, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!IsPlayerWarning(line))
            lines.push_back(line);
    }
    return true;
}

std::vector<MeaningResult> JudgeMeaning(const std::vector<MeaningMovie>& movies)
{
    // Builds a JSON array with one object per movie. Only the count of the expected lines is sent,
    // because the comparison happens here after the run.
    std::string input = "[";
    for (std::size_t m = 0; m < movies.size(); ++m) {
        const MeaningMovie& movie = movies[m];
        input += m > 0 ? ",\n{" : "{";
        input += "\"version\":" + std::to_string(movie.version) + ",\"frameCount\":" +
                 std::to_string(movie.frameCount) + ",\"expected\":" + std::to_string(movie.expected.size()) +
                 ",\"blocked\":" + JsonString(movie.blocked) + ",\"labels\":{";
        bool first = true;
        for (const auto& [label, frame] : movie.labels) {
            input += (first ? "" : ",") + JsonString(label) + ":" + std::to_string(frame);
            first = false;
        }
        input += "},\"names\":[";
        for (std::size_t i = 0; i < movie.names.size(); ++i)
            input += (i > 0 ? "," : "") + JsonString(movie.names[i]);
        input += "],\"clips\":[";
        for (std::size_t i = 0; i < movie.clips.size(); ++i)
            input += (i > 0 ? "," : "") + JsonString(movie.clips[i]);
        input += "],\"exports\":[";
        for (std::size_t i = 0; i < movie.exports.size(); ++i) {
            const ExportedSymbol& symbol = movie.exports[i];
            input += (i > 0 ? ",{\"name\":" : "{\"name\":") + JsonString(symbol.name) +
                     ",\"frame\":" + std::to_string(symbol.frame) +
                     ",\"character\":" + std::to_string(symbol.character) +
                     ",\"initClip\":" + (symbol.initClip ? "true" : "false") + "}";
        }
        input += "],\"placed\":[";
        for (std::size_t i = 0; i < movie.placed.size(); ++i)
            input += (i > 0 ? ",{\"frame\":" : "{\"frame\":") + std::to_string(movie.placed[i].frame) +
                     ",\"character\":" + std::to_string(movie.placed[i].character) +
                     ",\"name\":" + JsonString(movie.placed[i].name) + "}";
        input += "],\"scripts\":[";
        for (std::size_t i = 0; i < movie.scripts.size(); ++i) {
            input += (i > 0 ? "," : "") + std::string("{\"frame\":") + std::to_string(movie.scripts[i].frame) +
                     ",\"character\":" + std::to_string(movie.scripts[i].character) +
                     ",\"text\":" + JsonString(movie.scripts[i].text) + "}";
        }
        input += "]}";
    }
    input += "]";
    // The runtime script is found under the source tree, and NODE_PATH points node at the system's
    // packaged modules.
    const std::string runtime = (SourceDir() / "testing" / "as_meaning.js").string();
    const CommandResult result =
        RunCommand({"env", "NODE_PATH=/usr/share/nodejs", "node", runtime, "--lines"}, input);
    if (result.status != 0)
        throw std::runtime_error("node did not run the ActionScript runtime: " + result.err);
    // Per movie: the status, the reason and the number of lines, then the lines; the
    // number of clips shown, then their lines.
    std::vector<MeaningResult> results;
    std::istringstream out(result.out);
    std::string line;
    // Each answer starts with a status line, and only the word ran counts as modelled; any other
    // status still yields a result that carries its reason.
    while (std::getline(out, line)) {
        MeaningResult r;
        r.modelled = line == "ran";
        std::string reason;
        std::string countLine;
        // A truncated answer stops the reading here, and the count check below then throws.
        if (!std::getline(out, reason) || !std::getline(out, countLine))
            break;
        r.reason = ParseJsonString(reason);
        // stoul throws std::invalid_argument on a count line that is not a number.
        const std::size_t n = std::stoul(countLine);
        for (std::size_t i = 0; i < n && std::getline(out, line); ++i)
            r.trace.push_back(ParseJsonString(line));
        if (!std::getline(out, countLine))
            break;
        const std::size_t shown = std::stoul(countLine);
        for (std::size_t i = 0; i < shown && std::getline(out, line); ++i)
            r.shown.push_back(ParseJsonString(line));
        results.push_back(std::move(r));
    }
    if (results.size() != movies.size())
        throw std::runtime_error("the ActionScript runtime answered " + std::to_string(results.size()) + " of " +
                                 std::to_string(movies.size()) + " movies: " + result.err);
    for (std::size_t m = 0; m < movies.size(); ++m) {
        MeaningResult& r = results[m];
        const std::vector<std::string>& want = movies[m].expected;
        std::size_t i = 0;
        // firstDifference is the length of the common prefix: trace [a, b, c] against want [a, x]
        // gives 1, and equal lists give their length.
        while (i < r.trace.size() && i < want.size() && r.trace[i] == want[i])
            ++i;
        r.firstDifference = i;
        // A movie matches only when it ran, reported no reason and traced exactly the expected
        // lines, none more and none fewer.
        r.matches = r.modelled && r.reason.empty() && r.trace == want;
    }
    return results;
}

std::string DescribeDifference(const MeaningMovie& movie, const MeaningResult& result)
{
    const std::size_t i = result.firstDifference;
    // A reason, when there is one, leads the text.
    std::string text = result.reason.empty() ? std::string() : result.reason + "; ";
    text += "line " + std::to_string(i + 1) + ": got " +
            (i < result.trace.size() ? JsonString(result.trace[i]) : std::string("the end")) + ", want " +
            (i < movie.expected.size() ? JsonString(movie.expected[i]) : std::string("the end"));
    return text;
}

} // namespace testing_support
