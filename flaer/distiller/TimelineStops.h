#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace RavuRiza {
class CRavuRizaSwf;
class CScene;
} // namespace RavuRiza

namespace Tavro {

// The frames on which the scripts of a movie may stop its timelines, read from every
// script the movie holds: frame scripts, clip events, buttons, initialisation scripts
// and the functions inside them. A stop that names its timeline and frame for sure
// holds that frame: stop(), this.stop() or the main timeline's _root.stop() in a frame
// script hold the frame it runs on, and gotoAndStop(5) on a timeline the code names
// (itself, _root, a clip event's _parent) frame 5 of it. One whose frame the code
// cannot tell (from a clip event, a button or another timeline, to a computed frame)
// may hold any frame of its timeline, and one whose timeline it cannot tell (inside a
// function, on a variable, through a computed name or target) any frame of any
// timeline.
class CTimelineStops {
public:
    explicit CTimelineStops(const RavuRiza::CRavuRizaSwf& model);

    // Whether a script may hold the timeline of `scene` on `frame`. The scene of a
    // button, whose frames are its states rather than a timeline that plays, never
    // stops.
    bool MayStopOn(const RavuRiza::CScene& scene, std::uint32_t frame) const;

private:
    class CReader;
    class CScriptReader;

    struct Timeline {
        std::vector<std::uint32_t> frames; // sorted
        bool anywhere = false;
    };

    // Every timeline the movie plays: the main timeline and each sprite's.
    std::map<const RavuRiza::CScene*, Timeline> m_Timelines;
    bool m_AnyTimeline = false;
};

} // namespace Tavro
