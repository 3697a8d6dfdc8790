/*
 * Builds what a placed sprite (or the library's pass over it) becomes in the document.
 * CSpriteDetector::operator() hands each sprite item to a CSpriteProcessor, and its Process picks
 * one outcome by checking in order: the detector's class set, the component page pool, the symbol
 * pool, the export name (skipped parts, ActionScript 2 classes, known components), then the
 * component and sprite options. CSpriteMigrator makes the symbol by filling its timeline from the
 * sprite's scene and then adding an init-clip frame for its DoInitAction script. The class set
 * lives in the detector, so a sprite that became a class stays skipped on every later placement.
 */
#include "flaer/migrators/SpriteDetector.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/ClassCast.h"
#include "LowCoreBase/base/Interface.h"
#include "fla/component/PicSwf.h"
#include "fla/component/SwfPage.h"
#include "fla/document/Fla.h"
#include "fla/document/Page.h"
#include "fla/instance/PlaceSymbol.h"
#include "fla/timeline/PicLayer.h"
#include "fla/timeline/PicPage.h"
#include "flaer/context/Conversion.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/log/LogStrings.h"
#include "flaer/migrators/Component.h"
#include "flaer/migrators/Records.h"
#include "flaer/migrators/ScriptMigration.h"
#include "flaer/migrators/Symbols.h"
#include "flaer/model/Library.h"
#include "swc/store/db.h"
#include "swc/store/fill_swf_page.h"

