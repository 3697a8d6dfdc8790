#include "flaer/migrators/MorphDetector.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/movie/ValueItems.h"
#include "LowCore/shapes/MorphShapes.h"
#include "fla/document/Page.h"
#include "fla/instance/PlaceSymbol.h"
#include "fla/timeline/PicLayer.h"
#include "fla/timeline/PicPage.h"
#include "flaer/context/Conversion.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/migrators/MorphMigrator.h"
#include "flaer/migrators/Records.h"
#include "flaer/migrators/ScriptMigration.h"
#include "flaer/migrators/Symbols.h"
#include "flaer/model/Scene.h"

#include <algorithm>
#include <string>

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

// The clip that shows the morph on the migrator's frame as the movie shows it there.
CConversion::MorphClip ClipFor(const CFrameMigrator& migrator, std::uint16_t id)
{
    const std::uint16_t duration = migrator.m_Frame->m_Duration;
    // The tween over the whole morph, one frame longer than the frame, so that the
    // frame never shows its end.
    if (migrator.m_MorphStopsShort)
        return {id, CMorphMigrator::kStartRatio, CMorphMigrator::kEndRatio,
                static_cast<std::uint16_t>(std::min(duration, kLongestTween) + 1)};
    // A frame whose ratios were never read (a mask layer's, a button's) holds the one
    // its placement shows.
    if (migrator.m_MorphRatio < 0) {
        const std::uint16_t ratio = migrator.m_PlaceObject ? migrator.m_PlaceObject->m_Ratio : 0;
        return {id, ratio, ratio, 1};
    }
    const auto first = static_cast<std::uint16_t>(migrator.m_MorphRatio);
    if (migrator.m_MorphLastRatio < 0)
        return {id, first, first, 1};
    return {id, first, static_cast<std::uint16_t>(migrator.m_MorphLastRatio), std::max<std::uint16_t>(duration, 2)};
}

// A clip of the morph: one frame at one ratio, or a shape tween that steps evenly from
// the first ratio to the last and shows the last on the clip's last frame. The first
// clip of the whole morph's tween is "Morph <id>"; every other says what it shows.
Fla::CSymbol* MakeMorphClip(CFrameMigrator& migrator, const CDefineMorphShapeTag* tag,
                            const CConversion::MorphClip& clip)
{
    CConversion& conversion = *migrator.m_Conversion;
    const CMorphTuning& options = conversion.GetTuning().morph;
    const auto [id, first, last, length] = clip;
    std::string qualifier;
    if (first == last)
        qualifier = " at ratio " + std::to_string(first);
    else if (first != CMorphMigrator::kStartRatio || last != CMorphMigrator::kEndRatio ||
             conversion.m_SymbolPool.Contains(id))
        qualifier = " from ratio " + std::to_string(first) + " to " + std::to_string(last) + " over " +
                    std::to_string(length) + " frames";
    Fla::CSymbol* symbol = MakeSymbol(conversion, *migrator.m_Item, "Morph ", Fla::CDocumentPage::MovieClip,
                                      options.createFolderForMorphInLib, options.GetLibFolder(), qualifier);
    conversion.m_MorphClips.Add(clip, symbol);
    Fla::CPicLayer* layer = FirstLayerOf(conversion, *symbol);
    Fla::CPicFrame* start = layer->AddFrame();
    Fla::CPicFrame* end = nullptr;
    if (length > 1) {
        start->m_Duration = static_cast<std::uint16_t>(length - 1);
        start->SetTween(Fla::ShapeTween, 0);
        end = layer->AddFrame();
    }
    CMorphMigrator::Migrate(&conversion, tag, {start, end}, {nullptr, nullptr}, {first, last});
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
    const auto* tag = migrator.m_Item ? dyn_cast<const CDefineMorphShapeTag>(migrator.m_Item->GetTag()) : nullptr;
    if (!conversion.GetTuning().morph.morphsEnabled || !tag)
        return;
    CFrameMigrator::PendingMorph& pending = migrator.m_PendingMorph;
    const auto id = static_cast<std::uint16_t>(migrator.m_Item->GetID());
    Fla::CPicFrame* frame = migrator.m_Frame;
    if (frame && MayDrawIntoFrame(migrator)) {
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
    if (!frame) {
        // The library pass is for what the timelines left out; its clip is the tween as
        // long as a symbol's can be.
        if (!conversion.m_SymbolPool.Find(id) && !conversion.m_DrawnIntoFrames.count(id))
            MakeMorphClip(migrator, tag,
                          {id, CMorphMigrator::kStartRatio, CMorphMigrator::kEndRatio, kLibraryTweenLength + 1});
        return;
    }
    const CConversion::MorphClip clip = ClipFor(migrator, id);
    Fla::CSymbol* symbol = conversion.m_MorphClips.Find(clip);
    if (!symbol)
        symbol = MakeMorphClip(migrator, tag, clip);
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
