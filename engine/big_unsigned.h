#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

// A small non-negative big integer, just enough to turn decimal digits into an
// exactly rounded extended value (number entry's exact path) and, for the
// tests' reference, an extended value into its exact decimal expansion. Limbs are 32-bit, least
// significant first, with no leading zero limb (zero has no limbs).
class BigUnsigned {
public:
    BigUnsigned() = default;
    explicit BigUnsigned(std::uint64_t value);

    // Reads ASCII digits '0'..'9' (the caller has checked them).
    static BigUnsigned FromDecimal(std::string_view digits);

    bool IsZero() const { return limbs_.empty(); }
    // Number of significant bits; 0 for zero.
    std::uint64_t BitLength() const;
    bool Bit(std::uint64_t index) const;
    // True when any bit below `index` is set.
    bool AnyBitBelow(std::uint64_t index) const;
    // Bits [index, index + 64) as an integer.
    std::uint64_t BitsFrom(std::uint64_t index) const;

    void MultiplySmall(std::uint32_t factor);
    void AddSmall(std::uint32_t addend);
    void MultiplyByPowerOfFive(std::uint64_t exponent);
    void MultiplyByPowerOfTen(std::uint64_t exponent);
    void ShiftLeft(std::uint64_t bits);
    void ShiftRightOne();
    // *this -= other; requires *this >= other.
    void Subtract(const BigUnsigned& other);
    // Divides by `divisor` (not zero) and returns the remainder.
    std::uint32_t DivideSmall(std::uint32_t divisor);

    friend int Compare(const BigUnsigned& a, const BigUnsigned& b);

    // Decimal digits without leading zeros; "0" for zero.
    std::string ToDecimal() const;

private:
    void Trim();
    std::vector<std::uint32_t> limbs_;
};

}  // namespace tarvex
