#include "table/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "table/ascii_text.h"
#include "table/table_rules.h"
#include "engine/utf8.h"

namespace tarvex::table {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// How far `Auto` reads on for the end of the header line beyond the sniffed
// bytes: as far as a record may reach.
constexpr std::size_t kMaxSniffBytes = kMaxRecordBytes + InputDecoder::kSniffBytes;

// Windows-1251 from 0x80 on. 0x98 is the one byte without a character (0 here).
// clang-format off
constexpr char16_t kWindows1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    // C0 to FF: А to я, in order.
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

// The Windows-1251 byte of `c`, or nothing when the encoding lacks it.
std::optional<unsigned char> Windows1251Byte(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(c);
    if (c >= 0x0410 && c <= 0x044F) return static_cast<unsigned char>(c - 0x0410 + 0xC0);
    for (std::size_t i = 0; i < 0x40; ++i) {
        if (kWindows1251High[i] == c && c != 0) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

// The length of the well-formed UTF-8 sequence at `p` (of `n` bytes left):
// 1 to 4; 0 when the bytes are not one; -1 when they could be one but the
// text ends first.
int SequenceLength(const unsigned char* p, std::size_t n) {
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    int length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= n) return -1;
        const unsigned char c = p[i];
        if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
    }
    return length;
}

// The character of the well-formed sequence of `length` bytes at `p`.
char32_t SequenceValue(const unsigned char* p, int length) {
    if (length == 1) return p[0];
    char32_t c = p[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
    return c;
}

// How many bytes from the start of `p` (of `n`) are whole well-formed UTF-8
// sequences.
std::size_t ValidUtf8Prefix(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        // ASCII eight bytes at a time, then byte by byte to the run's end:
        // most of a table is digits and delimiters.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) != 0) break;
            i += 8;
        }
        while (i < n && p[i] < 0x80) ++i;
        // Two-byte sequences (Cyrillic) in a row: a lead past the overlong
        // C0, C1 and one continuation byte.
        while (i + 1 < n && p[i] >= 0xC2 && p[i] <= 0xDF && (p[i + 1] & 0xC0) == 0x80) i += 2;
        if (i >= n || p[i] < 0x80) continue;
        const int length = SequenceLength(p + i, n - i);
        if (length <= 0) break;
        i += static_cast<std::size_t>(length);
    }
    return i;
}

// The three bytes that stand for an input byte that does not decode.
std::size_t PutUndecodable(unsigned char byte, char* out) {
    out[0] = static_cast<char>(0xED);
    out[1] = static_cast<char>(0xB0 | (byte >> 6));
    out[2] = static_cast<char>(0x80 | (byte & 0x3F));
    return 3;
}

bool IsUndecodable(const unsigned char* p, std::size_t n) {
    return n >= 3 && p[0] == 0xED && (p[1] & 0xFC) == 0xB0 && (p[2] & 0xC0) == 0x80;
}

void AppendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

bool IsControl(const unsigned char* p, int length) {
    if (length == 1) return p[0] < 0x20 || p[0] == 0x7F;
    return length == 2 && p[0] == 0xC2 && p[1] < 0xA0;  // C1: U+0080 to U+009F
}

// `text` with the bytes that are no part of well-formed UTF-8 (and, with
// `controlsToo`, control characters) as \xNN. With `decoded`, the text came
// from InputDecoder, and the stand-ins of undecodable bytes show those bytes.
std::string Escape(std::string_view text, bool controlsToo, bool decoded) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const int length = SequenceLength(p + i, text.size() - i);
        if (length <= 0) {
            if (decoded && IsUndecodable(p + i, text.size() - i)) {
                AppendEscaped(
                    out, static_cast<unsigned char>(((p[i + 1] & 0x03) << 6) | (p[i + 2] & 0x3F)));
                i += 3;
            } else {
                AppendEscaped(out, p[i]);
                ++i;
            }
            continue;
        }
        if (controlsToo && IsControl(p + i, length)) {
            for (int k = 0; k < length; ++k) AppendEscaped(out, p[i + static_cast<std::size_t>(k)]);
        } else {
            out.append(text.substr(i, static_cast<std::size_t>(length)));
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

}  // namespace

