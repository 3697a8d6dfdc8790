/*
 * Gathers one timeline's stream sound from the stream-sound group, which must hold the block layer
 * at child 0 and the head layer at child 1. Both are taken out. The first frame holding a stream
 * head tag gives the format, and the bytes of the block tags are gathered in frame order. One
 * layer with a copy of the head frame, stretched from the first block to the last, replaces them.
 * The bytes then go to one migrated sound, pooled under the head's library item.
 */
#include "flaer/distiller/StreamSoundLayerDetector.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/media/Sounds.h"
#include "flaer/distiller/Distiller.h"
#include "flaer/distiller/TimeLine.h"
#include "flaer/migrators/SoundMigrator.h"
#include "flaer/model/Library.h"
#include "flaer/model/Scene.h"

#include <vector>

namespace Tavro {

namespace {

// Null when the frame shows nothing or has no item. Callers skip such frames.
CTag* TagOf(const CFrame& frame)
{
    return frame.m_Content && frame.m_Content->m_Item ? frame.m_Content->m_Item->GetTag() : nullptr;
}

} // namespace

void CStreamSoundLayerDetector::operator()(CTimeLine& timeline)
{
    CLayer& group = timeline.GetGroup(CTimeLine::kStreamSoundGroup);
    if (group.GetChildCount() != 2)
        return;
    CDistiller& distiller = *timeline.GetDistiller();
    // ExtractChild leaves an empty layer with the same number in each slot, so indexes 0 and 1
    // stay valid for the deletes and SetChild below.
    const std::unique_ptr<CLayer> blocks = group.ExtractChild(0);
    const std::unique_ptr<CLayer> heads = group.ExtractChild(1);

    const CFrame* head = nullptr;
    const CDefineSoundStreamHeadTag* headTag = nullptr;
    // Stops at the first frame whose tag has either head code and also casts to a head tag.
    for (std::size_t f = 0; f < heads->GetFrameCount() && !head; ++f) {
        const CTag* tag = TagOf(heads->GetFrame(f));
        if (tag && (tag->m_TagCode == SwfTag::SoundStreamHead || tag->m_TagCode == SwfTag::SoundStreamHead2))
            if ((headTag = dyn_cast<const CDefineSoundStreamHeadTag>(tag)))
                head = &heads->GetFrame(f);
    }
    SoundBlocks data;
    const CFrame* firstBlock = nullptr;
    const CFrame* lastBlock = nullptr;
    // Frames without a block tag are skipped. The first and last block frames fix the span of the
    // new keyframe.
    for (std::size_t f = 0; f < blocks->GetFrameCount(); ++f) {
        const CTag* tag = TagOf(blocks->GetFrame(f));
        const auto* block =
            tag && tag->m_TagCode == SwfTag::SoundStreamBlock ? dyn_cast<const CSoundStreamBlockTag>(tag) : nullptr;
        if (!block)
            continue;
        data.push_back(block->GetBytes());
        if (!firstBlock)
            firstBlock = &blocks->GetFrame(f);
        lastBlock = &blocks->GetFrame(f);
    }
    // What the two layers leave behind goes too: a timeline whose stream cannot be
    // gathered shows no stream layer at all.
    group.DeleteChild(1);
    // Child 1 went first, so index 0 still names the block layer's placeholder here.
    if (!head || !firstBlock) {
        group.DeleteChild(0);
        return;
    }
    auto layer = std::make_unique<CLayer>(&distiller);
    layer->m_Name = distiller.GetTuning().sound.GetLayerName();
    // The clone keeps content, tween and morph fields. For blocks on frames 3 to 40, the keyframe
    // spans 3 to 40, and AddFrame puts an empty frame over 0 to 2.
    std::unique_ptr<CFrame> frame = head->Clone();
    frame->m_StartFrame = firstBlock->m_StartFrame;
    frame->m_EndFrame = lastBlock->m_EndFrame;
    layer->AddFrame(std::move(frame));
    group.SetChild(0, std::move(layer));

    const CSoundParametersItem* format = headTag->m_SoundParameters.get();
    // When the head's item is not a stream sound item, nothing is migrated, but the layer stays. A
    // null sound from Migrate is not pooled.
    auto* item = dyn_cast<RavuRiza::CStreamSoundLibItem>(head->m_Content->m_Item);
    if (Fla::CMediaSound* sound = item ? CStreamSoundMigrator(&distiller).Migrate(data, format, nullptr) : nullptr)
        distiller.m_StreamSoundPool.Add(item, sound);
}

} // namespace Tavro
