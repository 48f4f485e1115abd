/*
 * Recognizes the encoding of an input stream, turns the input into UTF-8 piece by piece, and turns
 * UTF-8 into the output encoding. InputDecoder::Start buffers the first bytes and settles the
 * encoding from a byte order mark or from the content; it must run before Read, which hands on
 * those bytes and then the rest. UTF-8 input passes through without checks, while the other
 * encodings go through iconv. Read does not drop malformed input but hands on bytes that are still
 * malformed UTF-8, so that IsValidUtf8 and the escaping functions can find them.
 */
#include "cli/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace tarvex::cli {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// How far `Auto` reads on for the end of the header line beyond the sniffed
// bytes: as far as a record may reach.
constexpr std::size_t kMaxSniffBytes = (1 << 20) + InputDecoder::kSniffBytes;

// iconv_open reports failure as -1, not as null, so a null converter can mean that none is open.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The length of the well-formed UTF-8 sequence at `p` (of `n` bytes left):
// 1 to 4; 0 when the bytes are not one; -1 when they could be one but the
// text ends first.
int SequenceLength(const unsigned char* p, std::size_t n) {
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    int length;
    // Only the second byte has limits that depend on the lead. ED A0 80 would spell the surrogate
    // U+D800; with `high` at 0x9F the A0 is refused and the result is 0.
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
    // Bytes that are present are judged before missing ones count: F0 9F at the end gives -1, but
    // E0 80 gives 0, as no further byte could make it good.
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= n) return -1;
        const unsigned char c = p[i];
        if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
    }
    return length;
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

// Malformed bytes are escaped one at a time, as the next may begin a good character. A backslash
// already in the text is not doubled, so the result cannot be reliably turned back.
std::string Escape(std::string_view text, bool controlsToo) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const int length = SequenceLength(p + i, text.size() - i);
        if (length <= 0) {
            AppendEscaped(out, p[i]);
            ++i;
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

const char* IconvName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Windows1251: return "WINDOWS-1251";
        case Encoding::Utf16Le: return "UTF-16LE";
        case Encoding::Utf16Be: return "UTF-16BE";
        default: return "UTF-8";
    }
}

// Takes the target first, as iconv_open does. The caller owns the result and must close it;
// failure throws, so kNoConverter is never returned.
iconv_t OpenIconv(const char* to, const char* from) {
    const iconv_t converter = ::iconv_open(to, from);
    if (converter == kNoConverter) {
        throw std::system_error(errno, std::generic_category(),
                                std::string("cannot convert from ") + from + " to " + to);
    }
    return converter;
}

// Different lengths compare unequal. Only A to Z are folded, whatever the locale.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

// The name utf-16 gives Utf16Le only as a starting point: Start changes it to Utf16Be when the
// mark or the first two bytes say so. An unknown or empty name gives nullopt, not Auto.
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

// `allowCutEnd` accepts a text that stops inside a character that is good so far, as a buffer
// filled from a stream may. Empty text is valid.
bool IsValidUtf8(std::string_view text, bool allowCutEnd) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // ASCII eight bytes at a time: most of a table is digits and delimiters.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) != 0) break;
            i += 8;
        }
        // The word loop may have used up the text; without this check p[i] would lie past its end.
        if (i >= n) break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        // Two-byte sequences (Cyrillic) inline: a lead past the overlong
        // C0, C1 and one continuation byte.
        if (p[i] >= 0xC2 && p[i] <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            i += 2;
            continue;
        }
        const int length = SequenceLength(p + i, n - i);
        if (length == 0) return false;
        if (length < 0) return allowCutEnd;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// True exactly when EscapeForMessage would change the text, as both apply the same tests; it stops
// at the first hit.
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

std::string EscapeForMessage(std::string_view text) { return Escape(text, true); }

std::string EscapeInvalidBytes(std::string_view text) { return Escape(text, false); }