namespace Tavro {

namespace {

// Tested as a prefix with rfind(…, 0); sizeof minus one gives its length without the terminating
// null.
constexpr char kPackagesPrefix[] = "__Packages.";
// The standard classes of the authoring tool live in this package.
constexpr char kStandardPackage[] = "mx.";

} // namespace

Fla::CSymbol* CSpriteMigrator::Migrate(RavuRiza::CSpriteLibItem* sprite, const std::optional<std::string>& initText)
{
    CConversion& conversion = *m_Conversion;
    const CSpriteTuning& options = conversion.GetTuning().sprite;
    // MakeSymbol pools the symbol under the sprite's id, and that is what lets later placements
    // reuse it through the symbol pool in Process.
    Fla::CSymbol* symbol = MakeSymbol(conversion, *sprite, "Sprite ", Fla::CDocumentPage::MovieClip,
                                      options.createFolderForSpriteInLib, options.GetLibFolder());
    const auto id = static_cast<int>(sprite->GetID());
    conversion.GetInterface()->SendMessage(LogStrings::strStartSprite, id);
    // The scene fills the timeline before the init-clip frame is made, so CreateInitClipFrame sees
    // the sprite's own layers and can tell a lone blank layer apart.
    conversion.MigrateSymbol(sprite->m_Scene, symbol, sprite->GetID());
    if (sprite->m_InitActions) {
        Fla::CPicFrame* frame = CreateInitClipFrame(conversion.GetTuning().script, symbol->m_Timeline);
        frame->m_Script.m_Source =
            initText ? *initText
                     : DistillDoInitActions(*conversion.GetClasses(), conversion.GetTuning().script.scriptTuning,
                                            sprite->m_InitActions, conversion.GetInterface(),
                                            conversion.GetSwfVersion(), sprite->m_InitOrder);
    }
    conversion.GetInterface()->SendMessage(LogStrings::strEndSprite, id);
    return symbol;
}

namespace {

// A layer with no frames at all also counts as showing nothing.
bool ShowsNothing(const Fla::CPicLayer& layer)
{
    for (std::size_t i = 0; i < layer.GetFrameCount(); ++i) {
        const Fla::CPicFrame& frame = *layer.GetFrame(i);
        if (frame.m_Placements.GetSize() != 0 || !frame.m_Shape.m_Edges.empty() || !frame.m_Script.m_Source.empty() ||
            !frame.m_Label.empty() || frame.m_Sound)
            return false;
    }
    return true;
}

} // namespace

Fla::CPicFrame* CSpriteMigrator::CreateInitClipFrame(const CScriptTuning& options, Fla::CPicPage& page)
{
    // Starts at the page's top-level layers and moves into the scripts folder's children when the
    // options ask for a folder.
    Fla::CPicLayerList* target = &page.GetLayers();
    // The timeline of an empty sprite is one blank layer that keeps its length: the
    // script takes that layer over rather than stand beside it.
    if (!options.createFolderForScript && target->GetSize() == 1 && ShowsNothing(*(*target)[0])) {
        Fla::CPicLayer* layer = (*target)[0];
        layer->m_Name = options.initLayerNameForScript;
        return layer->GetFirstFrame();
    }
    if (options.createFolderForScript) {
        Fla::CPicLayer* folder = nullptr;
        // There is no break, so when several folders carry the name, the last one is used.
        for (std::size_t i = 0; i < target->GetSize(); ++i) {
            Fla::CPicLayer* layer = (*target)[i];
            if (layer->GetLayerType() == Fla::kFolderLayer && layer->m_Name == options.folderNameForScript)
                folder = layer;
        }
        if (!folder) {
            // A missing folder is appended after the existing layers.
            folder = target->Add();
            folder->SetLayerType(Fla::kFolderLayer);
            folder->m_Name = options.folderNameForScript;
        }
        target = &folder->GetChildren();
    }
    // The new layer goes after every existing layer in the target list, so it ends up as the last
    // one.
    Fla::CPicLayer* layer = target->Add();
    layer->m_Name = options.initLayerNameForScript;
    return layer->GetFirstFrame();
}

void CSpriteProcessor::Process()
{
    CConversion& conversion = *m_Migrator.m_Conversion;
    const Tuning& tuning = conversion.GetTuning();
    const std::uint32_t id = m_Sprite.GetID();
    // A sprite whose init script went into the class table gets no symbol and no instance, on this
    // placement or any later one.
    if (m_Classes.count(id))
        return;
    // A sprite already made into a compiled-clip page is only placed again; its symbol is never
    // made.
    if (Fla::CSwfPage* page = conversion.m_ComponentPagePool.Find(static_cast<std::uint16_t>(id))) {
        PlaceKnownComponent(page);
        return;
    }
    const RavuRiza::CPlaceObject* placement = m_Migrator.m_PlaceObject;
    // Clip actions that also hold a script stay a script: as parameters it would be lost.
    const bool componentLike =
        placement && Component::HoldsOnlyParameters(placement->GetClipActions(), conversion.GetSwfVersion());
    // Once a symbol exists, only the current placement decides between parameters and a script.
    if (Fla::CSymbol* symbol = conversion.m_SymbolPool.Find(static_cast<std::uint16_t>(id))) {
        if (componentLike)
            PlaceSpriteComponent(symbol);
        else
            PlaceSprite(symbol);
        return;
    }
    // Stays empty unless MigrateActionScript2 hands back a script that defined no class.
    std::optional<std::string> initText;
    const std::string& name = m_Sprite.m_ExportName;
    if (!name.empty()) {
        // These names are merged in by MigrateKnownComponent from the packages it fills, so the
        // parts of a known component are not converted again.
        if (tuning.component.skipComponentParts && conversion.m_SkippedExportNames.count(name))
            return;
        if (m_Sprite.m_InitActions) {
            // The id is recorded so that the early return above catches every later placement of
            // this sprite.
            if (MigrateActionScript2(initText)) {
                m_Classes.insert(id);
                return;
            }
            if (MigrateKnownComponent())
                return;
        }
    }
    // If the parameters fail to decode, the symbol is still placed, and its clip events become a
    // script instead.
    if (componentLike && tuning.component.componentsEnabled) {
        Fla::CSymbol* symbol = CSpriteMigrator(&conversion).Migrate(&m_Sprite, initText);
        if (Component::DecodeParams(symbol->m_Entry.m_Parameters, placement->GetClipActions(),
                                    conversion.GetSwfVersion(), conversion.GetDocument()->GetIdentifiers()))
            PlaceSpriteComponent(symbol);
        else
            PlaceSprite(symbol);
        return;
    }
    // A component-like sprite with components disabled reaches this line too and becomes a plain
    // sprite, or nothing when sprites are disabled.
    if (tuning.sprite.spritesEnabled)
        PlaceSprite(CSpriteMigrator(&conversion).Migrate(&m_Sprite, initText));
}

// Returns true once the sprite stands as a compiled-clip page, even with no frame to place it on,
// so Process makes no symbol for it.
bool CSpriteProcessor::MigrateKnownComponent()
{
    CConversion& conversion = *m_Migrator.m_Conversion;
    if (!conversion.GetTuning().component.componentsEnabled)
        return false;
    const auto id = static_cast<std::uint16_t>(m_Sprite.GetID());
    Fla::CSwfPage* page = conversion.m_ComponentPagePool.Find(id);
    if (!page) {
        // Detect's empty result, or a class the store has no package for, leaves the sprite to be
        // converted as a sprite.
        const std::string className = Component::Detect(m_Sprite.m_ExportName, m_Sprite.m_InitActions->m_Actions.get());
        if (className.empty() || !swc::db::is_in_db(className))
            return false;
        // Declining the version feature also falls back to a sprite.
        if (!conversion.GetEnquirer().Confirm(Fla::CStream::Version2, VersionFeature::Components))
            return false;
        Fla::CSwfPageFactory& pages = conversion.GetDocument()->m_SwfPages;
        page = pages.Adopt(pages.Fabricate(Fla::MediaSwfEmpty));
        // A page the package could not fill completely would stand in the library as
        // a broken component: the sprite is converted as a sprite instead.
        if (!page || !swc::fill_swf_page(className, *page)) {
            pages.Discard(page);
            return false;
        }
        // The page is pooled only after it has been filled completely, so a later placement never
        // finds a half-made page.
        conversion.m_ComponentPagePool.Add(id, page);
        conversion.m_SkippedExportNames.merge(Component::GetItemsToIgnore(page->m_Node));
    }
    // In the library pass there is no frame: the page is made and pooled, and nothing is placed.
    if (m_Migrator.m_Frame)
        PlaceKnownComponent(page);
    return true;
}

void CSpriteProcessor::PlaceKnownComponent(Fla::CSwfPage* page)
{
    const RavuRiza::CPlaceObject* placement = m_Migrator.m_PlaceObject;
    Fla::CPicFrame* frame = m_Migrator.m_Frame;
    // Both a placement and a frame are needed; otherwise nothing is added.
    if (!placement || !frame)
        return;
    const CConversion& conversion = *m_Migrator.m_Conversion;
    auto instance = std::make_unique<Fla::CPicSwf>();
    instance->SetSwf(page);
    DistillPlaceObjectForObject(instance.get(), placement);
    // Parameters are decoded whether or not the clip actions hold anything besides them; the
    // warning only reports what is dropped.
    if (placement->GetClipActions()) {
        const CClipActionsItem* actions = placement->GetClipActions();
        Component::DecodeParams(instance->m_Parameters, actions, conversion.GetSwfVersion(),
                                conversion.GetDocument()->GetIdentifiers());
        // A compiled clip's instance carries parameters, never a script: whatever else
        // its clip events did is lost, and the user is told.
        if (!Component::HoldsOnlyParameters(actions, conversion.GetSwfVersion())) {
            const std::string name = placement->GetName();
            conversion.GetInterface()->SendWarning(
                "Component %s (sprite #%u)%s%s%s: the clip-event script of its placement is left out; only its "
                "parameters are kept.",
                m_Sprite.m_ExportName.c_str(), static_cast<unsigned>(m_Sprite.GetID()),
                name.empty() ? "" : " placed as \"", name.c_str(), name.empty() ? "" : "\"");
        }
    }
    frame->m_Placements.Add(std::move(instance));
}

// Returns true when the sprite needs no symbol, and false when the sprite should go on through the
// other checks.
bool CSpriteProcessor::MigrateActionScript2(std::optional<std::string>& text)
{
    CConversion& conversion = *m_Migrator.m_Conversion;
    const CScriptTuning& options = conversion.GetTuning().script;
    const std::string& name = m_Sprite.m_ExportName;
    if (!options.scriptTuning.decompileScripts || name.rfind(kPackagesPrefix, 0) != 0)
        return false;
    // For "__Packages.mx.controls.Button" the compare starts at offset 11 and checks 3 characters
    // against "mx.", so a standard class counts as handled with nothing converted.
    if (!options.convertStandardClasses &&
        name.compare(sizeof kPackagesPrefix - 1, sizeof kStandardPackage - 1, kStandardPackage) == 0)
        return true;
    text = DistillDoInitActions(&conversion, m_Sprite.m_InitActions, m_Sprite.m_InitOrder);
    // An empty result counts as handled. A non-empty one stays in `text`, and false sends it on to
    // CSpriteMigrator::Migrate.
    return text->empty();
}

void CSpriteProcessor::PlaceSprite(Fla::CSymbol* symbol)
{
    PlaceInstance(symbol, false);
}

void CSpriteProcessor::PlaceSpriteComponent(Fla::CSymbol* symbol)
{
    PlaceInstance(symbol, true);
}

// `withParameters` chooses whether the placement's clip actions become the instance's parameters
// or its script.
void CSpriteProcessor::PlaceInstance(Fla::CSymbol* symbol, bool withParameters)
{
    Fla::CPicFrame* frame = m_Migrator.m_Frame;
    // Without a frame (the library pass) nothing is placed, but a symbol made by the caller stays
    // in the library.
    if (!frame)
        return;
    const CConversion& conversion = *m_Migrator.m_Conversion;
    auto instance = std::make_unique<Fla::CPicSprite>();
    // The instance points at the symbol's resource, which the symbol owns; the symbol is not
    // copied.
    instance->m_Symbol = &symbol->m_Resource;
    const RavuRiza::CPlaceObject* placement = m_Migrator.m_PlaceObject;
    if (placement)
        DistillPlaceObjectForSymbol(instance.get(), placement);
    // Clip actions fill only one of the two: with parameters the instance gets no script, and
    // without them it gets no parameters.
    if (placement && placement->GetClipActions()) {
        const CClipActionsItem* clip = placement->GetClipActions();
        if (withParameters)
            Component::DecodeParams(instance->m_Parameters, clip, conversion.GetSwfVersion(),
                                    conversion.GetDocument()->GetIdentifiers());
        else
            instance->m_Script.m_Source = DistillClipAction(conversion.GetTuning().script.scriptTuning, clip,
                                                            conversion.GetInterface(), conversion.GetSwfVersion());
    }
    frame->m_Placements.Add(std::move(instance));
}

void CSpriteDetector::operator()(CFrameMigrator& migrator)
{
    // Items that are not sprites are ignored by this detector.
    if (auto* sprite = dyn_cast<RavuRiza::CSpriteLibItem>(migrator.m_Item))
        CSpriteProcessor(migrator, *sprite, m_Classes).Process();
}

std::unique_ptr<CDetector<CFrameMigrator>> CSpriteDetector::Create()
{
    return std::make_unique<CSpriteDetector>();
}

bool CSpriteDetector::m_bRegistered = false;

} // namespace Tavro
