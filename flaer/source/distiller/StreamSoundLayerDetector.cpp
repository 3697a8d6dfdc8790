/*
 * Rebuilds a timeline's stream-sound group from its layer of sound blocks and its layer with the
 * stream head, taking both out. When streams are enabled and a head and blocks are found, one
 * layer is put back with a single frame spanning the first to the last block. The blocks are then
 * converted into one sound stored in the stream sound pool under the head's library item.
 */
#include "distiller/StreamSoundLayerDetector.h"

#include "distiller/Distiller.h"
#include "distiller/TimeLine.h"
#include "migrators/SoundMigrator.h"
#include "model/Scene.h"

#include "core/TagTable.h"
#include "media/Sounds.h"

namespace Tavro {

namespace {

CTag* TagOf(const CFrame& frame)
{
    // Null when the frame has no content or no item.
    return frame.m_Content && frame.m_Content->m_Item ? frame.m_Content->m_Item->GetTag() : nullptr;
}

} // namespace

void CStreamSoundLayerDetector::operator()(CTimeLine& timeline)
{
    CLayer& group = timeline.GetGroup(CTimeLine::kStreamSoundGroup);
    // Runs only on the expected pair: blocks at child 0, head at child 1.
    if (group.GetChildCount() != 2)
        return;
    CDistiller& distiller = *timeline.GetDistiller();
    const CLayer::LayerPtr blockLayer = group.ExtractChild(0);
    const CLayer::LayerPtr headLayer = group.ExtractChild(1);
    // Without a stream both places stay empty and are dropped: no layer shows nothing.
    group.DeleteChild(1);
    group.DeleteChild(0);
    if (!distiller.GetTuning().sound.streamSoundsEnabled)
        return;

    const CFrame* head = nullptr;
    const CDefineSoundStreamHeadTag* headTag = nullptr;
    // Stops at the first head tag of either version whose cast succeeds.
    for (std::size_t i = 0; i < headLayer->GetFrameCount() && !head; ++i) {
        const CTag* tag = TagOf(headLayer->GetFrame(i));
        if (tag && (tag->m_TagCode == SwfTag::SoundStreamHead || tag->m_TagCode == SwfTag::SoundStreamHead2))
            if ((headTag = dynamic_cast<const CDefineSoundStreamHeadTag*>(tag)))
                head = &headLayer->GetFrame(i);
    }
    std::vector<const CSoundDataItem*> blocks;
    const CFrame* first = nullptr;
    const CFrame* last = nullptr;
    for (std::size_t i = 0; i < blockLayer->GetFrameCount(); ++i) {
        const CTag* tag = TagOf(blockLayer->GetFrame(i));
        const auto* block = tag && tag->m_TagCode == SwfTag::SoundStreamBlock ? dynamic_cast<const CSoundStreamBlockTag*>(tag)
                                                                            : nullptr;
        if (!block)
            continue;
        blocks.push_back(block->m_SoundData.get());
        first = first ? first : &blockLayer->GetFrame(i);
        last = &blockLayer->GetFrame(i);
    }
    auto* item = head ? dynamic_cast<RavuRiza::CStreamSoundLibItem*>(head->m_Content->m_Item) : nullptr;
    if (!item || blocks.empty())
        return;

    auto layer = std::make_unique<CLayer>(&distiller);
    layer->m_Name = distiller.GetTuning().sound.GetLayerName();
    std::unique_ptr<CFrame> frame = head->Clone();
    // The frame is a copy of the head frame stretched over the blocks: blocks starting on frame 3
    // and ending on frame 40 give a frame from 3 to 40.
    frame->m_StartFrame = first->m_StartFrame;
    frame->m_EndFrame = last->m_EndFrame;
    layer->AddFrame(std::move(frame));
    group.InsertChild(0, std::move(layer));
    // The layer stays even when migration returns no sound; the pool gains an entry only for a
    // sound that was made.
    if (Fla::CMediaSound* sound = CStreamSoundMigrator(&distiller)
                                      .Migrate(blocks, headTag->m_SoundParameters.get(), headTag->m_PlayBackParameters.get()))
        distiller.m_StreamSoundPool.Add(item, sound);
}

std::unique_ptr<CDetector<CTimeLine>> CStreamSoundLayerDetector::Create()
{
    return std::make_unique<CStreamSoundLayerDetector>();
}

bool CStreamSoundLayerDetector::m_bRegistered = false;

} // namespace Tavro