std::optional<Encoding> ParseEncodingName(std::string_view name) {
    for (const auto& [text, encoding] :
         {std::pair{"auto", Encoding::Auto}, std::pair{"utf-8", Encoding::Utf8},
          std::pair{"utf8", Encoding::Utf8}, std::pair{"windows-1251", Encoding::Windows1251},
          std::pair{"cp1251", Encoding::Windows1251}, std::pair{"utf-16", Encoding::Utf16Le}}) {
        if (EqualsIgnoringAsciiCase(name, text)) return encoding;
    }
    return std::nullopt;
}

std::string_view EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Windows1251: return "Windows-1251";
        case Encoding::Utf16Le:
        case Encoding::Utf16Be: return "UTF-16";
        default: return "UTF-8";
    }
}

std::optional<char32_t> DecodeSingleCharacter(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if (text.empty()) return std::nullopt;
    const int length = SequenceLength(p, text.size());
    if (length <= 0 || static_cast<std::size_t>(length) != text.size()) return std::nullopt;
    return SequenceValue(p, length);
}

bool IsValidUtf8(std::string_view text, bool allowCutEnd) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t valid = ValidUtf8Prefix(p, text.size());
    if (valid == text.size()) return true;
    return allowCutEnd && SequenceLength(p + valid, text.size() - valid) < 0;
}

bool NeedsEscape(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const int length = SequenceLength(p + i, text.size() - i);
        if (length <= 0 || IsControl(p + i, length)) return true;
        i += static_cast<std::size_t>(length);
    }
    return false;
}

std::string EscapeForMessage(std::string_view text) { return Escape(text, true, false); }

std::string EscapeInvalidBytes(std::string_view text) { return Escape(text, false, true); }

bool CanEncode(char32_t c, Encoding encoding) {
    return encoding != Encoding::Windows1251 || Windows1251Byte(c).has_value();
}

std::size_t ReadAtHand(std::streambuf& source, char* out, std::size_t capacity) {
    std::streamsize available = source.in_avail();
    if (available <= 0) {
        if (std::streambuf::traits_type::eq_int_type(source.sgetc(),
                                                     std::streambuf::traits_type::eof())) {
            return 0;
        }
        available = std::max<std::streamsize>(source.in_avail(), 1);
    }
    const auto wanted = std::min(static_cast<std::size_t>(available), capacity);
    return static_cast<std::size_t>(source.sgetn(out, static_cast<std::streamsize>(wanted)));
}

// ---- InputDecoder -----------------------------------------------------------

InputDecoder::InputDecoder(std::streambuf* source, Encoding requested)
    : source_(source), encoding_(requested) {}

std::size_t InputDecoder::ReadSource(char* out, std::size_t capacity) {
    return ReadAtHand(*source_, out, capacity);
}

bool InputDecoder::FillRaw(std::size_t atLeast) {
    while (rawEnd_ - rawPos_ < atLeast) {
        if (sourceEnded_) return false;
        if (rawPos_ > 0) {
            std::memmove(raw_.data(), raw_.data() + rawPos_, rawEnd_ - rawPos_);
            rawEnd_ -= rawPos_;
            rawPos_ = 0;
        }
        if (raw_.size() - rawEnd_ < kChunkBytes) raw_.resize(rawEnd_ + kChunkBytes);
        const std::size_t n = ReadSource(raw_.data() + rawEnd_, raw_.size() - rawEnd_);
        if (n == 0) {
            sourceEnded_ = true;
            return false;
        }
        rawEnd_ += n;
        waitingForMore_ = false;
    }
    return true;
}

