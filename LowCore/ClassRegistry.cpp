// The creators of the model's classes, one per row of the class table. It sits above
// the family folders because it is the one file that sees every class.
#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/Filters.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/media/Bitmaps.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/media/Video.h"
#include "LowCore/movie/NumberItems.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/movie/StringItems.h"
#include "LowCore/shapes/FillStyles.h"
#include "LowCore/shapes/LineStyles.h"
#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/shapes/MorphStyles.h"
#include "LowCore/shapes/ShapeRecords.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCore/text/EditText.h"
#include "LowCore/text/FontAlignZones.h"
#include "LowCore/text/FontInfo.h"
#include "LowCore/text/FontTables.h"
#include "LowCore/text/Fonts.h"
#include "LowCore/text/TextSettings.h"
#include "LowCore/text/Texts.h"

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
