#include "engine/read_leading_number.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/calc_types.h"
#include "engine/decimal_value.h"

namespace tarvex {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Exponent digits are unbounded here (unlike number entry), so the exponent
// saturates at this cap instead of overflowing an integer. No text held in
// memory has anywhere near 10^15 fraction digits to balance an exponent that
// large, so past the cap the value is far outside the extended range either
// way and the exact exponent no longer matters.
constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;

}  // namespace

LeadingNumber ReadLeadingNumber(std::u16string_view text) {
    const std::size_t n = text.size();
    const auto endStop = static_cast<std::int64_t>(n) + 1;
    std::size_t i = 0;

    while (i < n && text[i] == u' ') ++i;

    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    LeadingNumber result;
    if (i == n) {
        result.stop = endStop;
        return result;
    }

    std::string digits;  // integer and fraction digits as one whole number
    std::int64_t fractionDigits = 0;
    std::int64_t exponent = 0;
    bool exponentNegative = false;

    while (i < n && IsDigit(text[i])) digits.push_back(static_cast<char>(text[i++]));
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            digits.push_back(static_cast<char>(text[i++]));
            ++fractionDigits;
        }
    }

    // Where the number stops: 0 while it may end here.
    std::int64_t stop = 0;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            exponentNegative = text[i] == u'-';
            ++i;
        }
        if (i == n) {
            stop = endStop;  // an exponent still needs a digit
        } else if (!IsDigit(text[i])) {
            stop = static_cast<std::int64_t>(i) + 1;
        } else {
            while (i < n && IsDigit(text[i])) {
                if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - u'0');
                ++i;
            }
        }
    }
    if (stop == 0 && i < n) stop = static_cast<std::int64_t>(i) + 1;
    result.stop = stop;

    const std::int64_t decimalExponent = (exponentNegative ? -exponent : exponent) - fractionDigits;
    const std::optional<long double> value =
        DecimalDigitsToExtended(digits, {}, decimalExponent, negative);
    // Beyond the extended range is an overflow to the user as well, just as
    // beyond the double range.
    if (!value) throw CalcError(kOverflowMessage);
    result.value = ExtendedToDouble(*value);
    return result;
}

}  // namespace tarvex