// Asks iconv to convert the one character, whose UTF-8 form is built by hand: U+0416 gives 0xC0 |
// 0x10 = D0 and 0x80 | 0x16 = 96. Encodings other than Windows-1251 get true without a test.
bool CanEncode(char32_t c, Encoding encoding) {
    if (encoding != Encoding::Windows1251) return true;
    if (c < 0x80) return true;
    char utf8[4];
    std::size_t length;
    if (c < 0x800) {
        utf8[0] = static_cast<char>(0xC0 | (c >> 6));
        utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
        length = 2;
    } else if (c < 0x10000) {
        utf8[0] = static_cast<char>(0xE0 | (c >> 12));
        utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
        length = 3;
    } else {
        return false;  // nothing beyond the Basic Multilingual Plane is in Windows-1251
    }
    const iconv_t converter = OpenIconv(IconvName(encoding), "UTF-8");
    char* in = utf8;
    std::size_t inLeft = length;
    char out[8];
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    const std::size_t result = ::iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    ::iconv_close(converter);
    return result != static_cast<std::size_t>(-1) && inLeft == 0;
}

// ---- InputDecoder -----------------------------------------------------------

InputDecoder::InputDecoder(std::streambuf* source, Encoding requested)
    : source_(source), encoding_(requested) {}

InputDecoder::~InputDecoder() {
    if (converter_ != nullptr) ::iconv_close(static_cast<iconv_t>(converter_));
}

// Callers take 0 as the end of the source for good, so `capacity` must not be 0.
std::size_t InputDecoder::ReadSource(char* out, std::size_t capacity) {
    // Take what the stream has at hand; wait only when it has nothing, so
    // that a pipe's rows are answered as they arrive.
    std::streamsize available = source_->in_avail();
    if (available <= 0) {
        if (std::streambuf::traits_type::eq_int_type(source_->sgetc(),
                                                     std::streambuf::traits_type::eof())) {
            return 0;
        }
        // in_avail may still report 0 after sgetc has seen a byte, but that one byte is certain.
        available = std::max<std::streamsize>(source_->in_avail(), 1);
    }
    const auto wanted = std::min(static_cast<std::size_t>(available), capacity);
    return static_cast<std::size_t>(source_->sgetn(out, static_cast<std::streamsize>(wanted)));
}

// Makes at least `atLeast` unread bytes available in raw_, waiting if it must. On false the source
// has ended, and the fewer bytes that were there remain for the caller.
bool InputDecoder::FillRaw(std::size_t atLeast) {
    while (rawEnd_ - rawPos_ < atLeast) {
        if (sourceEnded_) return false;
        if (rawPos_ > 0) {
            std::memmove(raw_.data(), raw_.data() + rawPos_, rawEnd_ - rawPos_);
            rawEnd_ -= rawPos_;
            rawPos_ = 0;
        }
        // This may move the buffer, so pointers into raw_ must not be used after a later FillRaw.
        if (raw_.size() - rawEnd_ < kChunkBytes) raw_.resize(rawEnd_ + kChunkBytes);
        const std::size_t n = ReadSource(raw_.data() + rawEnd_, raw_.size() - rawEnd_);
        if (n == 0) {
            sourceEnded_ = true;
            return false;
        }
        rawEnd_ += n;
    }
    return true;
}

