/*
 * Registers no classes; the creator table is left as it was.
 */
#include "ObjectFactory.h"

void RegisterMediaClasses(CreatorTable&)
{
}
