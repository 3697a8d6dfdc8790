#include "flaer/distiller/TimeLine.h"

#include "LowCoreBase/base/Interface.h"
#include "fla/timeline/PicLayer.h"
#include "fla/timeline/PicPage.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/distiller/Distiller.h"
#include "flaer/log/LogStrings.h"
#include "flaer/model/Scene.h"

#include <algorithm>

namespace Tavro {

CFrame::CFrame(CDistiller* distiller, RavuRiza::CFrame* content)
    : m_Distiller(distiller), m_Content(content)
{
    if (content) {
        m_StartFrame = content->m_StartFrame;
        m_EndFrame = content->m_EndFrame;
    }
    m_Distiller->GetProgress().FrameMade();
}

CFrame::CFrame(CDistiller* distiller, std::uint16_t start, std::uint16_t end)
    : m_Distiller(distiller), m_Content(nullptr), m_StartFrame(start), m_EndFrame(end)
{
    m_Distiller->GetProgress().FrameMade();
}

CFrame::~CFrame()
{
    m_Distiller->GetProgress().FrameGone();
}

std::unique_ptr<CFrame> CFrame::Clone() const
{
    auto copy = std::make_unique<CFrame>(m_Distiller, m_StartFrame, m_EndFrame);
    copy->m_Content = m_Content;
    copy->m_TweenType = m_TweenType;
    copy->m_MorphRatio = m_MorphRatio;
    copy->m_MorphLastRatio = m_MorphLastRatio;
    copy->m_MorphRunGoesOn = m_MorphRunGoesOn;
    copy->m_MorphStopsShort = m_MorphStopsShort;
    return copy;
}

void CFrame::Clear()
{
    m_Content = nullptr;
    m_TweenType = Fla::NoTween;
    m_MorphRatio = -1;
    m_MorphLastRatio = -1;
    m_MorphRunGoesOn = false;
    m_MorphStopsShort = false;
}

bool CFrame::operator==(const CFrame& other) const
{
    return m_Content == other.m_Content && m_StartFrame == other.m_StartFrame && m_EndFrame == other.m_EndFrame &&
           m_TweenType == other.m_TweenType && m_MorphRatio == other.m_MorphRatio &&
           m_MorphLastRatio == other.m_MorphLastRatio;
}

void CLayer::Append(FramePtr frame)
{
    m_Frames.push_back(std::move(frame));
}

void CLayer::AppendEmpty(std::uint16_t start, std::uint16_t end)
{
    m_Frames.push_back(std::make_unique<CFrame>(m_Distiller, start, end));
}

namespace {

// Walks the spans that a layer of the model becomes on a gap-free layer of `frameCount`
// frames: `content` for every frame of the model kept, `gap` for every run of frames
// that shows nothing.
template <class Content, class Gap>
void WalkSpans(const RavuRiza::CLayer& layer, std::uint32_t frameCount, Content content, Gap gap)
{
    std::uint32_t next = 0;
    for (const auto& frame : layer.m_Frames) {
        // The model keeps spans in order without overlap; anything else is left out
        // rather than breaking the gap-free layer.
        if (frame->m_StartFrame < next || frame->m_EndFrame < frame->m_StartFrame)
            continue;
        if (frame->m_StartFrame > next)
            gap(static_cast<std::uint16_t>(next), static_cast<std::uint16_t>(frame->m_StartFrame - 1));
        content(frame.get());
        next = static_cast<std::uint32_t>(frame->m_EndFrame) + 1;
    }
    if (next < frameCount)
        gap(static_cast<std::uint16_t>(next), static_cast<std::uint16_t>(frameCount - 1));
}

} // namespace

void CLayer::Parse(const RavuRiza::CLayer& layer, std::uint32_t frameCount)
{
    m_Number = layer.m_Depth;
    WalkSpans(
        layer, frameCount, [this](RavuRiza::CFrame* frame) { Append(std::make_unique<CFrame>(m_Distiller, frame)); },
        [this](std::uint16_t start, std::uint16_t end) { AppendEmpty(start, end); });
}

std::size_t CLayer::CountParsedFrames(const RavuRiza::CLayer& layer, std::uint32_t frameCount)
{
    std::size_t count = 0;
    WalkSpans(
        layer, frameCount, [&count](RavuRiza::CFrame*) { ++count; }, [&count](std::uint16_t, std::uint16_t) { ++count; });
    return count;
}

bool CLayer::Build(Fla::CPicLayer* picLayer)
{
    picLayer->SetLayerType(m_LayerType);
    picLayer->m_Name = GetLayerName();
    CFrameMigrator migrator(m_Distiller);
    for (const auto& frame : m_Frames) {
        Fla::CPicFrame* picFrame = picLayer->AddFrame();
        picFrame->SetTween(frame->m_TweenType, frame->m_TweenType == Fla::MotionTween ? 3 : 0);
        picFrame->m_Duration = static_cast<std::uint16_t>(frame->GetLength());
        if (frame->m_Content) {
            migrator.m_MorphRatio = frame->m_MorphRatio;
            migrator.m_MorphLastRatio = frame->m_MorphLastRatio;
            migrator.m_MorphStopsShort = frame->m_MorphStopsShort;
            migrator.Migrate(frame->m_Content->m_Item, &frame->m_Content->m_PlaceObject, picFrame);
        }
        m_Distiller->GetProgress().FrameBuilt();
    }
    return true;
}

void CLayer::ApplyDetectors()
{
    m_Distiller->GetLayerApplier().ApplyDetectors(*this);
}

void CLayer::AddFrame(FramePtr frame)
{
    if (m_Frames.empty()) {
        if (frame->m_StartFrame > 0)
            AppendEmpty(0, static_cast<std::uint16_t>(frame->m_StartFrame - 1));
        Append(std::move(frame));
        return;
    }
    const std::uint32_t next = static_cast<std::uint32_t>(m_Frames.back()->m_EndFrame) + 1;
    if (frame->m_StartFrame >= next) {
        if (frame->m_StartFrame > next)
            AppendEmpty(static_cast<std::uint16_t>(next), static_cast<std::uint16_t>(frame->m_StartFrame - 1));
        Append(std::move(frame));
        return;
    }
    for (;;) {
        std::size_t i = FindFrame(frame->m_StartFrame);
        if (i == m_Frames.size()) {
            Append(std::move(frame));
            return;
        }
        CFrame& covered = *m_Frames[i];
        if (covered.m_StartFrame < frame->m_StartFrame) {
            FramePtr before = covered.Clone();
            before->m_EndFrame = static_cast<std::uint16_t>(frame->m_StartFrame - 1);
            covered.m_StartFrame = frame->m_StartFrame;
            m_Frames.insert(m_Frames.begin() + static_cast<std::ptrdiff_t>(i), std::move(before));
            ++i;
        }
        CFrame& target = *m_Frames[i];
        if (target.GetLength() == frame->GetLength()) {
            m_Frames[i] = std::move(frame);
            return;
        }
        if (frame->GetLength() < target.GetLength()) {
            target.m_StartFrame = static_cast<std::uint16_t>(frame->m_EndFrame + 1);
            m_Frames.insert(m_Frames.begin() + static_cast<std::ptrdiff_t>(i), std::move(frame));
            return;
        }
        // Longer: a clone covers this frame and the rest goes on over the next ones.
        const std::uint16_t end = target.m_EndFrame;
        FramePtr part = frame->Clone();
        part->m_EndFrame = end;
        m_Frames[i] = std::move(part);
        frame->m_StartFrame = static_cast<std::uint16_t>(end + 1);
    }
}

std::size_t CLayer::FindFrame(std::uint16_t n) const
{
    const auto after = std::upper_bound(m_Frames.begin(), m_Frames.end(), n,
                                        [](std::uint16_t value, const FramePtr& f) { return value < f->m_StartFrame; });
    if (after == m_Frames.begin())
        return m_Frames.size();
    const auto found = after - 1;
    return (*found)->m_EndFrame >= n ? static_cast<std::size_t>(found - m_Frames.begin()) : m_Frames.size();
}

CLayer::FramePtr CLayer::ExtractFrame(std::size_t index)
{
    FramePtr taken = std::move(m_Frames[index]);
    m_Frames[index] = std::make_unique<CFrame>(m_Distiller, taken->m_StartFrame, taken->m_EndFrame);
    return taken;
}

void CLayer::DeleteFrame(std::size_t index)
{
    if (index == 0) {
        m_Frames.front()->Clear();
        return;
    }
    m_Frames[index - 1]->m_EndFrame = m_Frames[index]->m_EndFrame;
    m_Frames.erase(m_Frames.begin() + static_cast<std::ptrdiff_t>(index));
}

void CLayer::DeleteFrames(std::size_t index, std::size_t count)
{
    if (count == 0)
        return;
    m_Frames[index - 1]->m_EndFrame = m_Frames[index + count - 1]->m_EndFrame;
    const auto first = m_Frames.begin() + static_cast<std::ptrdiff_t>(index);
    m_Frames.erase(first, first + static_cast<std::ptrdiff_t>(count));
}

void CLayer::ReplaceFrames(std::size_t index, std::size_t count, std::vector<FramePtr> frames)
{
    const auto first = m_Frames.begin() + static_cast<std::ptrdiff_t>(index);
    m_Frames.erase(first, first + static_cast<std::ptrdiff_t>(count));
    m_Frames.insert(m_Frames.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(frames.begin()),
                    std::make_move_iterator(frames.end()));
}

void CLayer::HoldKeyframes()
{
    std::size_t i = 1;
    while (i < m_Frames.size()) {
        if (m_Frames[i]->m_Content)
            ++i;
        else
            DeleteFrame(i);
    }
}

CLayer::LayerPtr CLayer::ExtractChild(std::size_t index)
{
    LayerPtr taken = std::move(m_Children[index]);
    m_Children[index] = std::make_unique<CLayer>(m_Distiller);
    m_Children[index]->m_Number = taken->m_Number;
    return taken;
}

void CLayer::SetChild(std::size_t index, LayerPtr child)
{
    m_Children[index] = std::move(child);
}

void CLayer::InsertChild(std::size_t index, LayerPtr child)
{
    m_Children.insert(m_Children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

void CLayer::DeleteChild(std::size_t index)
{
    m_Children.erase(m_Children.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string CLayer::GetLayerName() const
{
    return m_Numbered ? m_Name + " " + std::to_string(m_Number) : m_Name;
}

CTimeLine::CTimeLine(CDistiller* distiller) : m_Distiller(distiller)
{
    const Tuning& tuning = distiller->GetTuning();
    const std::array<std::string, kGroups> names = {tuning.visibleLayer.GetFolderName(), std::string(),
                                                    tuning.sound.GetFolderName(), tuning.script.folderNameForScript};
    m_Folders = {tuning.visibleLayer.createFolderForVisibleLayers, false, tuning.sound.createFolderForSound,
                 tuning.script.createFolderForScript};
    for (std::size_t g = 0; g < kGroups; ++g) {
        m_Groups[g] = std::make_unique<CLayer>(distiller);
        m_Groups[g]->m_Name = names[g];
        m_Groups[g]->m_LayerType = kFolderLayerType;
    }
}

CTimeLine::~CTimeLine() = default;

bool CTimeLine::Migrate(RavuRiza::CScene& scene, Fla::CPicPage* page)
{
    CInterface* messages = m_Distiller->GetInterface();
    if (!Parse(scene) && messages->SendError(LogStrings::strCantLoadSwf) == 0)
        return false;
    if (!ApplyDetectors() && messages->SendError(LogStrings::strProcessTimeLineError) == 0)
        return false;
    if (!Build(page))
        return messages->SendError(LogStrings::strFlaTimeLineError) != 0;
    return true;
}

bool CTimeLine::Parse(RavuRiza::CScene& scene)
{
    const Tuning& tuning = m_Distiller->GetTuning();
    const std::uint32_t frameCount = scene.GetFrameCount();
    m_FrameCount = frameCount;
    m_Scene = &scene;
    const auto parse = [&](const RavuRiza::CLayer& source, const std::string& name, bool numbered) {
        auto layer = std::make_unique<CLayer>(m_Distiller);
        layer->m_Name = name;
        layer->m_Numbered = numbered;
        layer->Parse(source, frameCount);
        return layer;
    };
    const auto add = [&](const RavuRiza::CLayer& source, Group group, const std::string& name, bool numbered) {
        auto layer = parse(source, name, numbered);
        // A script or a label belongs to the frame it starts on and shows nothing:
        // its keyframe spans up to the next one, as an author would draw it, rather
        // than being followed by a blank keyframe.
        if (group == kScriptGroup)
            layer->HoldKeyframes();
        m_Groups[group]->AppendChild(std::move(layer));
    };
    // A layer of placed objects holds a frame for every change of its object, one per
    // frame of a long timeline where the object moves in each, until the motion
    // detector folds the runs into tweens. Each one is therefore folded as soon as it
    // is parsed, so that only one layer's unfolded frames exist at a time. The frames
    // of the layers still to come count into the progress from the start, and the
    // other groups are parsed first, so that the progress reads at every step what it
    // read when every layer was parsed before any was folded.
    const auto& placements = scene.GetLayers(RavuRiza::kPlacementLayers);
    std::size_t foreseen = 0;
    for (const auto& layer : placements)
        foreseen += CLayer::CountParsedFrames(*layer, frameCount);
    CProgress& progress = m_Distiller->GetProgress();
    progress.FramesForeseen(foreseen);
    const auto& scripts = scene.GetLayers(RavuRiza::kScriptLayers);
    for (auto layer = scripts.rbegin(); layer != scripts.rend(); ++layer)
        add(**layer, kScriptGroup, tuning.script.layerNameForScript, true);
    for (const auto& layer : scene.GetLayers(RavuRiza::kLabelLayers))
        add(*layer, kScriptGroup, tuning.frameLabel.GetLayerName(), false);
    for (const auto& layer : scene.GetLayers(RavuRiza::kStreamSoundLayers))
        add(*layer, kStreamSoundGroup, tuning.sound.GetLayerName(), false);
    for (const auto& layer : scene.GetLayers(RavuRiza::kEventSoundLayers))
        add(*layer, kEventSoundGroup, tuning.sound.GetLayerName(), false);
    CLayer& visible = *m_Groups[kVisibleGroup];
    for (const auto& source : placements) {
        auto layer = parse(*source, tuning.visibleLayer.GetLayerName(), true);
        progress.ForeseenFramesMade(layer->GetFrameCount());
        // The layer detectors work on a group: the empty-frame killer on the folder's
        // own frames, which it has none of, the motion detector on its children too. A
        // folder holding just this layer gets what the group would give it.
        CLayer folder(m_Distiller);
        folder.m_LayerType = kFolderLayerType;
        folder.AppendChild(std::move(layer));
        folder.ApplyDetectors();
        visible.AppendChild(folder.ExtractChild(0));
    }
    return true;
}

bool CTimeLine::ApplyDetectors()
{
    // The group of placed objects had the layer detectors as Parse made its layers.
    for (std::size_t g = 0; g < kGroups; ++g)
        if (g != kVisibleGroup)
            m_Groups[g]->ApplyDetectors();
    m_Distiller->GetTimeLineApplier().ApplyDetectors(*this);
    return true;
}

bool CTimeLine::Build(Fla::CPicPage* page)
{
    for (std::size_t g = 0; g < kGroups; ++g) {
        if (g == kVisibleGroup && !m_Distiller->GetTuning().visibleLayer.buildVisibleLayers)
            continue;
        CLayer& group = *m_Groups[g];
        // A folder is made only where it holds layers, as the authoring tool's
        // documents have them.
        if (m_Folders[g] && group.GetChildCount() > 0) {
            if (!BuildLayer(group, page->GetLayers()))
                return false;
            continue;
        }
        for (std::size_t c = 0; c < group.GetChildCount(); ++c)
            if (!BuildLayer(group.GetChild(c), page->GetLayers()))
                return false;
    }
    // A timeline without layers would have no frames at all, where the movie's has
    // at least one (scripts read a clip's frame count): it keeps its length on one
    // empty layer, as an author's empty symbol has.
    if (page->GetLayers().IsEmpty()) {
        CLayer empty(m_Distiller);
        empty.m_Name = m_Distiller->GetTuning().visibleLayer.GetLayerName();
        empty.m_Numbered = true;
        empty.m_Number = 1;
        const std::uint32_t frames = std::clamp<std::uint32_t>(m_FrameCount, 1, 0x10000);
        empty.AddFrame(std::make_unique<CFrame>(m_Distiller, 0, static_cast<std::uint16_t>(frames - 1)));
        return BuildLayer(empty, page->GetLayers());
    }
    return true;
}

bool CTimeLine::BuildLayer(CLayer& layer, Fla::CPicLayerList& list)
{
    Fla::CPicLayer* picLayer = list.Add();
    if (!layer.Build(picLayer))
        return false;
    if (layer.m_LayerType == kMaskLayerType)
        picLayer->m_Flags |= Fla::CPicLayer::Flag2;
    for (std::size_t c = 0; c < layer.GetChildCount(); ++c)
        if (!BuildLayer(layer.GetChild(c), picLayer->GetChildren()))
            return false;
    return true;
}

} // namespace Tavro
