/*
 * Creates a document symbol for a library item, registers it under the item's id in the
 * distiller's symbol pool, and names it from a word and that id.
 */
#include "detectors/Symbols.h"

#include "distiller/Distiller.h"
#include "document/Fla.h"
#include "model/Library.h"
#include "records/Records.h"

namespace Tavro {

Fla::CSymbol* MakeSymbol(CDistiller& distiller, const RavuRiza::CLibItem& item, const std::string& word,
                         Fla::CDocumentPage::SymbolType type, bool inFolder, const std::string& folder)
{
    Fla::CSymbol* symbol = distiller.GetDocument()->m_Symbols.Fabricate();
    // The id is cut to 16 bits for both the pool key and the name.
    const std::uint16_t id = static_cast<std::uint16_t>(item.GetID());
    distiller.m_SymbolPool.Add(id, symbol);
    Fla::CDocumentPage& entry = symbol->m_Entry;
    // The name is the word followed by the id, e.g. "Sprite " and 12 give "Sprite 12"; the page
    // entry takes the same name.
    entry.m_Name = word + std::to_string(id);
    entry.m_Entry.m_Name = entry.m_Name;
    entry.m_SymbolType = type;
    // When the folder cannot be hired, the entry stays at the top level.
    if (inFolder)
        if (Fla::CFolder* home = distiller.m_FolderPool.Hire({folder}))
            entry.m_Entry.m_Parent = &home->m_Entry;
    DistillAsset(entry.m_Entry, &item);
    return symbol;
}

} // namespace Tavro
