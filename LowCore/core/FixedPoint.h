#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// A fixed-point field of a movie (16.16 or 8.8), held in the integer the file stores,
// so that a value that needs all of that integer's bits is written back exactly. Its
// number is the integer divided by 2 to the number of fraction bits.
template <class Raw, int FractionBits>
class CFixedPoint {
    static_assert(std::is_integral_v<Raw> && sizeof(Raw) <= 4);

public:
    static constexpr double kOne = double(std::int64_t{1} << FractionBits);

    constexpr CFixedPoint() = default;

    static constexpr CFixedPoint FromRaw(Raw raw)
    {
        CFixedPoint f;
        f.m_Raw = raw;
        return f;
    }
    static constexpr CFixedPoint Whole(int value) { return FromRaw(static_cast<Raw>(std::int64_t{value} << FractionBits)); }
    // The nearest value, halves away from zero; beyond the range the nearest end, and
    // 0 for NaN.
    static CFixedPoint FromDouble(double value)
    {
        const double scaled = value * kOne;
        if (std::isnan(scaled))
            return {};
        const double rounded = scaled < 0 ? std::ceil(scaled - 0.5) : std::floor(scaled + 0.5);
        constexpr double low = double(std::numeric_limits<Raw>::min());
        constexpr double high = double(std::numeric_limits<Raw>::max());
        return FromRaw(static_cast<Raw>(rounded < low ? low : rounded > high ? high : rounded));
    }

    constexpr Raw GetRaw() const { return m_Raw; }
    // Exact: every value has a double of the same number.
    constexpr double ToDouble() const { return double(m_Raw) / kOne; }

    friend constexpr bool operator==(CFixedPoint, CFixedPoint) = default;

private:
    Raw m_Raw = 0;
};

using Fixed16 = CFixedPoint<std::int32_t, 16>;    // signed 16.16
using Fixed8 = CFixedPoint<std::int16_t, 8>;      // signed 8.8
using UFixed8 = CFixedPoint<std::uint16_t, 8>;    // unsigned 8.8
