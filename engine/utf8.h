#pragma once

#include <cstddef>
#include <string>

namespace tarvex {

inline constexpr std::size_t kMaxUtf8Bytes = 4;

// Writes the UTF-8 form of one Unicode character (the decimal separator) to
// `out`, which has room for kMaxUtf8Bytes, and returns its length. A value
// that is no Unicode scalar value gives U+FFFD.
inline std::size_t EncodeUtf8(char32_t c, char* out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// The length of the UTF-8 sequence that the byte `lead` begins, as its high
// bits give it (1 to kMaxUtf8Bytes); whether the sequence is valid is for the
// caller to check.
constexpr std::size_t Utf8SequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

inline std::string EncodeUtf8(char32_t c) {
    char bytes[kMaxUtf8Bytes];
    return std::string(bytes, EncodeUtf8(c, bytes));
}

}  // namespace tarvex
