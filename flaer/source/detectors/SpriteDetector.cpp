/*
 * Converts sprite library items met on a frame. CSpriteDetector hands each sprite to a fresh
 * CSpriteProcessor. The processor skips sprites known to hold ActionScript 2 classes, places again
 * a symbol already in the symbol pool, or builds a movie-clip symbol with CSpriteMigrator and
 * places an instance of it. m_Classes, the detector's set of class-sprite ids, is shared by every
 * processor, so a class sprite is recognised on later frames without being distilled again.
 */
#include "detectors/SpriteDetector.h"

#include "base/Interface.h"
#include "convert/LogStrings.h"
#include "detectors/FrameMigrator.h"
#include "detectors/Symbols.h"
#include "distiller/Distiller.h"
#include "document/Page.h"
#include "instance/PlaceSymbol.h"
#include "model/Library.h"
#include "records/Records.h"
#include "scripts/ScriptMigration.h"
#include "timeline/PicLayer.h"
#include "timeline/PicPage.h"

namespace Tavro {

namespace {

constexpr char kPackagesPrefix[] = "__Packages.";
// The standard classes of the authoring tool live in this package.
constexpr char kStandardPackage[] = "mx.";

} // namespace

Fla::CSymbol* CSpriteMigrator::Migrate(RavuRiza::CSpriteLibItem* sprite, const std::optional<std::string>& initText)
{
    CDistiller& distiller = *m_Distiller;
    const CSpriteTuning& options = distiller.GetTuning().sprite;
    Fla::CSymbol* symbol = MakeSymbol(distiller, *sprite, "Sprite ", Fla::CDocumentPage::MovieClip,
                                      options.createFolderForSpriteInLib, options.GetLibFolder());
    const auto id = static_cast<int>(sprite->GetID());
    distiller.GetInterface()->SendMessage(LogStrings::strStartSprite, id);
    distiller.MigrateSymbol(sprite->m_Scene, symbol, sprite->GetID());
    // Script text already distilled by MigrateActionScript2 is reused, so the init actions are not
    // distilled twice.
    if (sprite->m_InitActions) {
        Fla::CPicFrame* frame = CreateInitClipFrame(distiller.GetTuning().script, symbol->m_Timeline);
        frame->m_Script.m_Source =
            initText ? *initText
                     : DistillDoInitActions(*distiller.GetClasses(), distiller.GetTuning().script.scriptTuning,
                                            sprite->m_InitActions, distiller.GetInterface(),
                                            distiller.GetSwfVersion(), sprite->m_InitOrder);
    }
    distiller.GetInterface()->SendMessage(LogStrings::strEndSprite, id);
    return symbol;
}

Fla::CPicFrame* CSpriteMigrator::CreateInitClipFrame(const CScriptTuning& options, Fla::CPicPage& page)
{
    Fla::CPicLayerList* target = &page.GetLayers();
    if (options.createFolderForScript) {
        Fla::CPicLayer* folder = nullptr;
        // There is no break: when several folder layers share the name, the last one found
        // receives the layer.
        for (std::size_t i = 0; i < target->GetSize(); ++i) {
            Fla::CPicLayer* layer = (*target)[i];
            if (layer->GetLayerType() == Fla::kFolderLayer && layer->m_Name == options.folderNameForScript)
                folder = layer;
        }
        if (!folder) {
            folder = target->Add();
            folder->SetLayerType(Fla::kFolderLayer);
            folder->m_Name = options.folderNameForScript;
        }
        target = &folder->GetChildren();
    }
    Fla::CPicLayer* layer = target->Add();
    layer->m_Name = options.initLayerNameForScript;
    return layer->GetFirstFrame();
}

void CSpriteProcessor::Process()
{
    CDistiller& distiller = *m_Migrator.m_Distiller;
    const Tuning& tuning = distiller.GetTuning();
    const std::uint32_t id = m_Sprite.GetID();
    // Order matters here. Class sprites produce nothing, and a symbol already in the pool is
    // placed again without rebuilding. Only after both checks is the export name looked at.
    if (m_Classes.count(id))
        return;
    // The pool is keyed by 16-bit ids, so the id is narrowed for the lookup.
    if (Fla::CSymbol* symbol = distiller.m_SymbolPool.Find(static_cast<std::uint16_t>(id))) {
        PlaceSprite(symbol);
        return;
    }
    std::optional<std::string> initText;
    const std::string& name = m_Sprite.m_ExportName;
    if (!name.empty()) {
        if (tuning.component.skipComponentParts && distiller.m_SkippedExportNames.count(name))
            return;
        if (m_Sprite.m_InitActions && MigrateActionScript2(initText)) {
            m_Classes.insert(id);
            return;
        }
    }
    if (tuning.sprite.spritesEnabled)
        PlaceSprite(CSpriteMigrator(&distiller).Migrate(&m_Sprite, initText));
}

bool CSpriteProcessor::MigrateActionScript2(std::optional<std::string>& text)
{
    CDistiller& distiller = *m_Migrator.m_Distiller;
    const CScriptTuning& options = distiller.GetTuning().script;
    const std::string& name = m_Sprite.m_ExportName;
    // rfind at position 0 is a starts-with test.
    if (!options.scriptTuning.decompileScripts || name.rfind(kPackagesPrefix, 0) != 0)
        return false;
    // sizeof minus one gives the lengths without the terminator, 11 and 3, so this matches names
    // starting "__Packages.mx.".
    if (!options.convertStandardClasses &&
        name.compare(sizeof kPackagesPrefix - 1, sizeof kStandardPackage - 1, kStandardPackage) == 0)
        return true;
    // An empty result means the sprite is handled as a class; otherwise the text stays in `text`
    // and becomes the init-clip script of the symbol Process then builds.
    text = DistillDoInitActions(&distiller, m_Sprite.m_InitActions, m_Sprite.m_InitOrder);
    return text->empty();
}

void CSpriteProcessor::PlaceSprite(Fla::CSymbol* symbol)
{
    Fla::CPicFrame* frame = m_Migrator.m_Frame;
    // Without a frame to place on, the sprite is still converted but no instance is added.
    if (!frame)
        return;
    const CDistiller& distiller = *m_Migrator.m_Distiller;
    auto instance = std::make_unique<Fla::CPicSprite>();
    instance->m_Symbol = &symbol->m_Resource;
    // Placement details and clip actions come only from a PlaceObject record, when the migrator
    // has one.
    if (const RavuRiza::CPlaceObject* placement = m_Migrator.m_PlaceObject) {
        DistillPlaceObjectForSymbol(instance.get(), placement);
        if (placement->m_ClipActions)
            instance->m_Script.m_Source = DistillClipAction(distiller.GetTuning().script.scriptTuning,
                                                            placement->m_ClipActions.get(), distiller.GetInterface(),
                                                            distiller.GetSwfVersion());
    }
    frame->m_Placements.Add(std::move(instance));
}

void CSpriteDetector::operator()(CFrameMigrator& migrator)
{
    // dynamic_cast lets every other library item pass untouched.
    if (auto* sprite = dynamic_cast<RavuRiza::CSpriteLibItem*>(migrator.m_Item))
        CSpriteProcessor(migrator, *sprite, m_Classes).Process();
}

std::unique_ptr<CDetector<CFrameMigrator>> CSpriteDetector::Create()
{
    return std::make_unique<CSpriteDetector>();
}

bool CSpriteDetector::m_bRegistered = false;

} // namespace Tavro
