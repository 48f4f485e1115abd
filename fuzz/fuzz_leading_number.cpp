// The clipboard number reader over any UTF-16 text (two bytes a code unit,
// little-endian, unpaired surrogates included).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/calc_types.h"
#include "engine/read_leading_number.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Outcome {
    bool overflow = false;
    tarvex::LeadingNumber number;
};

Outcome Read(std::u16string_view text) {
    Outcome outcome;
    try {
        outcome.number = tarvex::ReadLeadingNumber(text);
    } catch (const tarvex::CalcError& error) {
        FUZZ_CHECK(std::string_view(error.what()) == tarvex::kOverflowMessage,
                   "the reader's only error is the overflow");
        outcome.overflow = true;
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }

    const Outcome outcome = Read(text);
    if (outcome.overflow) return 0;
    const tarvex::LeadingNumber& number = outcome.number;
    FUZZ_CHECK(std::isfinite(number.value), "a number read is finite");
    const auto length = static_cast<long>(text.size());
    FUZZ_CHECK(number.stop >= 0 && number.stop <= length + 1,
               "the stop lies in the text or just after it");

    bool hasDigit = false;
    for (const char16_t c : text) hasDigit = hasDigit || (c >= u'0' && c <= u'9');
    if (!hasDigit) FUZZ_CHECK(number.value == 0, "a text without digits reads as zero");

    // The number ends before the stop character: the text up to it reads as
    // the same value, and that shorter text either is one number or ends
    // where the number still needs a character.
    if (number.stop >= 1 && number.stop <= length) {
        const std::u16string_view head(text.data(), static_cast<std::size_t>(number.stop - 1));
        const Outcome again = Read(head);
        FUZZ_CHECK(!again.overflow, "the text before the stop reads without overflow");
        // A zero's sign shows nowhere: the number text of zero is "0".
        FUZZ_CHECK(again.number.value == number.value,
                   "the text before the stop reads as the same value");
        FUZZ_CHECK(
            again.number.stop == 0 || again.number.stop == static_cast<long>(head.size()) + 1,
            "the text before the stop holds no stop character");
    }
    return 0;
}