void InputDecoder::Start() {
    FillRaw(3);
    const auto* b = reinterpret_cast<const unsigned char*>(raw_.data());
    const std::size_t have = rawEnd_;
    const bool utf8Mark = have >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
    const bool leMark = have >= 2 && b[0] == 0xFF && b[1] == 0xFE;
    const bool beMark = have >= 2 && b[0] == 0xFE && b[1] == 0xFF;
    const bool wantsUtf16 = encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be;

    if (utf8Mark && (encoding_ == Encoding::Auto || encoding_ == Encoding::Utf8)) {
        encoding_ = Encoding::Utf8;
        hadByteOrderMark_ = true;
        rawPos_ = 3;
    } else if ((leMark || beMark) && (encoding_ == Encoding::Auto || wantsUtf16)) {
        encoding_ = leMark ? Encoding::Utf16Le : Encoding::Utf16Be;
        hadByteOrderMark_ = true;
        rawPos_ = 2;
    } else if (wantsUtf16) {
        // No mark: little-endian as spreadsheets write it, unless the text
        // plainly begins with a zero high byte first.
        encoding_ = have >= 2 && b[0] == 0 && b[1] != 0 ? Encoding::Utf16Be : Encoding::Utf16Le;
    } else if (encoding_ == Encoding::Auto) {
        // The same bytes are looked at however the input arrives: the first
        // 64 KiB, or the whole first line when it runs on beyond them. One
        // byte more tells whether the input goes on past them, so that a
        // character cut at their end is not taken for a broken one.
        FillRaw(kSniffBytes + 1);
        std::size_t looked = std::min(rawEnd_, kSniffBytes);
        const auto lineEnd = [this](std::size_t from) {
            for (std::size_t i = from; i < rawEnd_; ++i) {
                if (raw_[i] == '\n' || raw_[i] == '\r') return i + 1;
            }
            return std::size_t{0};
        };
        if (lineEnd(0) == 0 || lineEnd(0) > looked) {
            std::size_t end = lineEnd(0);
            while (end == 0 && rawEnd_ < kMaxSniffBytes) {
                const std::size_t searched = rawEnd_;
                if (!FillRaw(rawEnd_ + 1)) break;
                end = lineEnd(searched);
            }
            looked = std::min(end != 0 ? end : rawEnd_, kMaxSniffBytes);
            FillRaw(looked + 1);
        }
        const bool more = rawEnd_ > looked;
        const bool utf8 = IsValidUtf8(std::string_view(raw_.data(), looked), /*allowCutEnd=*/more);
        encoding_ = utf8 ? Encoding::Utf8 : Encoding::Windows1251;
        guessed_ = !utf8;
    }
}

std::size_t InputDecoder::Read(char* out, std::size_t capacity) {
    if (encoding_ == Encoding::Utf8 && rawPos_ == rawEnd_) {
        // Straight into `out` while the input is well-formed: it is checked
        // in place, and only what follows a fault goes the careful way.
        if (sourceEnded_) return 0;
        const std::size_t n = ReadSource(out, capacity);
        if (n == 0) {
            sourceEnded_ = true;
            return 0;
        }
        const std::size_t valid = ValidUtf8Prefix(reinterpret_cast<const unsigned char*>(out), n);
        if (valid == n) return n;
        if (raw_.size() < kChunkBytes) raw_.resize(kChunkBytes);
        std::memcpy(raw_.data(), out + valid, n - valid);
        rawPos_ = 0;
        rawEnd_ = n - valid;
        waitingForMore_ =
            SequenceLength(reinterpret_cast<const unsigned char*>(raw_.data()), rawEnd_) < 0;
        if (valid > 0) return valid;
    }
    for (;;) {
        const std::size_t produced = Decode(out, capacity);
        if (produced > 0) return produced;
        if (rawPos_ == rawEnd_ && sourceEnded_) return 0;
        // Nothing, or only the start of a character, is at hand: wait for
        // more. At the end of the input such a start does not decode.
        FillRaw(rawEnd_ - rawPos_ + 1);
    }
}

std::size_t InputDecoder::Decode(char* out, std::size_t capacity) {
    switch (encoding_) {
        case Encoding::Windows1251: return DecodeWindows1251(out, capacity);
        case Encoding::Utf16Le:
        case Encoding::Utf16Be: return DecodeUtf16(out, capacity);
        default: return DecodeUtf8(out, capacity);
    }
}

std::size_t InputDecoder::DecodeUtf8(char* out, std::size_t capacity) {
    const auto* b = reinterpret_cast<const unsigned char*>(raw_.data());
    std::size_t produced = 0;
    while (rawPos_ < rawEnd_) {
        const std::size_t room = capacity - produced;
        const std::size_t valid = ValidUtf8Prefix(b + rawPos_, std::min(rawEnd_ - rawPos_, room));
        if (valid > 0) {
            std::memcpy(out + produced, b + rawPos_, valid);
            produced += valid;
            rawPos_ += valid;
            continue;
        }
        const int length = SequenceLength(b + rawPos_, rawEnd_ - rawPos_);
        if (length > 0 || room < 3) break;  // a whole character with no room left for it
        if (length < 0 && !sourceEnded_) {
            waitingForMore_ = true;
            break;
        }
        produced += Undecodable(b[rawPos_++], out + produced);
    }
    return produced;
}

