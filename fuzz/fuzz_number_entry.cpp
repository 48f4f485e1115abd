// Number entry as the window reads its edits: any text, any decimal separator.
// A text gives a finite number or the engine's error with the text whole; the
// digits-to-value fast path gives the value of the exact path.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/calc_types.h"
#include "engine/decimal_value.h"
#include "engine/number_text.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Outcome {
    bool ok = false;
    double value = 0;
    std::string error;
};

Outcome Parse(std::string_view text, char32_t separator) {
    Outcome outcome;
    try {
        outcome.value = tarvex::ParseNumber(text, separator);
        outcome.ok = true;
    } catch (const tarvex::CalcError& error) {
        outcome.error = error.message();
    }
    return outcome;
}

bool SameBits(double a, double b) { return std::signbit(a) == std::signbit(b) && a == b; }

bool SameBits(const std::optional<long double>& a, const std::optional<long double>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (std::signbit(*a) == std::signbit(*b) && *a == *b));
}

// Up to 24 digits from the input's bytes, split where number entry would
// split them, near and past the fast path's limits (19 digits, 10^+-27).
void CheckFastPath(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    std::string digits;
    for (std::size_t i = 2; i < size && digits.size() < 24; ++i) {
        digits += static_cast<char>('0' + data[i] % 10);
    }
    const std::int64_t exponent = static_cast<int>(data[0] % 64) - 32;
    const std::size_t point = data[1] % (digits.size() + 1);
    const bool negative = (data[1] & 0x80) != 0;
    const std::string_view all(digits);
    const auto value = tarvex::DecimalDigitsToExtended(
        all.substr(0, point), all.substr(point),
        exponent + static_cast<std::int64_t>(digits.size() - point), negative);
    FUZZ_CHECK(
        SameBits(value, tarvex::detail::ExactDecimalToExtended(digits, {}, exponent, negative)),
        "the fast path gives the exact path's value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char32_t separator = tarvex::fuzz::TakeSeparator(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckFastPath(data, size);

    const Outcome outcome = Parse(text, separator);
    if (outcome.ok) {
        FUZZ_CHECK(std::isfinite(outcome.value), "a parsed number is finite");
    } else {
        // The message holds every byte of the text, NULs and invalid UTF-8
        // included.
        const std::string invalid =
            "'" + std::string(text) + "' is not a valid floating point value";
        if (outcome.error != invalid && outcome.error != tarvex::kOverflowMessage) {
            tarvex::fuzz::PrintEscaped("text", text);
            tarvex::fuzz::PrintEscaped("error", outcome.error);
            FUZZ_CHECK(false, "the error is one of the engine's texts, with the text whole");
        }
    }

    // The table's path without an exception gives the same value or message.
    std::string error;
    const std::optional<double> tried = tarvex::TryParseNumber(text, separator, error);
    FUZZ_CHECK(tried.has_value() == outcome.ok, "both paths agree on validity");
    if (tried) {
        FUZZ_CHECK(SameBits(*tried, outcome.value), "both paths give the same value");
    } else {
        FUZZ_CHECK(error == outcome.error, "both paths give the same message");
    }

    // Spaces around a number are passed over: padding changes nothing but
    // the text quoted in the error.
    if (separator != U' ') {
        const Outcome padded = Parse("  " + std::string(text) + " ", separator);
        FUZZ_CHECK(padded.ok == outcome.ok, "spaces around the text do not change validity");
        if (outcome.ok) {
            FUZZ_CHECK(SameBits(padded.value, outcome.value),
                       "spaces around the text do not change the value");
        } else {
            FUZZ_CHECK((padded.error == tarvex::kOverflowMessage) ==
                           (outcome.error == tarvex::kOverflowMessage),
                       "spaces around the text do not change the error");
        }
    }
    return 0;
}
