/*
 * Creates model objects from class ids through one table of creator functions, which the four
 * family registrations fill once, on first use. Ids that name no creatable class, including
 * abstract bases and any id outside 0 to ID_Count, are turned away before the table is indexed. A
 * few shape and placement tags replace the caller's style with their own.
 */
#include "core/ObjectFactory.h"

namespace {

const CreatorTable& Table()
{
    // A function-local static, so C++ builds the table once, on the first call, and makes that
    // initialisation thread-safe.
    static const CreatorTable table = [] {
        CreatorTable t;
        RegisterCoreClasses(t);
        RegisterActionClasses(t);
        RegisterVectorClasses(t);
        RegisterMediaClasses(t);
        return t;
    }();
    return table;
}

bool NeverCreated(int id)
{
    switch (id) {
    case ID_Unknown: case ID_CLowCoreObject: case ID_CSWFStream: case ID_CNumber:
    case ID_CFilter: case ID_CGradientFilter: case ID_Reserved323:
        return true;
    default:
        return id < 0 || id >= ID_Count;
    }
}

// Classes whose record variant is fixed by the class itself.
int FixedStyle(int id)
{
    switch (id) {
    case ID_CDefineShapeTag: return 1;
    case ID_CDefineShape2Tag: return 2;
    case ID_CDefineShape3Tag: return 3;
    case ID_CDefineShape4Tag: return 4;
    case ID_CDefineMorphShapeTag: return 3;
    case ID_CDefineMorphShape2Tag: return 4;
    case ID_CPlaceObject3Tag: return 4;
    default: return -1;
    }
}

} // namespace

ClassAvailability GetClassAvailability(int id)
{
    if (NeverCreated(id))
        return ClassAvailability::NoClass;
    return Table().creators[id] ? ClassAvailability::Available : ClassAvailability::NotYet;
}

SWFObjectPtr NewInstance(int id, CSWFObject* parent, unsigned char style)
{
    if (NeverCreated(id))
        return nullptr;
    const Creator create = Table().creators[id];
    if (create == nullptr)
        return nullptr;
    const int fixed = FixedStyle(id);
    // A fixed style wins over the argument: ID_CDefineMorphShapeTag asked for with style 1 is
    // created with style 3.
    return create(parent, fixed >= 0 ? static_cast<unsigned char>(fixed) : style);
}
