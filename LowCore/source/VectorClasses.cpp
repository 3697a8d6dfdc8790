#include "ObjectFactory.h"

// Registers no classes; the creator table is left as it was.
void RegisterVectorClasses(CreatorTable&)
{
}
