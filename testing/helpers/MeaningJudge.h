#pragma once

#include "LowCore/actions/ActionTags.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class CSWF;

// Judging decompiled scripts by what they do: testing/as_meaning.js, a small
// ActionScript runtime run by node with Debian's acorn, runs the printed frame
// scripts of a movie's main timeline (read as ActionScript of the movie's version)
// and gives the lines they trace, to be compared with what the player traced.
namespace testing_support {

// One script of the main timeline, or of the first frame of a sprite.
struct TimelineScript {
    int frame = 1;
    const CActionsItem* actions = nullptr;
    std::string text;  // the decompiled text, filled by the caller
    // Holds a list read afresh from the tag's kept bytes, which `actions` points into.
    CActionsView held{};
    // The sprite whose first frame it is; 0 for the main timeline.
    int character = 0;
};

// A sprite the main timeline exports by name, which scripts attach from the frame
// (counted from 1) of the ExportAssets tag on.
struct ExportedSymbol {
    std::string name;
    int frame = 1;
    int character = 0;
    // An init-clip script of the sprite runs: it may register a class for the symbol.
    bool initClip = false;
};

// A sprite placed on the main timeline.
struct PlacedClip {
    int frame = 1;
    int character = 0;
    std::string name;
};

// What the runtime is given of a movie.
struct MeaningMovie {
    std::string name;
    int version = 0;
    int frameCount = 1;
    std::map<std::string, int> labels;
    std::vector<TimelineScript> scripts;
    // Instance names and text-field variables of the main timeline: reading one is
    // outside the runtime's model.
    std::vector<std::string> names;
    // Empty clips placed on the main timeline by these names, which the runtime
    // models: their _name and _target, variables set in them, tellTarget into them.
    std::vector<std::string> clips;
    // The sprites scripts may attach, in the order the movie exports them.
    std::vector<ExportedSymbol> exports;
    // The sprites with scripts that the main timeline places: a clip of each is made
    // in its frame and runs its scripts.
    std::vector<PlacedClip> placed;
    // Why the movie cannot be run at all (scripts outside the main timeline), or "".
    std::string blocked;
    // What the player traced.
    std::vector<std::string> expected;
};

// The frames, labels, names, exported sprites and main-timeline scripts of a movie;
// `blocked` is set when scripts run elsewhere (sprites, buttons, clip events, init
// clips). With `initClips`, the init-clip scripts of the main timeline are scripts of
// their frames too, run before the frame's other scripts in the order of their tags,
// as players run them. With `clipScripts`, the scripts of sprites of one frame are
// scripts of those sprites, which run when the main timeline places a clip of one or a
// script attaches one; other scripts of sprites still block.
MeaningMovie DescribeTimeline(const CSWF& movie, bool initClips = false, bool clipScripts = false);

// The lines a player traced for the corpus movie at `path` (output.txt or main.log
// beside it), without the player's own warnings; false when there is no log.
bool ReadPlayerTrace(const std::filesystem::path& path, std::vector<std::string>& lines);

struct MeaningResult {
    bool modelled = false;    // false: the runtime cannot model the movie (see reason)
    std::string reason;       // why it is not modelled, or why the run failed
    std::vector<std::string> trace;
    // The clips the scripts attached, as the run left them: "PATH at depth D:
    // character C (NAME)", by depth, each followed by the clips attached to it.
    std::vector<std::string> shown;
    // For a modelled movie: the trace equals the expected lines.
    bool matches = false;
    std::size_t firstDifference = 0;  // 0-based line of the first difference
};

// Runs every movie in one node process. Throws std::runtime_error when node cannot run.
std::vector<MeaningResult> JudgeMeaning(const std::vector<MeaningMovie>& movies);

// "line N: got X, want Y" for a result that does not match.
std::string DescribeDifference(const MeaningMovie& movie, const MeaningResult& result);

} // namespace testing_support
