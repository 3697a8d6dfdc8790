#include "fla/common/IdentifierGenerator.h"

namespace Fla {

std::uint64_t CIdentifierGenerator::Next()
{
    // splitmix64: every seed, 0 included, gives a well-mixed sequence.
    std::uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace Fla
