#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::table {

// The encodings a table is read in and written back in. Inside, every text is
// UTF-8. The conversions at the edges are our own, the same on every system:
// Windows-1251 is a fixed table, and an input byte that does not decode must be
// shown later exactly as the input held it.
enum class Encoding { Auto, Utf8, Windows1251, Utf16Le, Utf16Be };

// "auto", "utf-8", "windows-1251", "utf-16" (letter case ignored; "utf8" and
// "cp1251" too); nothing for any other name.
std::optional<Encoding> ParseEncodingName(std::string_view name);

// "UTF-8", "Windows-1251", "UTF-16" as the messages name them.
std::string_view EncodingName(Encoding encoding);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values
// past U+10FFFF). With `allowCutEnd`, a sequence cut short by the end of the
// text still counts as well-formed: more bytes may follow.
bool IsValidUtf8(std::string_view text, bool allowCutEnd = false);

// The one Unicode character that `text` encodes in UTF-8, or nothing when the
// text is empty, longer, or not well-formed UTF-8.
std::optional<char32_t> DecodeSingleCharacter(std::string_view text);

// `text` with every control character (C0, DEL, C1) and every byte that is no
// part of well-formed UTF-8 written as \xNN, so that a message can neither
// drive a terminal nor carry bytes its reader cannot show. Other characters,
// Cyrillic included, stay as they are.
std::string EscapeForMessage(std::string_view text);

// Whether EscapeForMessage would change `text`.
bool NeedsEscape(std::string_view text);

// What is kept of a decoded text that arrived broken: each input byte that did
// not decode (see InputDecoder) written as \xNN of that byte, the rest as it is.
std::string EscapeInvalidBytes(std::string_view text);

// Whether `c` can be written in `encoding` (every character can, except in
// Windows-1251).
bool CanEncode(char32_t c, Encoding encoding);

// Reads into `out` what `source` has at hand, up to `capacity` bytes, and
// waits only when it has nothing, so that a pipe's rows are answered as they
// arrive. Returns 0 at the end of the input.
std::size_t ReadAtHand(std::streambuf& source, char* out, std::size_t capacity);

// Decodes the input at its edge: decides the encoding, drops a byte order mark
// and hands out UTF-8.
//
// An input byte that does not decode is handed on as the UTF-8 form of the
// surrogate U+DC00 + byte (ED, B0 + byte / 64, 80 + byte % 64): well-formed
// UTF-8 never holds it, so the row that holds it is found by IsValidUtf8, none
// of it can pass for a delimiter, quote or line end, and EscapeInvalidBytes
// shows the input's own byte. The input is decoded before it is split, so no
// character is ever made of bytes from both sides of a quote.
class InputDecoder {
public:
    // How much of the input `Auto` looks at.
    static constexpr std::size_t kSniffBytes = 64 * 1024;

    InputDecoder(std::streambuf* source, Encoding requested);
    InputDecoder(const InputDecoder&) = delete;
    InputDecoder& operator=(const InputDecoder&) = delete;

    // Decides the encoding. A UTF-8 byte order mark means UTF-8, a UTF-16 one
    // (either order) UTF-16; otherwise `Auto` takes UTF-8 when the first
    // 64 KiB (and the whole first line, when it runs on beyond them) are
    // well-formed UTF-8, else Windows-1251. It reads all of those bytes, or to
    // the end of the input, before it decides, so that the guess depends on
    // the bytes alone and not on how a pipe delivers them. May throw
    // std::ios_base::failure from the stream.
    void Start();

    Encoding encoding() const { return encoding_; }
    bool hadByteOrderMark() const { return hadByteOrderMark_; }
    // `Auto` found the input not to be UTF-8.
    bool guessedWindows1251() const { return guessed_; }

    // Up to `capacity` (at least 16) bytes of UTF-8 into `out`; 0 at the end
    // of the input. Waits only when nothing at all is at hand.
    std::size_t Read(char* out, std::size_t capacity);

    // Nothing is left here, and the stream has nothing buffered either: a
    // further read may wait.
    bool drained() const;

    // How many input bytes so far did not decode.
    std::size_t undecodableBytes() const { return undecodableBytes_; }

private:
    std::size_t ReadSource(char* out, std::size_t capacity);
    bool FillRaw(std::size_t atLeast);
    std::size_t Decode(char* out, std::size_t capacity);
    std::size_t DecodeUtf8(char* out, std::size_t capacity);
    std::size_t DecodeWindows1251(char* out, std::size_t capacity);
    std::size_t DecodeUtf16(char* out, std::size_t capacity);
    std::size_t Undecodable(unsigned char byte, char* out);

    std::streambuf* source_;
    Encoding encoding_;
    bool hadByteOrderMark_ = false;
    bool guessed_ = false;
    bool sourceEnded_ = false;
    bool waitingForMore_ = false;  // raw_ holds only the start of a character
    std::vector<char> raw_;        // bytes read ahead, not yet decoded
    std::size_t rawPos_ = 0;
    std::size_t rawEnd_ = 0;
    std::size_t undecodableBytes_ = 0;
};

// Encodes the output lines from UTF-8 into the input's encoding.
class OutputEncoder {
public:
    explicit OutputEncoder(Encoding encoding);

    Encoding encoding() const { return encoding_; }
    // The byte order mark of the encoding ("" for Windows-1251).
    std::string_view ByteOrderMark() const;

    // `text` in the encoding; the returned view lives until the next call.
    // A character the encoding lacks (none of the program's own texts) becomes '?'.
    std::string_view Encode(std::string_view text);

private:
    Encoding encoding_;
    std::string buffer_;
};

}  // namespace tarvex::table
