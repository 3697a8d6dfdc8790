#pragma once

#include <cstdint>

namespace Fla {

// The source of a document's random identifiers. It belongs to the document and starts
// from a seed (which the conversion derives from the movie), so the same input always
// gives the same identifiers.
class CIdentifierGenerator {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x51ED5EED0F1A0001ull;

    explicit CIdentifierGenerator(std::uint64_t seed = kDefaultSeed) : m_State(seed) {}

    void Seed(std::uint64_t seed) { m_State = seed; }
    std::uint64_t Next();
    std::uint8_t NextByte() { return static_cast<std::uint8_t>(Next() >> 56); }

private:
    std::uint64_t m_State;
};

} // namespace Fla
