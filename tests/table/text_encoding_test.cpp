// The encodings at the input's and the output's edge: our own tables and
// decoders, checked against the system's iconv where there is one.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#if __has_include(<iconv.h>)
#include <iconv.h>
// Set only where the iconv header exists; without it the two Windows-1251 comparisons below skip
// themselves, and the table-driven cases still run.
#define TARVEX_HAVE_ICONV 1
#endif

#include "table/text_encoding.h"
#include "engine/utf8.h"
#include "tests/table/case_name.h"
#include "tests/table/piecewise_input.h"

namespace tarvex::table {
namespace {

using namespace std::string_literals;

// All of `bytes` through the decoder, as one piece or a byte at a time.
std::string Decode(const std::string& bytes, Encoding encoding, bool byteAtATime = false) {
    std::stringbuf whole(bytes, std::ios::in);
    // One piece size of 1 for each input byte, so sequences of several bytes are cut at every
    // possible place.
    PiecewiseInput single(bytes, std::vector<std::size_t>(bytes.size(), 1));
    // The cast gives both branches of the conditional one type: pointers to two different derived
    // buffers don't convert to each other.
    InputDecoder decoder(byteAtATime ? static_cast<std::streambuf*>(&single) : &whole, encoding);
    decoder.Start();
    std::string text;
    // A Read that returns 0 ends the loop below. The text is appended by count, since the buffer
    // has no terminator and may hold zero bytes.
    char buffer[16];
    while (const std::size_t n = decoder.Read(buffer, sizeof buffer)) text.append(buffer, n);
    return text;
}

#ifdef TARVEX_HAVE_ICONV
// What the system's iconv makes of `in`; nothing when it refuses it.
std::optional<std::string> Iconv(const char* to, const char* from, std::string in) {
    // An unsupported pair of encodings also gives nothing, so a caller can't tell it from refused
    // input.
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Enough for the single characters passed here. A result that doesn't fit makes iconv fail and
    // so reads as a refusal.
    char out[16];
    // iconv moves the pointers and lowers the counts it is given, hence the copies; `in` is taken
    // by value because iconv wants a non-const pointer.
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    const std::size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    // Closed before the result is judged, so that both returns below release the converter.
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    // The bytes written are the capacity less what is left: 16 - 14 = 2 for a Cyrillic letter in
    // UTF-8. Counting keeps the zero byte that input 0 gives.
    return std::string(out, sizeof out - outLeft);
}
#endif

TEST(Windows1251, EveryByteDecodesAsTheSystemsIconvSaysAndEncodesBack) {
#ifndef TARVEX_HAVE_ICONV
    GTEST_SKIP() << "no iconv on this system to compare with";
#else
    OutputEncoder encoder(Encoding::Windows1251);
    // An int counter, because one of a single byte would wrap at 255 and never reach 256.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string input(1, static_cast<char>(byte));
        const std::string ours = Decode(input, Encoding::Windows1251);
        const std::optional<std::string> system = Iconv("UTF-8", "WINDOWS-1251", input);
        if (!system) {
            // Only 0x98 has no character: it is shown as the input's byte.
            EXPECT_EQ(byte, 0x98);
            // A lone 0x98 is a UTF-8 continuation byte with no lead byte, so passing it through
            // raw leaves the text invalid.
            EXPECT_FALSE(IsValidUtf8(ours));
            EXPECT_EQ(EscapeInvalidBytes(ours), "\\x98");
            continue;
        }
        EXPECT_EQ(ours, *system) << "byte " << byte;
        // The way back is tried only for bytes that have a character; the `continue` above leaves
        // 0x98 out.
        EXPECT_EQ(encoder.Encode(ours), input) << "byte " << byte;
    }
#endif
}

TEST(Windows1251, CanEncodeExactlyTheCharactersTheSystemsIconvCan) {
#ifndef TARVEX_HAVE_ICONV
    GTEST_SKIP() << "no iconv on this system to compare with";
#else
    for (char32_t c = 1; c < 0x10000; ++c) {
        // Surrogates are halves of UTF-16 pairs, not characters, and have no valid UTF-8 form to
        // hand to iconv.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const bool system = Iconv("WINDOWS-1251", "UTF-8", EncodeUtf8(c)).has_value();
        // An assertion that stops at the first difference, as a wrong table could otherwise report
        // thousands.
        ASSERT_EQ(CanEncode(c, Encoding::Windows1251), system)
            << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
    // The loop ends at U+FFFF, so a character beyond it is checked by hand: UTF-16 reaches it with
    // a surrogate pair.
    EXPECT_FALSE(CanEncode(U'\U0001F4E6', Encoding::Windows1251));
    EXPECT_TRUE(CanEncode(U'\U0001F4E6', Encoding::Utf16Le));
#endif
}

struct DecodeCase {
    const char* name;
    Encoding encoding;
    std::string input;
    std::string decoded;  // what EscapeInvalidBytes shows of the text
    // Whether the raw decoded text is valid UTF-8, before escaping; false as soon as one
    // undecodable byte was passed through.
    bool valid;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, ShowsWhatDoesNotDecodeAsTheInputsOwnBytes) {
    const DecodeCase& c = GetParam();
    // Both ways of feeding must give the same text, so a sequence split between two reads may
    // neither be lost nor be reported as broken.
    for (const bool byteAtATime : {false, true}) {
        const std::string text = Decode(c.input, c.encoding, byteAtATime);
        EXPECT_EQ(IsValidUtf8(text), c.valid) << byteAtATime;
        EXPECT_EQ(EscapeInvalidBytes(text), c.decoded) << byteAtATime;
    }
}

// Inputs with zero bytes carry the `s` suffix; a plain literal would end at the first zero. In the
// little-endian pair, 3D D8 E6 DC are the units D83D and DCE6: 0x10000 + 0x3D * 0x400 + 0xE6 =
// 0x1F4E6.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    testing::Values(
        DecodeCase{"Utf8Cyrillic", Encoding::Utf8, "Ящик", "Ящик", true},
        DecodeCase{"Utf8StrayBytes", Encoding::Utf8, "a\xD0\"\x90z", "a\\xD0\"\\x90z", false},
        DecodeCase{"Utf8SurrogateFormStaysItsOwnBytes", Encoding::Utf8, "\xED\xB0\x80",
                   "\\xED\\xB0\\x80", false},
        DecodeCase{"Utf8CutAtTheEnd", Encoding::Utf8, "x\xE2\x82", "x\\xE2\\x82", false},
        DecodeCase{"Utf8OverlongAndPastTheLast", Encoding::Utf8, "\xC0\xAF\xF4\x90\x80\x80",
                   "\\xC0\\xAF\\xF4\\x90\\x80\\x80", false},
        DecodeCase{"Windows1251Word", Encoding::Windows1251, "\xDF\xF9\xE8\xEA \xB9", "Ящик №",
                   true},
        DecodeCase{"Utf16LittleEndianPair", Encoding::Utf16Le, "\xFF\xFE\x3D\xD8\xE6\xDC",
                   "\U0001F4E6", true},
        DecodeCase{"Utf16BigEndianLoneHighSurrogate", Encoding::Utf16Be,
                   "\xFE\xFF\xD8\x3D\x00\x41"s, "\\xD8\\x3DA", false},
        DecodeCase{"Utf16LittleEndianLoneLowSurrogate", Encoding::Utf16Le,
                   "\xFF\xFE\x00\xDC\x41\x00"s, "\\x00\\xDCA", false},
        DecodeCase{"Utf16HighSurrogateAtTheEnd", Encoding::Utf16Be, "\xFE\xFF\x00\x41\xD8\x3D"s,
                   "A\\xD8\\x3D", false},
        DecodeCase{"Utf16OddLastByte", Encoding::Utf16Be, "\xFE\xFF\x00\x41\x41"s, "A\\x41",
                   false}),
    CaseName<DecodeCase>);

TEST(OutputEncoder, WritesUtf16InEitherOrderWithPairsBeyondTheBasicPlane) {
    const std::string text = "Я;\U0001F4E6\n";
    OutputEncoder little(Encoding::Utf16Le);
    // The explicit length of 10 keeps the embedded zeros: two bytes each for the letter, the
    // semicolon and the newline, four for the pair. Encode itself puts no byte order mark in
    // front.
    EXPECT_EQ(little.Encode(text), std::string("\x2F\x04;\x00\x3D\xD8\xE6\xDC\n\x00", 10));
    OutputEncoder big(Encoding::Utf16Be);
    EXPECT_EQ(big.Encode(text), std::string("\x04\x2F\x00;\xD8\x3D\xDC\xE6\x00\n", 10));
    OutputEncoder windows1251(Encoding::Windows1251);
    // A character that Windows-1251 lacks becomes one question mark, though it takes four bytes in
    // UTF-8.
    EXPECT_EQ(windows1251.Encode(text), "\xDF;?\n");
}

}  // namespace
}  // namespace tarvex::table
