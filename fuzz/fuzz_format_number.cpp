// Number text over any double bit pattern (and, from 11 bytes on, extended
// values as the engine's intermediates are), with any separator.
// The text follows the number-text rule and is the plain path's, and where the separator cannot be
// mistaken for part of a number it reads back through the number entry to a
// double that formats to the same text.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/calc_types.h"
#include "engine/number_text.h"
#include "engine/number_text_detail.h"
#include "engine/utf8.h"
#include "fuzz/fuzz_support.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape of a finite value's text: an optional "-", then the fixed
// form or d[D ddd]E[-]n, 15 significant digits at most, no trailing zero, and
// the exponent form exactly where the fixed one would need it.
void CheckShape(std::string_view text, std::string_view separator, long double value) {
    if (value == 0) {
        FUZZ_CHECK(text == "0", "a zero of either sign is \"0\"");
        return;
    }
    const bool negative = value < 0;
    FUZZ_CHECK(text.starts_with('-') == negative, "a negative value, and only it, begins with '-'");
    if (negative) text.remove_prefix(1);

    std::string digits;  // significant digits, leading zeros of the fixed form dropped
    std::string_view mantissa = text;
    std::string_view exponent;
    if (const auto e = text.find('E'); e != std::string_view::npos) {
        mantissa = text.substr(0, e);
        exponent = text.substr(e + 1);
        FUZZ_CHECK(!exponent.empty(), "an exponent has digits");
    }
    const auto point = mantissa.find(separator);
    const std::string_view whole = mantissa.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos
                                          ? std::string_view()
                                          : mantissa.substr(point + separator.size());
    FUZZ_CHECK(!whole.empty(), "digits stand before the separator");
    for (const char c : whole) FUZZ_CHECK(IsDigit(c), "the whole part is digits");
    for (const char c : fraction) FUZZ_CHECK(IsDigit(c), "the fraction is digits");
    if (point != std::string_view::npos) {
        FUZZ_CHECK(!fraction.empty() && fraction.back() != '0',
                   "no lone separator, no trailing zero");
    }
    digits.append(whole).append(fraction);
    digits.erase(0, digits.find_first_not_of('0'));
    FUZZ_CHECK(!digits.empty() && digits.size() <= 15, "1 to 15 significant digits");

    if (!exponent.empty()) {
        FUZZ_CHECK(whole.size() == 1 && whole != "0", "the exponent form has one leading digit");
        const bool down = exponent.front() == '-';
        if (down) exponent.remove_prefix(1);
        FUZZ_CHECK(!exponent.empty() && exponent.front() != '0',
                   "the exponent has no leading zero");
        long n = 0;
        for (const char c : exponent) {
            FUZZ_CHECK(IsDigit(c), "the exponent is digits");
            n = n * 10 + (c - '0');
        }
        if (down) n = -n;
        FUZZ_CHECK(n < -4 || n > 14, "the exponent form only outside the fixed form's range");
    } else {
        FUZZ_CHECK(whole == "0" || whole.front() != '0', "no leading zero in the fixed form");
        FUZZ_CHECK(whole.size() <= 15, "the fixed form holds at most 15 whole digits");
        if (whole == "0") {
            FUZZ_CHECK(fraction.size() - fraction.find_first_not_of('0') <= 15 &&
                           fraction.find_first_not_of('0') <= 3,
                       "a fixed form below one has at most three zeros after the separator");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char32_t separator = tarvex::fuzz::TakeSeparator(data, size);
    long double value;
    if (size >= 10) {
        // 64-bit significand, sign and 15-bit exponent; the explicit integer
        // bit follows the exponent, as in every value the hardware makes.
        std::uint64_t significand;
        std::uint16_t signExponent;
        std::memcpy(&significand, data, 8);
        std::memcpy(&signExponent, data + 8, 2);
        // The engine's intermediates come from doubles: keep the exponent
        // within a few double ranges of 1 (values far beyond take the exact
        // expansion thousands of digits long, for no new path).
        constexpr unsigned kBias = 16383;
        constexpr unsigned kSpan = 2 * 1100;
        const unsigned exponent = (signExponent & 0x7FFFu) % kSpan + kBias - kSpan / 2;
        signExponent = static_cast<std::uint16_t>((signExponent & 0x8000u) | exponent);
        if ((signExponent & 0x7FFF) == 0) {
            significand &= ~(std::uint64_t{1} << 63);
        } else {
            significand |= std::uint64_t{1} << 63;
        }
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &significand, 8);
        std::memcpy(bytes + 8, &signExponent, 2);
        std::memcpy(&value, bytes, sizeof value);
    } else if (size >= 8) {
        double d;
        std::memcpy(&d, data, 8);
        value = d;
    } else {
        return 0;
    }

    const std::string text = tarvex::FormatNumber(value, separator);
    // The shortcut gives the text of the plain path, also for the display
    // rounding of a double, whose values it is for.
    FUZZ_CHECK(text == tarvex::detail::FormatNumberPlainly(value, separator),
               "the shortcut gives the plain path's text");
    if (const auto d = static_cast<double>(value); std::fabs(d) < 9.2e17) {
        const long double rounded = tarvex::RoundToTenth(d);
        FUZZ_CHECK(tarvex::FormatNumber(rounded, separator) ==
                       tarvex::detail::FormatNumberPlainly(rounded, separator),
                   "the display rounding's text is that of the plain path");
    }
    if (std::isnan(value)) {
        FUZZ_CHECK(text == "NAN", "NaN is \"NAN\"");
        return 0;
    }
    if (std::isinf(value)) {
        FUZZ_CHECK(text == (value < 0 ? "-INF" : "INF"), "an infinity is \"INF\" or \"-INF\"");
        return 0;
    }
    if (tarvex::fuzz::SeparatorIsAmbiguous(separator)) {
        FUZZ_CHECK(!text.empty(), "a number has a text");
        return 0;
    }
    CheckShape(text, tarvex::EncodeUtf8(separator), value);

    const long double magnitude = std::fabs(value);
    try {
        const double back = tarvex::ParseNumber(text, separator);
        FUZZ_CHECK(std::isfinite(back), "the text reads back to a finite number");
        if (std::isnormal(back)) {
            const std::string again = tarvex::FormatNumber(back, separator);
            if (again != text) {
                tarvex::fuzz::PrintEscaped("text", text);
                tarvex::fuzz::PrintEscaped("again", again);
                FUZZ_CHECK(false, "the number read back formats to the same text");
            }
        } else {
            FUZZ_CHECK(magnitude < 2.3e-308L,
                       "only a value below the normal doubles reads back as a denormal or zero");
        }
    } catch (const tarvex::CalcError& error) {
        if (std::string_view(error.what()) == tarvex::kOverflowMessage) {
            FUZZ_CHECK(magnitude > 1.7976931348623e308L,
                       "only a value beyond the doubles overflows");
        } else {
            tarvex::fuzz::PrintEscaped("text", text);
            tarvex::fuzz::PrintEscaped("error", error.what());
            FUZZ_CHECK(false, "a formatted number reads back");
        }
    }
    return 0;
}
