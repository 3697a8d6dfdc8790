/*
 * Bitmaps, stream sounds, event sounds and video of the movie reach the document through these
 * detectors, each reading the item and placement from a CFrameMigrator and handing the item to its
 * migrator or pool. Only video adds a placed instance to the frame; sounds are set on the frame
 * itself, and a bitmap yields only a media item.
 */
#include "flaer/migrators/MediaDetectors.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/movie/SWF.h"
#include "fla/media/Media.h"
#include "fla/placement/PicShape.h"
#include "fla/timeline/PicFrame.h"
#include "flaer/context/Conversion.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/migrators/ImageMigrator.h"
#include "flaer/migrators/Records.h"
#include "flaer/migrators/SoundMigrator.h"
#include "flaer/migrators/VideoMigrator.h"
#include "flaer/model/Library.h"
#include "flaer/model/Scene.h"

namespace Tavro {

namespace {

// The stream-sound sync code of a frame's sound settings.
constexpr std::uint8_t kStreamSync = 3;

CTag* TagOf(const CFrameMigrator& migrator)
{
    return migrator.m_Item ? migrator.m_Item->GetTag() : nullptr;
}

} // namespace

void CImageDetector::operator()(CFrameMigrator& migrator)
{
    CConversion& conversion = *migrator.m_Conversion;
    if (!migrator.m_Item)
        return;
    // A fresh CImageMigrator per call suffices, as it makes each bitmap's item once; the item's
    // entry then takes the item's export settings.
    if (Fla::CMediaBits* media = CImageMigrator(&conversion).Migrate(migrator.m_Item->GetID()))
        DistillAsset(media->m_Entry, migrator.m_Item);
}

void CStreamSoundDetector::operator()(CFrameMigrator& migrator)
{
    CConversion& conversion = *migrator.m_Conversion;
    auto* item = dyn_cast<RavuRiza::CStreamSoundLibItem>(migrator.m_Item);
    // The stream sound must already be in the pool; this detector makes none and only attaches the
    // pooled one.
    if (!conversion.GetTuning().sound.streamSoundsEnabled || !item || !migrator.m_Frame)
        return;
    Fla::CMediaSound* sound = conversion.m_StreamSoundPool.Find(item);
    if (!sound)
        return;
    Fla::CPicFrame& frame = *migrator.m_Frame;
    frame.m_Sound = sound;
    // The stream sync code with a loop count of 1 plays the sound once, in step with the frame.
    frame.m_SoundInfo.m_Flags = kStreamSync;
    frame.m_SoundInfo.m_LoopCount = 1;
}

void CSoundDetector::operator()(CFrameMigrator& migrator)
{
    CConversion& conversion = *migrator.m_Conversion;
    const CTag* tag = TagOf(migrator);
    // Unlike the stream sound, the event sound is migrated even without a frame, so the library
    // pass still makes its media item.
    if (!conversion.GetTuning().sound.soundsEnabled || !tag || tag->m_TagCode != SwfTag::DefineSound)
        return;
    Fla::CMediaSound* sound = CSoundMigrator(&conversion).Migrate(dyn_cast<const CDefineSoundTag>(tag));
    if (!sound || !migrator.m_Frame)
        return;
    migrator.m_Frame->m_Sound = sound;
    // Play settings come only from a placement that carries sound info; otherwise the frame's
    // settings stay as they were.
    if (migrator.m_PlaceObject && migrator.m_PlaceObject->GetSoundInfo())
        DistillSoundInfo(&migrator.m_Frame->m_SoundInfo, migrator.m_PlaceObject->GetSoundInfo());
}

void CVideoDetector::operator()(CFrameMigrator& migrator)
{
    CConversion& conversion = *migrator.m_Conversion;
    auto* stream = dyn_cast<RavuRiza::CVideoStreamLibItem>(migrator.m_Item);
    if (!conversion.GetTuning().video.videoEnabled || !stream)
        return;
    const auto id = static_cast<std::uint16_t>(stream->GetID());
    // The pool is tried first so that each stream id gets one media item; Migrate runs only while
    // the pool lacks the id.
    Fla::CMediaVideoStream* video = conversion.m_VideoPool.Find(id);
    if (!video)
        video = CVideoMigrator(&conversion).Migrate(stream);
    if (!video || !migrator.m_Frame)
        return;
    auto instance = std::make_unique<Fla::CPicVideoStream>();
    instance->m_Video = video;
    if (const RavuRiza::CPlaceObject* placement = migrator.m_PlaceObject) {
        if (placement->m_Matrix) {
            DistillMatrix(&instance->m_Matrix, placement->m_Matrix);
            // MoveTo reads the translation of the freshly distilled matrix, which is why it
            // follows DistillMatrix.
            instance->MoveTo(instance->m_Matrix.m_TranslateX, instance->m_Matrix.m_TranslateY);
        }
        // The instance name is taken even from a placement without a matrix.
        instance->m_InstanceName = placement->GetName();
    }
    migrator.m_Frame->m_Placements.Add(std::move(instance));
}

} // namespace Tavro
