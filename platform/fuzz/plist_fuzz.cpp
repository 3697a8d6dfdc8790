// Any bytes as an option file or the user defaults: a property list that parses writes
// out, and what it writes parses again to the same text. A refusal is fine; a memory
// error, a deep recursion or a list that does not read back is a fault.
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::plist;
    const auto value = Parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!value)
        return 0;
    const auto once = Serialize(*value);
    if (!once)
        return 0;
    std::string error;
    const auto again = Parse(*once, &error);
    if (!again)
        std::abort();   // what we wrote must read
    const auto twice = Serialize(*again);
    if (!twice || *twice != *once)
        std::abort();   // and write again to the same text
    return 0;
}
