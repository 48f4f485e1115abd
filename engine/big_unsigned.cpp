/*
 * Does exact arithmetic on whole numbers of arbitrary length, with 64-bit intermediates that carry
 * or borrow between 32-bit limbs. FromDecimal builds a number from text and ToDecimal writes it
 * back, both nine digits at a time; in between, a caller can scale the value and read out its
 * bits. Operations that can leave zero limbs on top end with Trim, because IsZero, BitLength and
 * Compare rely on a nonzero top limb.
 */
#include "engine/big_unsigned.h"

#include <algorithm>

namespace tarvex {

namespace {
constexpr std::uint32_t kBillion = 1000000000u;
constexpr std::uint32_t kFivePow13 = 1220703125u;  // largest power of five in 32 bits
}  // namespace

BigUnsigned::BigUnsigned(std::uint64_t value) {
    while (value != 0) {
        limbs_.push_back(static_cast<std::uint32_t>(value));
        value >>= 32;
    }
}

// An empty string gives zero. The short group comes first so that the rest are full: "1234567890"
// is read as 1, then 1 * 10^9 + 234567890.
BigUnsigned BigUnsigned::FromDecimal(std::string_view digits) {
    BigUnsigned result;
    // Nine digits at a time: 10^9 fits a limb.
    std::size_t head = digits.size() % 9;
    if (head == 0 && !digits.empty()) head = 9;
    std::size_t pos = 0;
    std::size_t chunk = head;
    while (pos < digits.size()) {
        std::uint32_t value = 0;
        std::uint32_t scale = 1;
        for (std::size_t i = 0; i < chunk; ++i) {
            value = value * 10u + static_cast<std::uint32_t>(digits[pos + i] - '0');
            scale *= 10u;
        }
        result.MultiplySmall(scale);
        result.AddSmall(value);
        pos += chunk;
        chunk = 9;
    }
    return result;
}

std::uint64_t BigUnsigned::BitLength() const {
    if (limbs_.empty()) return 0;
    std::uint64_t top = limbs_.back();
    std::uint64_t bits = 0;
    while (top != 0) {
        ++bits;
        top >>= 1;
    }
    return (limbs_.size() - 1) * 32u + bits;
}

bool BigUnsigned::Bit(std::uint64_t index) const {
    const std::uint64_t limb = index / 32;
    if (limb >= limbs_.size()) return false;
    return ((limbs_[limb] >> (index % 32)) & 1u) != 0;
}

bool BigUnsigned::AnyBitBelow(std::uint64_t index) const {
    // For index 35 this checks limb 0 whole, then the low 3 bits of limb 1 with mask 7. The clamp
    // keeps an index past the top inside the vector.
    const std::uint64_t whole = std::min<std::uint64_t>(index / 32, limbs_.size());
    for (std::uint64_t i = 0; i < whole; ++i) {
        if (limbs_[i] != 0) return true;
    }
    if (whole < limbs_.size() && index % 32 != 0) {
        const std::uint32_t mask = (1u << (index % 32)) - 1u;
        if ((limbs_[whole] & mask) != 0) return true;
    }
    return false;
}

std::uint64_t BigUnsigned::BitsFrom(std::uint64_t index) const {
    std::uint64_t result = 0;
    for (unsigned i = 0; i < 64; ++i) {
        if (Bit(index + i)) result |= std::uint64_t{1} << i;
    }
    return result;
}

void BigUnsigned::MultiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
        // Cannot overflow: (2^32 - 1)^2 plus a carry below 2^32 is less than 2^64, so one more
        // limb takes the last carry.
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    Trim();
}

void BigUnsigned::AddSmall(std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (auto& limb : limbs_) {
        if (carry == 0) return;
        const std::uint64_t sum = std::uint64_t{limb} + carry;
        limb = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
    }
    // No Trim is needed: if the top limb wraps to 0, this pushes a 1 above it.
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
}

void BigUnsigned::MultiplyByPowerOfFive(std::uint64_t exponent) {
    while (exponent >= 13) {
        MultiplySmall(kFivePow13);
        exponent -= 13;
    }
    std::uint32_t rest = 1;
    // At most 12 factors are left, so `rest` fits 32 bits: exponent 30 takes two rounds of 13 and
    // leaves 5^4 = 625.
    for (std::uint64_t i = 0; i < exponent; ++i) rest *= 5u;
    MultiplySmall(rest);
}

void BigUnsigned::MultiplyByPowerOfTen(std::uint64_t exponent) {
    MultiplyByPowerOfFive(exponent);
    ShiftLeft(exponent);
}

void BigUnsigned::ShiftLeft(std::uint64_t bits) {
    if (limbs_.empty() || bits == 0) return;
    const std::size_t whole = static_cast<std::size_t>(bits / 32);
    const unsigned part = static_cast<unsigned>(bits % 32);
    // Without this guard a shift by whole limbs would compute limb >> 32, which is undefined for a
    // 32-bit value.
    if (part != 0) {
        std::uint32_t carry = 0;
        for (auto& limb : limbs_) {
            const std::uint32_t next = limb >> (32 - part);
            limb = (limb << part) | carry;
            carry = next;
        }
        if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), whole, 0u);
}

void BigUnsigned::ShiftRightOne() {
    std::uint32_t carry = 0;
    // Goes from the top down, so that each limb's lowest bit can enter the next lower limb as bit
    // 31.
    for (std::size_t i = limbs_.size(); i-- > 0;) {
        const std::uint32_t next = limbs_[i] & 1u;
        limbs_[i] = (limbs_[i] >> 1) | (carry << 31);
        carry = next;
    }
    Trim();
}

void BigUnsigned::Subtract(const BigUnsigned& other) {
    std::int64_t borrow = 0;
    // Runs over this number's limbs only, so with a larger `other` the final borrow would be lost
    // and the result wrong.
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        std::int64_t diff = std::int64_t{limbs_[i]} - borrow;
        if (i < other.limbs_.size()) diff -= std::int64_t{other.limbs_[i]};
        borrow = diff < 0 ? 1 : 0;
        if (diff < 0) diff += std::int64_t{1} << 32;
        limbs_[i] = static_cast<std::uint32_t>(diff);
    }
    Trim();
}

std::uint32_t BigUnsigned::DivideSmall(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
        // `remainder` is below `divisor`, so the quotient fits 32 bits.
        const std::uint64_t current = (remainder << 32) | limbs_[i];
        limbs_[i] = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(remainder);
}

int Compare(const BigUnsigned& a, const BigUnsigned& b) {
    // More limbs mean a larger number only because the top limb is never zero.
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
        if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
}

std::string BigUnsigned::ToDecimal() const {
    if (limbs_.empty()) return "0";
    BigUnsigned rest = *this;
    std::vector<std::uint32_t> chunks;  // base 10^9, least significant first
    while (!rest.IsZero()) chunks.push_back(rest.DivideSmall(kBillion));
    std::string text;
    text.reserve(chunks.size() * 9);
    // Every chunk is padded to nine digits: 1000000007 gives chunks 7 and 1, written as 000000001
    // and 000000007, and the final substr leaves 1000000007.
    for (std::size_t i = chunks.size(); i-- > 0;) {
        char part[9];
        std::uint32_t chunk = chunks[i];
        for (std::size_t j = 9; j-- > 0;) {
            part[j] = static_cast<char>('0' + chunk % 10u);
            chunk /= 10u;
        }
        text.append(part, 9);
    }
    // The top chunk was written with leading zeros.
    return text.substr(text.find_first_not_of('0'));
}

void BigUnsigned::Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

}  // namespace tarvex
