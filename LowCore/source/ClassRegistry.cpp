// The creators of the model's classes, one per row of the class table. It sits above
// the family folders because it is the one file that sees every class.
#include "LowCore/media/Bitmaps.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/media/Video.h"
#include "actions/ActionTags.h"
#include "actions/ButtonConditions.h"
#include "actions/ClipActions.h"
#include "actions/OperandActions.h"
#include "actions/PushValues.h"
#include "core/ObjectFactory.h"
#include "display/Buttons.h"
#include "display/ControlTags.h"
#include "display/DisplayList.h"
#include "display/Filters.h"
#include "display/Sprites.h"
#include "movie/NumberItems.h"
#include "movie/SWF.h"
#include "movie/StringItems.h"
#include "shapes/FillStyles.h"
#include "shapes/LineStyles.h"
#include "shapes/MorphShapes.h"
#include "shapes/MorphStyles.h"
#include "shapes/ShapeRecords.h"
#include "shapes/Shapes.h"
#include "text/EditText.h"
#include "text/FontAlignZones.h"
#include "text/FontInfo.h"
#include "text/FontTables.h"
#include "text/Fonts.h"
#include "text/TextSettings.h"
#include "text/Texts.h"

namespace {

// A class whose record variant is fixed by the class itself ignores the caller's style.
template <class T, unsigned char Style>
SWFObjectPtr MakeStyled(CSWFObject* parent, unsigned char)
{
    return std::make_unique<T>(parent, Style);
}

} // namespace

template <>
SWFObjectPtr MakeClass<CSWF>(CSWFObject* parent, unsigned char style)
{
    return std::make_unique<CSWF>(parent, style, true);
}

const ClassEntry kModelClasses[ID_Count] = {
#define QUENBY_MADE(Class, number, name) {name, MakeClass<Class>},
#define QUENBY_STYLED(Class, number, name, style) {name, MakeStyled<Class, style>},
#define QUENBY_NONE(Class, number, name) {name, nullptr},
    QUENBY_MODEL_CLASSES(QUENBY_MADE, QUENBY_STYLED, QUENBY_NONE)
#undef QUENBY_MADE
#undef QUENBY_STYLED
#undef QUENBY_NONE
};
