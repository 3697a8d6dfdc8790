/*
 * Finds what the conversion drops and warns about each kind once. ReportLeftOut walks the movie's
 * tags, descending into sprites, setting bits in a Found set and counting ActionScript 3. When the
 * document's version is below Version3, it also walks every page's and symbol's timeline for
 * placed symbols with filters or blend modes. It then sends the ActionScript 3 warning and one
 * warning per set bit, in the order of the LeftOut enum.
 */
#include "flaer/convert/LeftOut.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Limits.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/Filters.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Counted.h"
#include "LowCoreBase/base/Interface.h"
#include "fla/document/Fla.h"
#include "fla/document/Page.h"
#include "fla/instance/PlaceSymbol.h"
#include "fla/timeline/PicLayer.h"
#include "fla/timeline/PicPage.h"

#include <bitset>

namespace Tavro {

namespace {

// Each kind indexes both the Found bitset and kTexts; kLeftOutKinds counts them, so a new kind
// goes before it, with its text at the same position.
enum LeftOut : std::size_t {
    kButtonColorTransforms,
    kButtonStateFilters,
    kBitmapCaching,
    kPlacementSettings,
    kScalingGrids,
    kFilters,
    kBlendModes,
    kFilterStandIns,
    kLeftOutKinds,
};

// Each text gets version + 5 as its int argument; only the filter and blend mode texts print it.
// Version3 prints 8, which matches their "version 8".
constexpr const char* kTexts[kLeftOutKinds] = {
    "Colour transforms of buttons are not converted; the document leaves them out.",
    "Filters and blend modes of button states are not converted; the document leaves them out.",
    "Runtime bitmap caching of placements is not converted; the document leaves it out.",
    "Visibility, background colours and class names of placements are not converted; the document leaves them out.",
    "Scaling grids are not converted; the document leaves them out.",
    "Filters are kept from authoring version 8 on; the document, saved for version %d, leaves them out.",
    "Blend modes are kept from authoring version 8 on; the document, saved for version %d, leaves them out.",
    "Convolution and colour-matrix filters have no counterpart; the document keeps an empty colour adjustment "
    "filter in their place.",
};

using Found = std::bitset<kLeftOutKinds>;

// What a movie holds of ActionScript 3, which no document of this conversion runs.
struct ActionScript3 {
    int blocks = 0;          // of bytecode
    bool marked = false;     // the movie says it runs ActionScript 3
};

void ScanButton(const CDefineButton2Tag& button, Found& found)
{
    // A button without records, or a record of another type, finds nothing.
    const CButtonRecordsItem* records = button.m_Characters.get();
    for (int i = 0; records && i < records->GetSize(); ++i)
        if (const auto* record = dyn_cast<const CButtonRecord>(records->GetItem(i)))
            if ((record->m_FilterList && record->m_FilterList->GetSize() > 0) ||
                (record->m_HasBlendMode && record->m_BlendMode > 1))
                found.set(kButtonStateFilters);
}

bool HasFilterWithoutCounterpart(const CFilterListItem* filters)
{
    // Only convolution and colour-matrix filters set kFilterStandIns; other filters set no bit
    // here.
    for (int i = 0; filters && i < filters->GetSize(); ++i)
        if (const auto* entry = dyn_cast<const CFilterItem>(filters->GetItem(i)))
            if (entry->m_FilterType == CFilterItem::Convolution || entry->m_FilterType == CFilterItem::ColorMatrix)
                return true;
    return false;
}

void ScanTags(const CTagsItem* tags, Found& found, ActionScript3& code, int depth)
{
    // kMaxNesting bounds the recursion through nested sprites; deeper sprites are not scanned.
    if (!tags || depth > Limits::kMaxNesting)
        return;
    for (int i = 0; i < tags->GetSize(); ++i) {
        const auto* tag = dyn_cast<const CTag>(tags->GetItem(i));
        if (!tag)
            continue;
        switch (tag->m_TagCode) {
        case SwfTag::DefineButtonCxform:
            found.set(kButtonColorTransforms);
            break;
        case SwfTag::DefineButton2:
            if (const auto* button = dyn_cast<const CDefineButton2Tag>(tag))
                ScanButton(*button, found);
            break;
        case SwfTag::DefineScalingGrid:
            found.set(kScalingGrids);
            break;
        case SwfTag::PlaceObject3:
            if (const auto* place = dyn_cast<const CPlaceObject3Tag>(tag)) {
                if (place->m_HasCacheAsBitmap && place->m_BitmapCache)
                    found.set(kBitmapCaching);
                if (place->m_HasVisible || place->m_BackgroundColor || place->m_ClassName)
                    found.set(kPlacementSettings);
                if (HasFilterWithoutCounterpart(place->m_FilterList.get()))
                    found.set(kFilterStandIns);
            }
            break;
        case SwfTag::DefineSprite:
            if (const auto* sprite = dyn_cast<const CDefineSpriteTag>(tag))
                ScanTags(sprite->m_Tags.get(), found, code, depth + 1);
            break;
        case SwfTag::DoABC:
        case SwfTag::DoABC2:
            // Each DoABC or DoABC2 tag is one block of bytecode.
            ++code.blocks;
            break;
        case SwfTag::FileAttributes:
            if (const auto* attributes = dyn_cast<const CFileAttributesTag>(tag))
                code.marked = code.marked || attributes->IsActionScript3();
            break;
        default:
            break;
        }
    }
}

void ScanLayers(const Fla::CPicLayerList& layers, Found& found)
{
    for (std::size_t l = 0; l < layers.GetSize(); ++l) {
        const Fla::CPicLayer& layer = *layers[l];
        for (std::size_t f = 0; f < layer.GetFrameCount(); ++f) {
            const Fla::CPlaceObjectList& placed = layer.GetFrame(f)->m_Placements;
            for (std::size_t p = 0; p < placed.GetSize(); ++p)
                if (const auto* instance = dynamic_cast<const Fla::CPlaceSymbol*>(placed[p])) {
                    if (!instance->m_Filters.empty())
                        found.set(kFilters);
                    if (instance->m_BlendMode > 1)
                        found.set(kBlendModes);
                }
        }
        // Child layers are scanned by recursion.
        ScanLayers(layer.GetChildren(), found);
    }
}

void ReportActionScript3(const ActionScript3& code, CInterface* iface)
{
    // When bytecode was found the mark adds nothing, so at most one ActionScript 3 warning is
    // sent.
    if (code.blocks > 0)
        iface->SendWarning("ActionScript 3 is not converted: the movie's ActionScript 3 code (%s) is left out.",
                           Str::Counted(code.blocks, "block", "blocks").c_str());
    else if (code.marked)
        iface->SendWarning("ActionScript 3 is not converted: the movie is marked as one of ActionScript 3, the "
                           "document is one of ActionScript 1 and 2.");
}

} // namespace

void ReportLeftOut(const CSWF& swf, const Fla::CFla& fla, Fla::CStream::Version version, CInterface* iface)
{
    Found found;
    ActionScript3 code;
    ScanTags(swf.m_Tags.get(), found, code, 0);
    ReportActionScript3(code, iface);
    // From Version3 on, filters and blend modes are kept, so the timelines are not scanned.
    if (version < Fla::CStream::Version3) {
        // Before authoring version 8 no filter is kept, stand-in or not.
        found.reset(kFilterStandIns);
        // A timeline still left to a drawing that places no symbol (a glyph's) holds
        // no instance: drawing it only to look would hold every such drawing at once.
        const auto scan = [&found](const Fla::CPicPage& timeline) {
            // MayPlaceSymbols skips such a timeline unscanned.
            if (timeline.MayPlaceSymbols())
                ScanLayers(timeline.GetLayers(), found);
        };
        for (const auto& page : fla.m_Pages)
            scan(page->m_Timeline);
        for (const auto& symbol : fla.m_Symbols)
            scan(symbol->m_Timeline);
    }
    // One warning per kind found, however many times the movie holds it.
    for (std::size_t kind = 0; kind < kLeftOutKinds; ++kind)
        if (found.test(kind))
            iface->SendWarning(kTexts[kind], static_cast<int>(version) + 5);
}

} // namespace Tavro
