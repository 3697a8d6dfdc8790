#pragma once

#include "flaer/context/Detector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Tavro {

class CLayer;
class CTimeLine;

// Turns the frames of placed objects that show a morph shape into shape tweens: each
// such frame becomes a tweened keyframe and gets an end keyframe on the tween's last
// frame, so that the document is as long as the movie and shows in every frame the
// shape the movie shows. With morphAlgorithm 1 or 2 the frames after a morph first
// move to new layers below it, so that every layer holds at most one tween; algorithm
// 2 goes back to the first layer after an empty frame, 1 stays on the new layer, 0
// keeps the layers as they are.
// A morph whose ratios do not step evenly from its start to its end is shown as the
// movie shows it instead: a keyframe per ratio, with tweens where the steps are even.
// A morph that cannot be drawn into frames (moved, coloured, named) is a clip on each
// keyframe: a tween over the whole morph or a part of it, or one ratio held. A clip
// plays on where its timeline stops, and one placed on the timeline's first frame goes
// on through its loop: the frames a script may stop the timeline on hold their ratio
// in a clip of one frame, and a tween clip reaches its end where a loop goes on with it.
// With createFolderForMorph the layers that show morphs go into folder layers.
class CMorphLayerDetector : public CRegisteredDetector<CMorphLayerDetector, CTimeLine> {
public:
    void operator()(CTimeLine& timeline) override;

    // Marks the tweens of one normal layer and adds their end keyframes.
    class CMorphFrameDetector : public CDetector<CLayer> {
    public:
        void operator()(CLayer& layer) override;
    };

private:
    // The frames of a timeline on which a script may stop it. The movie's scripts are
    // read when first asked: only timelines with a morph shown by clips need them.
    class CStops {
    public:
        explicit CStops(const CTimeLine& timeline) : m_Timeline(timeline) {}
        bool At(std::uint32_t frame) const;

    private:
        const CTimeLine& m_Timeline;
    };

    void ApplyToChildren(CLayer& parent, std::uint8_t algorithm, CMorphFrameDetector& frames, CStops& stops) const;
    // Finds the runs of frames that show one morph at changing ratios and settles how
    // each run is drawn.
    void ReadRatios(CLayer& layer, CStops& stops) const;
    // The frames `first` to `last` of the layer as one tween over the whole morph, or
    // as keyframes at the ratios they show; answers how many frames take their place.
    // `clipGoesOn`: the morph is shown by clips, and the next frame places it anew.
    std::size_t KeyRatios(CLayer& layer, std::size_t first, std::size_t last, bool clipGoesOn, CStops& stops) const;
    // Every run of layers of the group that show morphs goes into a folder layer.
    void PutIntoFolders(CLayer& group, const std::string& name) const;
    // Moves the frames that follow each morph of the parent's child at `position` to new
    // layers after it; answers how many layers it inserted.
    std::size_t Split(CLayer& parent, std::size_t position, std::uint8_t algorithm) const;
};

} // namespace Tavro