std::size_t InputDecoder::DecodeWindows1251(char* out, std::size_t capacity) {
    const auto* b = reinterpret_cast<const unsigned char*>(raw_.data());
    std::size_t produced = 0;
    while (rawPos_ < rawEnd_ && capacity - produced >= 3) {
        const unsigned char byte = b[rawPos_++];
        if (byte < 0x80) {
            out[produced++] = static_cast<char>(byte);
        } else if (const char16_t c = kWindows1251High[byte - 0x80]; c != 0) {
            produced += EncodeUtf8(c, out + produced);
        } else {
            produced += Undecodable(byte, out + produced);
        }
    }
    return produced;
}

std::size_t InputDecoder::DecodeUtf16(char* out, std::size_t capacity) {
    const auto* b = reinterpret_cast<const unsigned char*>(raw_.data());
    const bool little = encoding_ == Encoding::Utf16Le;
    const auto unitAt = [&](std::size_t i) -> char32_t {
        return little ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]);
    };
    std::size_t produced = 0;
    // Room for the most one step writes: two undecodable bytes.
    while (rawPos_ < rawEnd_ && capacity - produced >= 6) {
        const std::size_t left = rawEnd_ - rawPos_;
        if (left < 2) {
            if (!sourceEnded_) {
                waitingForMore_ = true;
                break;
            }
            produced += Undecodable(b[rawPos_++], out + produced);  // half a code unit at the end
            continue;
        }
        const char32_t unit = unitAt(rawPos_);
        if (unit < 0xD800 || unit > 0xDFFF) {
            produced += EncodeUtf8(unit, out + produced);
            rawPos_ += 2;
            continue;
        }
        if (unit <= 0xDBFF) {
            if (left < 4 && !sourceEnded_) {
                waitingForMore_ = true;
                break;
            }
            const char32_t next = left >= 4 ? unitAt(rawPos_ + 2) : 0;
            if (next >= 0xDC00 && next <= 0xDFFF) {
                produced +=
                    EncodeUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), out + produced);
                rawPos_ += 4;
                continue;
            }
        }
        // A surrogate without its partner: both its bytes do not decode.
        produced += Undecodable(b[rawPos_], out + produced);
        produced += Undecodable(b[rawPos_ + 1], out + produced);
        rawPos_ += 2;
    }
    return produced;
}

std::size_t InputDecoder::Undecodable(unsigned char byte, char* out) {
    ++undecodableBytes_;
    return PutUndecodable(byte, out);
}

bool InputDecoder::drained() const {
    const bool nothingHere = rawPos_ >= rawEnd_ || waitingForMore_;
    return nothingHere && (sourceEnded_ || source_->in_avail() <= 0);
}

// ---- OutputEncoder ------------------------------------------------------------

OutputEncoder::OutputEncoder(Encoding encoding) : encoding_(encoding) {}

std::string_view OutputEncoder::ByteOrderMark() const {
    switch (encoding_) {
        case Encoding::Utf16Le: return "\xFF\xFE";
        case Encoding::Utf16Be: return "\xFE\xFF";
        case Encoding::Windows1251: return "";
        default: return "\xEF\xBB\xBF";
    }
}

std::string_view OutputEncoder::Encode(std::string_view text) {
    if (encoding_ == Encoding::Utf8 || encoding_ == Encoding::Auto) return text;
    // UTF-16 takes at most twice the bytes of UTF-8 (ASCII); Windows-1251 fewer.
    if (buffer_.size() < text.size() * 2) buffer_.resize(text.size() * 2);
    char* const begin = buffer_.data();
    char* to = begin;
    const bool little = encoding_ == Encoding::Utf16Le;
    const auto putUnit = [&](char32_t unit) {
        *to++ = static_cast<char>(little ? unit & 0xFF : unit >> 8);
        *to++ = static_cast<char>(little ? unit >> 8 : unit & 0xFF);
    };
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const int length = SequenceLength(p + i, text.size() - i);
        // A byte that is no character (none of the program's own texts) is one '?'.
        const char32_t c = length > 0 ? SequenceValue(p + i, length) : U'?';
        i += length > 0 ? static_cast<std::size_t>(length) : 1;
        if (encoding_ == Encoding::Windows1251) {
            *to++ = static_cast<char>(Windows1251Byte(c).value_or('?'));
        } else if (c < 0x10000) {
            putUnit(c);
        } else {
            putUnit(0xD800 + ((c - 0x10000) >> 10));
            putUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return std::string_view(begin, static_cast<std::size_t>(to - begin));
}

}  // namespace tarvex::table