void InputDecoder::Start() {
    // Three bytes hold the longest mark looked for. Shorter input is no error, so the result is
    // ignored and `have` guards the tests below.
    FillRaw(3);
    const auto* b = reinterpret_cast<const unsigned char*>(raw_.data());
    const std::size_t have = rawEnd_;
    const bool utf8Mark = have >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
    const bool leMark = have >= 2 && b[0] == 0xFF && b[1] == 0xFE;
    const bool beMark = have >= 2 && b[0] == 0xFE && b[1] == 0xFF;
    const bool wantsUtf16 = encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be;

    // A mark counts only when the request allows it: with Windows-1251 requested, EF BB BF stays
    // in the buffer and is decoded as text.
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
        const auto lineEnded = [this] {
            return std::memchr(raw_.data(), '\n', rawEnd_) != nullptr ||
                   std::memchr(raw_.data(), '\r', rawEnd_) != nullptr;
        };
        while (rawEnd_ < kSniffBytes && !sourceEnded_) {
            // A finished line with nothing more at hand is enough to guess from; waiting for the
            // full sniff would stall a slow pipe.
            if (lineEnded() && source_->in_avail() <= 0) break;
            FillRaw(rawEnd_ + 1);
        }
        while (!lineEnded() && rawEnd_ < kMaxSniffBytes && !sourceEnded_) FillRaw(rawEnd_ + 1);
        // The buffer may end inside a character while the source goes on, and that cut must not
        // turn UTF-8 into Windows-1251. At the true end a cut counts as malformed. Plain ASCII
        // passes as UTF-8.
        const bool utf8 =
            IsValidUtf8(std::string_view(raw_.data(), rawEnd_), /*allowCutEnd=*/!sourceEnded_);
        encoding_ = utf8 ? Encoding::Utf8 : Encoding::Windows1251;
        guessed_ = !utf8;
    }
    if (encoding_ != Encoding::Utf8) OpenConverter();
}

void InputDecoder::OpenConverter() {
    converter_ = OpenIconv("UTF-8", IconvName(encoding_));
}

// Returns the number of bytes written to `out`, 0 at the end. `capacity` must have room for the
// longest UTF-8 character, 4 bytes, or a 0 could come before the end.
std::size_t InputDecoder::Read(char* out, std::size_t capacity) {
    if (encoding_ == Encoding::Utf8) {
        if (rawPos_ < rawEnd_) {
            const std::size_t n = std::min(capacity, rawEnd_ - rawPos_);
            std::memcpy(out, raw_.data() + rawPos_, n);
            rawPos_ += n;
            return n;
        }
        if (sourceEnded_) return 0;
        const std::size_t n = ReadSource(out, capacity);
        if (n == 0) sourceEnded_ = true;
        return n;
    }

    const auto converter = static_cast<iconv_t>(converter_);
    const bool utf16 = encoding_ != Encoding::Windows1251;
    std::size_t produced = 0;
    for (;;) {
        if (rawPos_ == rawEnd_ || waitingForMore_) {
            // Text already converted is handed over before FillRaw, which may wait.
            if (produced > 0) return produced;
            // Asks for one byte more than is held, so a cut sequence grows until iconv can judge
            // it.
            if (!FillRaw(rawEnd_ - rawPos_ + 1)) {
                if (rawPos_ == rawEnd_) return 0;
                waitingForMore_ = false;  // the cut sequence at the end is invalid
            } else {
                waitingForMore_ = false;
                continue;
            }
        } else {
            char* in = raw_.data() + rawPos_;
            std::size_t inLeft = rawEnd_ - rawPos_;
            char* to = out + produced;
            std::size_t toLeft = capacity - produced;
            // iconv moves `in` and `to` past what it converted even when it fails, so both
            // positions are saved before the error is handled.
            const std::size_t result = ::iconv(converter, &in, &inLeft, &to, &toLeft);
            const int error = errno;
            rawPos_ = static_cast<std::size_t>(in - raw_.data());
            produced = capacity - toLeft;
            if (result != static_cast<std::size_t>(-1)) continue;
            if (error == E2BIG) return produced;
            if (error == EINVAL) {
                waitingForMore_ = true;
                continue;
            }
            if (error != EILSEQ) throw std::system_error(error, std::generic_category(), "iconv");
        }
        // An invalid sequence at rawPos_: hand on bytes that are never
        // well-formed UTF-8 and never ASCII.
        if (capacity - produced < 3) return produced;
        const auto* b = reinterpret_cast<const unsigned char*>(raw_.data() + rawPos_);
        if (!utf16) {
            out[produced++] = static_cast<char>(b[0]);  // 0x98, the one byte without a character
            rawPos_ += 1;
        } else if (rawEnd_ - rawPos_ >= 2) {
            // A surrogate without its partner, in the form UTF-8 refuses.
            const unsigned unit = encoding_ == Encoding::Utf16Le ? (b[0] | (b[1] << 8))
                                                                 : ((b[0] << 8) | b[1]);
            // Unit D800 becomes ED A0 80: 0xE0 | 0xD, 0x80 | 0x20, 0x80 | 0. SequenceLength
            // refuses A0 after ED, so the damage stays visible to a later check.
            out[produced++] = static_cast<char>(0xE0 | (unit >> 12));
            out[produced++] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out[produced++] = static_cast<char>(0x80 | (unit & 0x3F));
            rawPos_ += 2;
        } else {
            out[produced++] = static_cast<char>(0xFF);  // half a code unit at the end
            rawPos_ += 1;
        }
    }
}

