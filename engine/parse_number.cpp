#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/calc_types.h"
#include "engine/decimal_value.h"
#include "engine/number_text.h"
#include "engine/utf8.h"

// Number entry as the window reads its edits. The text rules (separator,
// spaces, exponent cap, error texts) are ours; the digits become a value by
// DecimalDigitsToExtended, the rule clipboard import shares.

namespace tarvex {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The largest exponent read so far that still takes another digit: digits are
// read while the exponent is below 500, so three-digit exponents always read
// and a longer one stops (and makes the text invalid) once it reaches 500.
constexpr std::int64_t kExponentDigitLimit = 500;

std::nullopt_t NotANumber(std::string_view text, std::string& error) {
    error.assign("'").append(text).append("' is not a valid floating point value");
    return std::nullopt;
}

}  // namespace

double ParseNumber(std::string_view text, char32_t decimalSeparator) {
    std::string error;
    const std::optional<double> value = TryParseNumber(text, decimalSeparator, error);
    if (!value) throw CalcError(error);
    return *value;
}

std::optional<double> TryParseNumber(std::string_view text, char32_t decimalSeparator,
                                     std::string& error) {
    char separatorBytes[kMaxUtf8Bytes];
    const std::string_view separator(separatorBytes, EncodeUtf8(decimalSeparator, separatorBytes));
    const std::size_t size = text.size();
    std::size_t pos = 0;

    while (pos < size && text[pos] == ' ') ++pos;  // U+0020 only

    bool negative = false;
    if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    const auto readDigits = [&] {
        const std::size_t start = pos;
        while (pos < size && IsDigit(text[pos])) ++pos;
        return text.substr(start, pos - start);
    };
    const std::size_t mantissaStart = pos;
    const std::string_view integerDigits = readDigits();
    std::string_view fractionDigits;
    const bool separatorFollows = separator.size() == 1
                                      ? pos < size && text[pos] == separator[0]
                                      : text.substr(pos, separator.size()) == separator;
    if (separatorFollows) {
        pos += separator.size();
        fractionDigits = readDigits();
    }
    // An empty text or a sign alone is not a number; the separator alone is 0.
    if (pos == mantissaStart) return NotANumber(text, error);

    std::int64_t exponent = 0;
    if (pos < size && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        bool exponentNegative = false;
        if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
            exponentNegative = text[pos] == '-';
            ++pos;
        }
        while (pos < size && IsDigit(text[pos]) && exponent < kExponentDigitLimit) {
            exponent = exponent * 10 + (text[pos++] - '0');
        }
        if (exponentNegative) exponent = -exponent;
    }

    while (pos < size && text[pos] == ' ') ++pos;
    if (pos != size) return NotANumber(text, error);

    const auto value = DecimalDigitsToExtended(integerDigits, fractionDigits, exponent, negative);
    if (!value) return NotANumber(text, error);  // beyond the extended range
    if (std::fabs(*value) >= kDoubleOverflowThreshold) {
        error.assign(kOverflowMessage);  // beyond the double range
        return std::nullopt;
    }
    return static_cast<double>(*value);
}

}  // namespace tarvex
