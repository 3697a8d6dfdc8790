/*
 * Turns a movie's button into a document symbol and places instances of it. BuildScene lays the
 * button's records out as a scene of four frames, one per state: a placement layer at each
 * record's depth and an event-sound layer at depth 0 for the button's sounds. CButtonDetector runs
 * for each frame item. When the conversion's symbol pool holds no symbol for the item's id, it
 * makes one and migrates the scene into it. Then, if there is a frame, it adds an instance that
 * refers to that symbol and carries the button's distilled actions and placement.
 */
#include "flaer/migrators/ButtonDetector.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/media/Sounds.h"
#include "LowCoreBase/base/Interface.h"
#include "fla/document/Page.h"
#include "fla/instance/PlaceSymbol.h"
#include "flaer/context/Conversion.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/log/LogStrings.h"
#include "flaer/migrators/Records.h"
#include "flaer/migrators/ScriptMigration.h"
#include "flaer/migrators/Symbols.h"
#include "flaer/model/Library.h"
#include "flaer/model/Scene.h"

#include <array>

namespace Tavro {

namespace {

// The states in record order (up, over, down, hit test); a state's index is also its frame number
// in every layer.
constexpr std::uint16_t kStates = 4;

// The frame of `state` in the layer at `depth` of `type`: the layer gets its four
// one-frame spans first.
RavuRiza::CFrame& StateFrame(RavuRiza::CScene& scene, std::uint16_t depth, RavuRiza::LayerType type, std::uint16_t state)
{
    RavuRiza::CLayer& layer = *scene.AddLayerAtDepth(depth, type);
    // Frames are only added while the layer has fewer than four, so frames it already holds are
    // kept. Each new frame spans just its own index: the third one added gets start and end 2.
    while (layer.m_Frames.size() < kStates) {
        auto frame = std::make_unique<RavuRiza::CFrame>();
        frame->m_StartFrame = frame->m_EndFrame = static_cast<std::uint16_t>(layer.m_Frames.size());
        layer.m_Frames.push_back(std::move(frame));
    }
    return *layer.m_Frames[state];
}

// Characters and sounds the movie does not define are left out, and so are "sounds"
// that name another kind of character.
void BuildFrame(RavuRiza::CScene& scene, const RavuRiza::CLib& library, const CButtonRecord& record, std::uint16_t state)
{
    // An id the library does not hold is skipped before any layer is made, so it leaves no empty
    // layer at its depth.
    RavuRiza::CLibItem* item = library.FindByID(record.m_CharacterID);
    if (!item)
        return;
    RavuRiza::CFrame& frame = StateFrame(scene, record.m_PlaceDepth, RavuRiza::kPlacementLayers, state);
    frame.m_Item = item;
    frame.m_PlaceObject.m_Matrix = record.m_Matrix.get();
    frame.m_PlaceObject.SetColorTransform(record.m_ColorTransform.get());
}

void BuildSoundFrame(RavuRiza::CScene& scene, const RavuRiza::CLib& library, std::uint16_t state, std::uint16_t sound,
                     const CSoundInfoItem* info)
{
    RavuRiza::CLibItem* item = library.FindByID(sound);
    if (!item || item->GetType() != RavuRiza::kSoundItem)
        return;
    // Every sound shares depth 0, but in the event-sound layers, apart from the placement layers.
    RavuRiza::CFrame& frame = StateFrame(scene, 0, RavuRiza::kEventSoundLayers, state);
    frame.m_Item = item;
    frame.m_PlaceObject.SetSoundInfo(info);
}

// States in a row that show the same thing become one span, as the authoring tool keeps
// them: a character shown up and over is one keyframe of two frames. Sounds stay one
// frame each, so that each state change plays its own.
void JoinEqualStates(RavuRiza::CLayer& layer)
{
    auto& frames = layer.m_Frames;
    // After a merge, `i` stays put, so the next frame is compared with the widened one. If up,
    // over and down show the same item with an equal placement, frame 0 ends at 1 and then at 2,
    // leaving two frames.
    for (std::size_t i = 1; i < frames.size();) {
        RavuRiza::CFrame& before = *frames[i - 1];
        const RavuRiza::CFrame& frame = *frames[i];
        // Frames with no item join whatever their placement data, since there is nothing to place.
        if (before.m_Item != frame.m_Item || (frame.m_Item && !before.m_PlaceObject.IsEqualTo(frame.m_PlaceObject))) {
            ++i;
            continue;
        }
        before.m_EndFrame = frame.m_EndFrame;
        frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

const CButtonRecordsItem* Records(const CTag* tag)
{
    if (const auto* button = dyn_cast<const CDefineButtonTag>(tag))
        return button->m_Characters.get();
    if (const auto* button = dyn_cast<const CDefineButton2Tag>(tag))
        return button->m_Characters.get();
    return nullptr;
}

} // namespace

void CButtonMigrator::BuildScene(const RavuRiza::CLibItem& button, RavuRiza::CScene& scene)
{
    const CTag* tag = button.GetTag();
    // Any other tag, or a missing tag, leaves the scene without frames or layers.
    if (!tag || (tag->m_TagCode != SwfTag::DefineButton && tag->m_TagCode != SwfTag::DefineButton2))
        return;
    const CButtonRecordsItem* records = Records(tag);
    if (!records)
        return;
    const RavuRiza::CLib& library = *button.m_Library;
    // The scene's four frames show nothing of their own; the layers below fill them.
    RavuRiza::CFrameSlice empty(*button.m_Library);
    for (std::uint16_t i = 0; i < kStates; ++i)
        scene.AddSlice(empty);
    for (int i = 0; i < records->GetSize(); ++i) {
        const auto* record = dyn_cast<const CButtonRecord>(records->GetItem(i));
        if (!record)
            continue;
        // A nonzero flag puts the record in that state; a record may fill several states of one
        // layer.
        const std::array<std::uint8_t, kStates> states = {record->m_StateUp, record->m_StateOver, record->m_StateDown,
                                                           record->m_StateHitTest};
        for (std::uint16_t state = 0; state < kStates; ++state)
            if (states[state])
                BuildFrame(scene, library, *record, state);
    }
    // Joining runs before any sound frame exists and only on placement layers, so sound layers
    // always keep one frame per state.
    for (const auto& layer : scene.GetLayers(RavuRiza::kPlacementLayers))
        JoinEqualStates(*layer);
    const auto* item = dyn_cast<const RavuRiza::CButtonLibItem>(&button);
    // Sounds are read only when the item is a button library item with a button sound tag.
    const auto* sounds = item ? dyn_cast<const CDefineButtonSoundTag>(item->m_SoundTag) : nullptr;
    if (!sounds)
        return;
    const std::array<std::pair<std::uint16_t, const CSoundInfoItem*>, kStates> entries = {{
        {sounds->m_ButtonSoundChar0, sounds->m_ButtonSoundInfo0.get()},
        {sounds->m_ButtonSoundChar1, sounds->m_ButtonSoundInfo1.get()},
        {sounds->m_ButtonSoundChar2, sounds->m_ButtonSoundInfo2.get()},
        {sounds->m_ButtonSoundChar3, sounds->m_ButtonSoundInfo3.get()},
    }};
    for (std::uint16_t state = 0; state < kStates; ++state)
        if (entries[state].first != 0)
            BuildSoundFrame(scene, library, state, entries[state].first, entries[state].second);
}

void CButtonMigrator::Migrate(CFrameMigrator& migrator, Fla::CSymbol* symbol)
{
    CConversion& conversion = *migrator.m_Conversion;
    const RavuRiza::CLibItem& button = *migrator.m_Item;
    const auto id = static_cast<int>(button.GetID());
    // The start and end messages bracket the scene's building and migration, both keyed by the
    // button's id.
    conversion.GetInterface()->SendMessage(LogStrings::strStartButton, id);
    RavuRiza::CScene scene;
    BuildScene(button, scene);
    conversion.MigrateSymbol(scene, symbol, button.GetID());
    conversion.GetInterface()->SendMessage(LogStrings::strEndButton, id);
}

void CButtonDetector::operator()(CFrameMigrator& migrator)
{
    CConversion& conversion = *migrator.m_Conversion;
    const CButtonTuning& options = conversion.GetTuning().button;
    // With buttons disabled, or with no item, neither a symbol nor an instance is made.
    if (!options.buttonsEnabled || !migrator.m_Item)
        return;
    const auto id = static_cast<std::uint16_t>(migrator.m_Item->GetID());
    Fla::CSymbol* symbol = conversion.m_SymbolPool.Find(id);
    // A symbol found in the pool is reused as it is, so the scene is built at most once per pool
    // entry.
    if (!symbol) {
        symbol = MakeSymbol(conversion, *migrator.m_Item, "Button ", Fla::CDocumentPage::Button,
                            options.createFolderForButtonInLib, options.GetLibFolder());
        CButtonMigrator().Migrate(migrator, symbol);
    }
    // Without a frame, the symbol is still made, but nothing is placed.
    if (!migrator.m_Frame)
        return;
    auto instance = std::make_unique<Fla::CPicButton>();
    instance->m_Symbol = &symbol->m_Resource;
    const AS::Tuning& scripts = conversion.GetTuning().script.scriptTuning;
    const CTag* tag = migrator.m_Item->GetTag();
    // Actions come from the tag kind that holds them; any other tag leaves the instance's script
    // source unset.
    if (const auto* button = dyn_cast<const CDefineButtonTag>(tag))
        instance->m_Script.m_Source =
            DistillButtonAction(scripts, button, conversion.GetInterface(), conversion.GetSwfVersion());
    else if (const auto* button2 = dyn_cast<const CDefineButton2Tag>(tag))
        instance->m_Script.m_Source =
            DistillButton2Action(scripts, button2, conversion.GetInterface(), conversion.GetSwfVersion());
    // The placement is applied before the instance is handed to the frame, which then owns it.
    DistillPlaceObjectForSymbol(instance.get(), migrator.m_PlaceObject);
    migrator.m_Frame->m_Placements.Add(std::move(instance));
}

std::unique_ptr<CDetector<CFrameMigrator>> CButtonDetector::Create()
{
    return std::make_unique<CButtonDetector>();
}

bool CButtonDetector::m_bRegistered = false;

} // namespace Tavro
