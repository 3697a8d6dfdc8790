/*
 * Makes library symbols for movie items and names their first layer. MakeSymbol registers the
 * symbol in the symbol pool under the item's 16-bit id before anything fills it. It files the
 * symbol in a library folder when asked, and copies export settings only for the id's first
 * symbol.
 */
#include "flaer/migrators/Symbols.h"

#include "fla/document/Fla.h"
#include "flaer/context/Conversion.h"
#include "flaer/migrators/Records.h"
#include "flaer/model/Library.h"

namespace Tavro {

Fla::CSymbol* MakeSymbol(CConversion& conversion, const RavuRiza::CLibItem& item, const std::string& word,
                         Fla::CDocumentPage::SymbolType type, bool inFolder, const std::string& folder,
                         const std::string& qualifier)
{
    Fla::CSymbol* symbol = conversion.GetDocument()->m_Symbols.Fabricate();
    const std::uint16_t id = static_cast<std::uint16_t>(item.GetID());
    // Add reports whether this id was new; only that first symbol gets the item's asset settings
    // below.
    const bool first = conversion.m_SymbolPool.Add(id, symbol);
    Fla::CDocumentPage& entry = symbol->m_Entry;
    // For word "Sprite " and item 12 with no qualifier, both names become "Sprite 12".
    entry.m_Name = word + std::to_string(id) + qualifier;
    entry.m_Entry.m_Name = entry.m_Name;
    entry.m_SymbolType = type;
    if (inFolder)
        if (Fla::CFolder* home = conversion.m_FolderPool.Hire({folder}))
            entry.m_Entry.m_Parent = &home->m_Entry;
    if (first)
        DistillAsset(entry.m_Entry, &item);
    return symbol;
}

Fla::CPicLayer* FirstLayerOf(const CConversion& conversion, Fla::CSymbol& symbol)
{
    Fla::CPicLayer* layer = symbol.m_Timeline.GetFirstLayer();
    // With a visible-layer name of "Layer", the layer becomes "Layer 1".
    layer->m_Name = conversion.GetTuning().visibleLayer.GetLayerName() + " 1";
    return layer;
}

} // namespace Tavro
