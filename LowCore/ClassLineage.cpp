// Which class of the table derives from which, worked out by the compiler from the
// classes themselves. Like the class registry it sits above the family folders: it is
// a file that sees every class.
#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/SWFStream.h"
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

// Two rows name no class (the unknown object, a reserved slot): a class of its own that
// is no base of any other stands for each.
struct Unknown {};
struct Reserved323 {};

template <class... Classes>
struct ClassList {};

template <class List>
struct WithoutFirst;
template <class First, class... Rest>
struct WithoutFirst<ClassList<First, Rest...>> {
    using type = ClassList<Rest...>;
};

#define QUENBY_LIST_CLASS(Class, ...) , Class
using TableClasses =
    WithoutFirst<ClassList<void QUENBY_MODEL_CLASSES(QUENBY_LIST_CLASS, QUENBY_LIST_CLASS, QUENBY_LIST_CLASS)>>::type;
#undef QUENBY_LIST_CLASS

template <class Derived, class... Bases>
constexpr ClassTable::LineageRow LineageOf()
{
    ClassTable::LineageRow row{};
    int id = 0;
    // The compiler's own test: the library trait costs several times as much to
    // compile over every pair of classes.
    ((__is_base_of(Bases, Derived) ? row[id / 64] |= std::uint64_t{1} << (id % 64) : 0, ++id), ...);
    return row;
}

template <class... Classes>
constexpr std::array<ClassTable::LineageRow, ID_Count> LineageTable(ClassList<Classes...>)
{
    static_assert(sizeof...(Classes) == ID_Count);
    return {LineageOf<Classes, Classes...>()...};
}

} // namespace

constinit const std::array<ClassTable::LineageRow, ID_Count> ClassTable::kLineage = LineageTable(TableClasses{});
