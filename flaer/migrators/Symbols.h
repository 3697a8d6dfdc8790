#pragma once

#include "fla/timeline/DocumentPage.h"

#include <string>

namespace Fla {
class CPicLayer;
class CSymbol;
}

namespace RavuRiza {
class CLibItem;
}

namespace Tavro {

class CConversion;

// A new library symbol for an item of the movie, named `word` followed by the item's
// id and `qualifier`, in the library folder `folder` when `inFolder`. The item's first
// symbol takes its export settings, as a name is exported once. It enters the symbol
// pool before anything fills it, so that a reference back to it while it is being
// filled finds it instead of making it again.
Fla::CSymbol* MakeSymbol(CConversion& conversion, const RavuRiza::CLibItem& item, const std::string& word,
                         Fla::CDocumentPage::SymbolType type, bool inFolder, const std::string& folder,
                         const std::string& qualifier = {});

// The symbol's first layer, made where missing and named as an author's first layer
// is ("Layer 1"): the document's own default name is only a pattern.
Fla::CPicLayer* FirstLayerOf(const CConversion& conversion, Fla::CSymbol& symbol);

} // namespace Tavro
