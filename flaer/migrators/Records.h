#pragma once

// The one place where an item of a movie becomes a record of the document: each
// converter copies one item into a record the caller owns, with no options and no
// messages. Coordinates stay in twips and colour channels in bytes.

#include <vector>

class CCXFormItem;
class CColorItem;
class CFilterListItem;
struct MatrixFields;
class CRectItem;
class CSoundInfoItem;

namespace Fla {
class CColor;
class CColorTransform;
class CFilter;
class CLibEntry;
class CMatrix;
class CPlaceObject;
class CPlaceSymbol;
class CRectangle;
class CSoundInfo;
}

namespace RavuRiza {
class CLibItem;
class CPlaceObject;
}

namespace Tavro {

void DistillMatrix(Fla::CMatrix* matrix, const MatrixFields* item);
void DistillColor(Fla::CColor* color, const CColorItem* item);
void DistillRectangle(Fla::CRectangle* rectangle, const CRectItem* item);
// Terms the item lacks leave their channel unchanged: multipliers 256, additions 0.
void DistillCxForm(Fla::CColorTransform* transform, const CCXFormItem* item);
// The matrix, the registration point at its translation, and the instance name.
void DistillPlaceObjectForObject(Fla::CPlaceObject* record, const RavuRiza::CPlaceObject* placement);
// The same, and the colour transform with its colour-effect mode, the filters and the
// blend mode.
void DistillPlaceObjectForSymbol(Fla::CPlaceSymbol* record, const RavuRiza::CPlaceObject* placement);
// Loop count and sync code; envelopes, in and out points are not carried over.
void DistillSoundInfo(Fla::CSoundInfo* info, const CSoundInfoItem* item);
// Filters or a blend mode other than normal: what only an instance keeps.
bool HasInstanceEffects(const RavuRiza::CPlaceObject& placement);
// Appends a filter of the document for every filter of the list whose id (0 to 7) has
// a converter, in the list's order.
void DistillFilters(std::vector<Fla::CFilter>& filters, const CFilterListItem* list);
// An item the movie exports or imports carries its name and the matching flags.
void DistillAsset(Fla::CLibEntry& entry, const RavuRiza::CLibItem* item);

} // namespace Tavro