// True when more text would need bytes the source does not have at hand; a cut sequence held in
// raw_ does not count as text. The end of input is told by Read returning 0, not by this.
bool InputDecoder::drained() const {
    const bool nothingHere = rawPos_ >= rawEnd_ || waitingForMore_;
    return nothingHere && (sourceEnded_ || source_->in_avail() <= 0);
}

// ---- OutputEncoder ------------------------------------------------------------

OutputEncoder::OutputEncoder(Encoding encoding) : encoding_(encoding) {
    // UTF-8 and Auto leave converter_ null, which tells Encode to hand text through unchanged.
    if (encoding_ != Encoding::Utf8 && encoding_ != Encoding::Auto) {
        converter_ = OpenIconv(IconvName(encoding_), "UTF-8");
    }
}

OutputEncoder::~OutputEncoder() {
    if (converter_ != nullptr) ::iconv_close(static_cast<iconv_t>(converter_));
}

std::string_view OutputEncoder::ByteOrderMark() const {
    switch (encoding_) {
        case Encoding::Utf16Le: return "\xFF\xFE";
        case Encoding::Utf16Be: return "\xFE\xFF";
        case Encoding::Windows1251: return "";
        default: return "\xEF\xBB\xBF";
    }
}

// The returned view is either `text` itself or points into buffer_, which the next call
// overwrites. No bytes are carried over between calls: a character split across two calls comes
// out as question marks.
std::string_view OutputEncoder::Encode(std::string_view text) {
    if (converter_ == nullptr) return text;
    const auto converter = static_cast<iconv_t>(converter_);
    // UTF-16 takes at most twice the bytes of UTF-8 (ASCII); Windows-1251 fewer.
    if (buffer_.size() < text.size() * 2 + 4) buffer_.resize(text.size() * 2 + 4);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = buffer_.data();
    std::size_t toLeft = buffer_.size();
    while (inLeft > 0) {
        if (::iconv(converter, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;
        // A character the encoding lacks: one '?' in its place.
        const auto* p = reinterpret_cast<const unsigned char*>(in);
        // A whole character becomes one '?', but malformed bytes are replaced one at a time.
        const int length = SequenceLength(p, inLeft);
        const std::size_t skip = length > 0 ? static_cast<std::size_t>(length) : 1;
        // The mark does not pass through the converter, so it must already be in the output
        // encoding. The length 2 is given because a view made from the literal alone would end at
        // its zero byte.
        const std::string_view mark = encoding_ == Encoding::Utf16Le   ? std::string_view("?\0", 2)
                                      : encoding_ == Encoding::Utf16Be ? std::string_view("\0?", 2)
                                                                       : std::string_view("?");
        if (toLeft < mark.size()) break;
        std::memcpy(to, mark.data(), mark.size());
        to += mark.size();
        toLeft -= mark.size();
        in += skip;
        inLeft -= std::min(skip, inLeft);
    }
    return std::string_view(buffer_.data(), buffer_.size() - toLeft);
}

}  // namespace tarvex::cli
