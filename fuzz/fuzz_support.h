#pragma once

#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <string_view>

// A broken property is a finding like a crash: say which, then abort so that
// libFuzzer saves the input.
#define FUZZ_CHECK(condition, what)                                                          \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (false)

namespace tarvex::fuzz {

// A text for a failure report, with bytes outside printable ASCII escaped.
inline void PrintEscaped(const char* label, std::string_view text) {
    std::fprintf(stderr, "%s: '", label);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            std::fputc(byte, stderr);
        } else {
            std::fprintf(stderr, "\\x%02X", byte);
        }
    }
    std::fprintf(stderr, "'\n");
}

}  // namespace tarvex::fuzz

#include <cstddef>
#include <cstdint>

namespace tarvex::fuzz {

// Takes the decimal separator from the front of the input: one byte picks a
// separator that locales use (or one a number could hold, which the readers
// must survive as well); from 0xC0 on, the next three bytes are any Unicode
// scalar value.
inline char32_t TakeSeparator(const std::uint8_t*& data, std::size_t& size) {
    static constexpr char32_t kCommon[] = {
        U',',      U'.', U'\u066B', U'\u00B7', U'\u2019', U'\'',         U'\u00A0',
        U'\u202F', U'/', U'0',      U'9',      U'+',      U'-',          U'e',
        U'E',      U' ', U'\0',     U'\t',     U'\u2212', U'\U0001F4E6',
    };
    if (size == 0) return U',';
    const std::uint8_t pick = data[0];
    ++data;
    --size;
    if (pick < 0xC0 || size < 3) return kCommon[pick % std::size(kCommon)];
    char32_t c = (char32_t{data[0]} << 16 | char32_t{data[1]} << 8 | data[2]) % 0x110000;
    data += 3;
    size -= 3;
    if (c >= 0xD800 && c <= 0xDFFF) c = U',';  // not a character
    return c;
}

// Whether a number text can also hold `c` otherwise: then a formatted number
// need not read back.
inline bool SeparatorIsAmbiguous(char32_t c) {
    return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'E' || c == U'e' ||
           c == U' ';
}

}  // namespace tarvex::fuzz
