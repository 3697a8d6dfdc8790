/*
 * Registers no action classes and leaves the creator table unchanged.
 */
#include "ObjectFactory.h"

void RegisterActionClasses(CreatorTable&)
{
}
