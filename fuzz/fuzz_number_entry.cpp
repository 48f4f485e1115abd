// Number entry as the window reads its edits: any text, any decimal separator.
// A text gives a finite number or the engine's error with the text whole.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/calc_types.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char32_t separator = tarvex::fuzz::TakeSeparator(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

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
