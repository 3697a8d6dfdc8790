/*
 * The function-local static builds one shared instance, on first use.
 */
#include "LowCoreBase/base/Interface.h"

CNullInterface& CNullInterface::Instance()
{
    static CNullInterface instance;
    return instance;
}
