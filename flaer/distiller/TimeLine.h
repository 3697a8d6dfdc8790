#pragma once

#include "fla/timeline/PicFrame.h"
#include "flaer/model/ModelObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Fla {
class CPicLayer;
class CPicLayerList;
class CPicPage;
}

namespace RavuRiza {
class CFrame;
class CLayer;
class CScene;
}

// The editable timeline between the intermediate model and a page or symbol of the
// document: parsed from a scene into groups of gap-free layers, rewritten by the
// detectors, then built into the document's records.
namespace Tavro {

class CDistiller;

// A span of frames, both ends inclusive, showing a frame of the model or nothing.
// Every frame counts into the distiller's progress while it exists. A layer of a long
// timeline holds one for each of the model's frames, so they come from the model's pool.
class CFrame : public RavuRiza::CHCObject {
public:
    CFrame(CDistiller* distiller, RavuRiza::CFrame* content);
    CFrame(CDistiller* distiller, std::uint16_t start, std::uint16_t end);
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;
    ~CFrame();

    std::unique_ptr<CFrame> Clone() const;
    // Shows nothing and is no tween any more.
    void Clear();
    bool operator==(const CFrame& other) const;

    std::uint32_t GetLength() const { return static_cast<std::uint32_t>(m_EndFrame) - m_StartFrame + 1; }

    CDistiller* m_Distiller;
    RavuRiza::CFrame* m_Content;   // null for an empty frame
    std::uint16_t m_StartFrame = 0;
    std::uint16_t m_EndFrame = 0;
    Fla::TweenType m_TweenType = Fla::NoTween;
    // A morph's keyframe drawn at this ratio; -1 for the keyframes of a tween made over
    // the whole morph, whose start and end shapes are drawn.
    std::int32_t m_MorphRatio = -1;
    // The ratio a morph's keyframe shows on its last frame, where the ratios step evenly
    // from m_MorphRatio; -1 where the keyframe holds one ratio.
    std::int32_t m_MorphLastRatio = -1;
    // The next frame shows the same morph at other ratios and stays on this layer.
    bool m_MorphRunGoesOn = false;
    // The morph steps evenly from its start and stops one step short of its end on the
    // frame's last frame.
    bool m_MorphStopsShort = false;
};

class CLayer {
public:
    using FramePtr = std::unique_ptr<CFrame>;
    using LayerPtr = std::unique_ptr<CLayer>;

    explicit CLayer(CDistiller* distiller) : m_Distiller(distiller) {}
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    // Takes the layer's frames and fills the gaps up to `frameCount` with empty frames.
    void Parse(const RavuRiza::CLayer& layer, std::uint32_t frameCount);
    // The number of frames Parse makes of `layer`.
    static std::size_t CountParsedFrames(const RavuRiza::CLayer& layer, std::uint32_t frameCount);
    // Writes the layer's type, name and frames into `picLayer`; the content of every
    // frame goes through a frame migrator.
    bool Build(Fla::CPicLayer* picLayer);
    // Runs the distiller's layer detectors on this layer.
    void ApplyDetectors();

    // Inserts `frame` so that the layer stays gap-free and `frame` wins over what it covers.
    void AddFrame(FramePtr frame);
    // The index of the frame that holds frame number `n`; the frame count when none does.
    std::size_t FindFrame(std::uint16_t n) const;
    // Takes the frame out, leaving an empty frame of the same span.
    FramePtr ExtractFrame(std::size_t index);
    // The first frame is cleared; any other is merged into the frame before it.
    void DeleteFrame(std::size_t index);
    // Merges the `count` frames from `index` (at least 1) into the frame before them.
    void DeleteFrames(std::size_t index, std::size_t count);
    // Puts `frames`, which cover the same span, in place of the `count` frames from `index`.
    void ReplaceFrames(std::size_t index, std::size_t count, std::vector<FramePtr> frames);
    // Every keyframe holds until the next one: the empty frames after it merge into it.
    // An empty start stays, as the timeline shows nothing there.
    void HoldKeyframes();
    // Takes the child out, leaving an empty layer of the same number.
    LayerPtr ExtractChild(std::size_t index);
    void SetChild(std::size_t index, LayerPtr child);
    void InsertChild(std::size_t index, LayerPtr child);
    void DeleteChild(std::size_t index);

    // The name, followed by a blank and the number when the layer is numbered.
    std::string GetLayerName() const;

    std::size_t GetFrameCount() const { return m_Frames.size(); }
    CFrame& GetFrame(std::size_t index) const { return *m_Frames[index]; }
    std::size_t GetChildCount() const { return m_Children.size(); }
    CLayer& GetChild(std::size_t index) const { return *m_Children[index]; }
    void AppendChild(LayerPtr child) { m_Children.push_back(std::move(child)); }
    CDistiller* GetDistiller() const { return m_Distiller; }

    std::string m_Name;
    std::uint16_t m_Number = 0;        // the depth of the layer it came from
    std::uint32_t m_LayerType = 0;     // the document's layer types: 0 normal, 3 folder, 4 mask
    bool m_Numbered = false;

private:
    void Append(FramePtr frame);
    void AppendEmpty(std::uint16_t start, std::uint16_t end);

    CDistiller* m_Distiller;
    std::vector<LayerPtr> m_Children;
    std::vector<FramePtr> m_Frames;
};

constexpr std::uint32_t kNormalLayerType = 0;
constexpr std::uint32_t kFolderLayerType = 3;
constexpr std::uint32_t kMaskLayerType = 4;

class CTimeLine {
public:
    // The four groups of layers of a timeline.
    enum Group : std::size_t {
        kVisibleGroup = 0,       // placed objects
        kStreamSoundGroup = 1,
        kEventSoundGroup = 2,
        kScriptGroup = 3,        // frame scripts, then labels
    };
    static constexpr std::size_t kGroups = 4;

    explicit CTimeLine(CDistiller* distiller);
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;
    ~CTimeLine();

    // Parses the scene, runs the detectors and builds the result into `page`; every
    // step that fails is reported, and the answer decides whether to go on.
    bool Migrate(RavuRiza::CScene& scene, Fla::CPicPage* page);
    // Parses the scene's layers into the groups; the layers of placed objects get the
    // layer detectors as they are made.
    bool Parse(RavuRiza::CScene& scene);
    // The layer detectors on the other groups, then the timeline detectors.
    bool ApplyDetectors();
    bool Build(Fla::CPicPage* page);
    // Builds `layer` and its children as a new last layer of `list`.
    bool BuildLayer(CLayer& layer, Fla::CPicLayerList& list);

    CLayer& GetGroup(Group group) const { return *m_Groups[group]; }
    bool IsFolder(Group group) const { return m_Folders[group]; }
    CDistiller* GetDistiller() const { return m_Distiller; }
    // The scene parsed, which names the timeline among the movie's; null before Parse.
    const RavuRiza::CScene* GetScene() const { return m_Scene; }

private:
    CDistiller* m_Distiller;
    std::array<std::unique_ptr<CLayer>, kGroups> m_Groups;
    std::array<bool, kGroups> m_Folders{};
    std::uint32_t m_FrameCount = 0;   // of the scene parsed
    const RavuRiza::CScene* m_Scene = nullptr;
};

} // namespace Tavro
