#include "flaer/migrators/MorphDetector.h"

#include "flaer/context/Conversion.h"
#include "flaer/context/FrameMigrator.h"
#include "fla/document/Page.h"
#include "fla/instance/PlaceSymbol.h"
#include "flaer/migrators/MorphMigrator.h"
#include "flaer/migrators/Records.h"
#include "flaer/migrators/ScriptMigration.h"
#include "flaer/migrators/Symbols.h"
#include "flaer/model/Scene.h"
#include "LowCore/movie/ValueItems.h"
#include "LowCore/shapes/MorphShapes.h"
#include "fla/timeline/PicLayer.h"
#include "fla/timeline/PicPage.h"

#include <algorithm>

namespace Tavro {

namespace {

// The length of the tween in a symbol made from a morph placed nowhere.
constexpr std::uint16_t kLibraryTweenLength = 0x7FFF;
// A symbol's tween and its end keyframe fit the last frame number there is.
constexpr std::uint16_t kLongestTween = 0xFFFE;

// A keyframe of a tween, or a keyframe that shows the morph at one ratio.
bool MayDrawIntoFrame(const CFrameMigrator& migrator)
{
    return migrator.CanInsertToFrame() &&
           (migrator.m_Frame->GetTweenType() == Fla::ShapeTween || migrator.m_MorphRatio >= 0) &&
           MayDrawMorphIntoFrames(migrator.m_Conversion, migrator.m_Item, migrator.m_PlaceObject);
}

// "Morph <id>": a clip whose one layer holds the tween, `duration` frames, and its end.
Fla::CSymbol* MakeMorphSymbol(CFrameMigrator& migrator, const CDefineMorphShapeTag* tag, std::uint16_t duration)
{
    CConversion& conversion = *migrator.m_Conversion;
    const CMorphTuning& options = conversion.GetTuning().morph;
    Fla::CSymbol* symbol = MakeSymbol(conversion, *migrator.m_Item, "Morph ", Fla::CDocumentPage::MovieClip,
                                      options.createFolderForMorphInLib, options.GetLibFolder());
    Fla::CPicLayer* layer = FirstLayerOf(conversion, *symbol);
    Fla::CPicFrame* start = layer->AddFrame();
    start->m_Duration = duration;
    start->SetTween(Fla::ShapeTween, 0);
    Fla::CPicFrame* end = layer->AddFrame();
    CMorphMigrator::Migrate(&conversion, tag, {start, end}, {nullptr, nullptr});
    return symbol;
}

} // namespace

bool MayDrawMorphIntoFrames(CConversion* conversion, RavuRiza::CLibItem* item, const RavuRiza::CPlaceObject* placement)
{
    return CanInsertToFrame(conversion, item, Fla::ShapeTween) && !conversion->GetTuning().morph.morphToLibrary &&
           placement && (!placement->GetColorTransform() || placement->GetColorTransform()->IsIdentity()) &&
           !HasInstanceEffects(*placement) && placement->GetName().empty() &&
           (!placement->m_Matrix || placement->m_Matrix->IsIdentity());
}

void CMorphDetector::operator()(CFrameMigrator& migrator)
{
    CConversion& conversion = *migrator.m_Conversion;
    const auto* tag = migrator.m_Item ? dynamic_cast<const CDefineMorphShapeTag*>(migrator.m_Item->GetTag()) : nullptr;
    if (!conversion.GetTuning().morph.morphsEnabled || !tag)
        return;
    CFrameMigrator::PendingMorph& pending = migrator.m_PendingMorph;
    const auto id = static_cast<std::uint16_t>(migrator.m_Item->GetID());
    Fla::CSymbol* symbol = conversion.m_SymbolPool.Find(id);
    if (!symbol) {
        if (migrator.m_Frame && MayDrawIntoFrame(migrator)) {
            Fla::CPicFrame* frame = migrator.m_Frame;
            const bool atRatio = migrator.m_MorphRatio >= 0;
            const auto ratio = static_cast<std::uint16_t>(migrator.m_MorphRatio);
            // A keyframe at one ratio starts a tween only where the timeline made it one.
            const bool startsTween = frame->GetTweenType() == Fla::ShapeTween;
            if (pending.tag == tag) {
                CMorphMigrator::Migrate(&conversion, tag, {pending.drawn ? nullptr : pending.frame, frame},
                                        {pending.placement, migrator.m_PlaceObject},
                                        {pending.ratio, atRatio ? ratio : CMorphMigrator::kEndRatio});
                pending = {};
                conversion.m_DrawnIntoFrames.insert(id);
                if (atRatio && startsTween) {
                    pending = {tag, frame, migrator.m_PlaceObject, ratio, true};
                    return;
                }
                // The end keyframe closes the tween and starts none, as in the
                // authoring tool's own documents.
                frame->SetTween(Fla::NoTween, 0);
            } else if (startsTween) {
                pending = {tag, frame, migrator.m_PlaceObject, atRatio ? ratio : CMorphMigrator::kStartRatio, false};
                frame->SetTween(Fla::ShapeTween, 0);
            } else {
                pending = {};
                CMorphMigrator::Migrate(&conversion, tag, {frame, nullptr}, {migrator.m_PlaceObject, nullptr},
                                        {ratio, ratio});
                conversion.m_DrawnIntoFrames.insert(id);
            }
            return;
        }
        pending = {};
        // The library pass (no frame) is for what the timelines left out.
        if (!migrator.m_Frame && conversion.m_DrawnIntoFrames.count(id))
            return;
        // The clip plays its tween while the frame shows it and reaches the end on the
        // frame's last frame, as the movie does, or one step after it when the movie
        // stops short of the end.
        std::uint16_t tween = kLibraryTweenLength;
        if (const Fla::CPicFrame* frame = migrator.m_Frame)
            tween = static_cast<std::uint16_t>(migrator.m_MorphStopsShort ? std::min(frame->m_Duration, kLongestTween)
                                                                           : std::max(1, frame->m_Duration - 1));
        symbol = MakeMorphSymbol(migrator, tag, tween);
    }
    Fla::CPicFrame* frame = migrator.m_Frame;
    if (!frame)
        return;
    auto instance = std::make_unique<Fla::CPicSprite>();
    instance->m_Symbol = &symbol->m_Resource;
    if (const RavuRiza::CPlaceObject* placement = migrator.m_PlaceObject) {
        DistillPlaceObjectForSymbol(instance.get(), placement);
        const AS::Tuning& scripts = conversion.GetTuning().script.scriptTuning;
        if (placement->GetClipActions() && scripts.decompileScripts)
            instance->m_Script.m_Source = DistillClipAction(scripts, placement->GetClipActions(),
                                                            conversion.GetInterface(), conversion.GetSwfVersion());
    }
    frame->m_Placements.Add(std::move(instance));
    if (frame->GetTweenType() == Fla::ShapeTween)
        frame->SetTween(Fla::NoTween, 0);
}

} // namespace Tavro
