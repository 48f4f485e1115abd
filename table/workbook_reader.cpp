/*
 * Reads one worksheet of an .xlsx workbook held in memory and hands it out row by row. ReadHeader
 * opens the zip archive, follows the package's relationships to the workbook part, the chosen
 * sheet and the shared strings, and loads those strings whole before the sheet is parsed. After
 * that the sheet's XML is unpacked and parsed a piece at a time: NextRow feeds expat until a row
 * is complete, and ReadRow turns that row into fields. ReadHeader must therefore come before
 * ReadRow. Broken or oversized input ends in a WorkbookError, which the parsers raise only after
 * expat has returned, never from inside its callbacks.
 */
#include "table/workbook_reader.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "engine/number_text.h"
#include "engine/utf8.h"
#include "table/table_rules.h"

namespace tarvex::table {

namespace {

// Only the local name of an element or attribute counts, whatever prefix the
// file gave its namespaces ("x:row" is a row). Expat's own namespace
// processing would resolve every name to its URI, which made reading a sheet
// take twice as long.
std::string_view LocalName(const char* name) {
    // The name starts after its last colon, so "x:row" gives "row" and "row" gives itself. The
    // view points into expat's own string and lives only as long as the handler call that received
    // it.
    const char* start = name;
    const char* end = name;
    for (; *end != '\0'; ++end) {
        if (*end == ':') start = end + 1;
    }
    return std::string_view(start, static_cast<std::size_t>(end - start));
}

// Expat passes attributes as name, value, name, value and a final null, hence the step of two.
// Declarations must be skipped because only local names are compared: "xmlns:r" would otherwise
// pass for the attribute "r", and its URI would be taken for a row number or a cell reference.
const char* Attribute(const char** attributes, std::string_view local) {
    for (; attributes[0] != nullptr; attributes += 2) {
        const char* name = attributes[0];
        // A namespace declaration, not an attribute.
        if (name[0] == 'x' && std::strncmp(name, "xmlns", 5) == 0) continue;
        if (LocalName(name) == local) return attributes[1];
    }
    return nullptr;
}

// How much of a part is unpacked and parsed at a time.
constexpr std::size_t kXmlChunkBytes = 64 * 1024;

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The unsigned decimal number `text` is, when it is one of at most
// `maxDigits` digits and nothing else.
std::optional<std::uint64_t> DecimalNumber(std::string_view text, std::size_t maxDigits) {
    // The digit limit keeps the result small enough for the callers' later casts, 9 digits for a
    // row number for example. Leading zeros are accepted and count towards the limit; a sign or a
    // space is refused.
    if (text.empty() || text.size() > maxDigits || text[0] < '0' || text[0] > '9') {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Office's escape of characters XML cannot hold: _xHHHH_ stands for the
// character U+HHHH, and _x005F_ for the underscore that would begin one.
void DecodeOfficeEscapes(std::string& text) {
    // Few texts hold an escape, so the others return here without a second string being built.
    if (text.find("_x") == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // An escape takes seven characters, so index i + 6 exists only when seven are left. The
        // text is gone through once and what was decoded is not looked at again: "_x005F_x000D_"
        // gives "_" for its first seven characters, then copies "x000D_" as it stands, which
        // leaves the literal text "_x000D_" rather than a carriage return.
        if (i + 7 <= text.size() && text.compare(i, 2, "_x") == 0 && text[i + 6] == '_') {
            const char* digits = text.data() + i + 2;
            std::uint32_t c = 0;
            const auto [end, error] = std::from_chars(digits, digits + 4, c, 16);
            // A surrogate alone is no character: the text stays as it is.
            if (error == std::errc() && end == digits + 4 && (c < 0xD800 || c > 0xDFFF)) {
                out += EncodeUtf8(c);
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    text = std::move(out);
}

// ---- Numbers -------------------------------------------------------------

struct NumberParts {
    bool negative = false;
    std::string digits;         // the integer and fraction digits together
    std::size_t point = 0;      // how many of them stand before the point
    // A view into the text given to SplitNumber, so these parts must not outlive that text.
    std::string_view exponent;  // "E-05" as stored, or empty
};

// The significant digits of `text` when it is a decimal number with '.' as
// its point (an exponent allowed), without taking it apart; nothing when it
// is not one.
std::optional<std::size_t> SignificantDigits(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Leading zeros are not counted, and trailing ones are counted but taken off at the end.
    // "0.0120" has five digits, three of them from the first nonzero one on and one of those a
    // trailing zero, so the result is 2; "300" gives 1 and "1002" gives 4.
    std::size_t digits = 0, significant = 0, trailingZeros = 0;
    bool leading = true;
    const auto digit = [&](char c) {
        ++digits;
        if (leading && c == '0') return;
        leading = false;
        ++significant;
        trailingZeros = c == '0' ? trailingZeros + 1 : 0;
    };
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') digit(text[i++]);
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') digit(text[i++]);
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "-" do
    // not.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == start) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // Zero gives 0, which is still an engaged optional. Callers that ask whether the text is a
    // number must test the optional, not the count.
    return significant - trailingZeros;
}

// Accepts the same texts as SignificantDigits but keeps the pieces, so it is called only for
// numbers that may need rounding. "-12.50E-3" becomes negative, digits "1250", point 2 and
// exponent "E-3".
std::optional<NumberParts> SplitNumber(std::string_view text) {
    NumberParts parts;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) parts.negative = text[i++] == '-';
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        parts.digits += text[i++];
        any = true;
    }
    parts.point = parts.digits.size();
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            parts.digits += text[i++];
            any = true;
        }
    }
    if (!any) return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        const std::size_t start = i++;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        const std::size_t digitsStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == digitsStart) return std::nullopt;
        parts.exponent = text.substr(start, i - start);
    }
    if (i != text.size()) return std::nullopt;
    return parts;
}

// Spreadsheets store a typed number (at most 15 significant digits) as the
// double's text, often with 16 or 17 digits ("9.199999999999999" for 9.2).
// Rounded back to 15 digits, such a text gives the number as typed; that text
// is taken when it stands for the same double, so the value is unchanged.
std::string TypedNumberText(std::string_view stored, const NumberParts& parts) {
    // Counted from the first nonzero digit to the last one; zeros around them do not make a number
    // long. A zero, or a number that already fits, goes back untouched.
    const std::size_t first = parts.digits.find_first_not_of('0');
    if (first == std::string::npos) return std::string(stored);
    const std::size_t last = parts.digits.find_last_not_of('0');
    if (last - first + 1 <= kTypedDigits) return std::string(stored);

    std::string digits = parts.digits;
    std::size_t point = parts.point;
    // For "9.199999999999999" the digits are "9199999999999999" with the point after 1. The cut is
    // at index 15, whose '9' rounds up; the carry turns the nines before it into zeros and stops
    // at the '1', which becomes '2'. Digits "92000..." with the point after 1 are trimmed to
    // "9.2".
    const std::size_t cut = first + kTypedDigits;  // the first digit dropped
    const bool up = digits[cut] >= '5';
    std::fill(digits.begin() + static_cast<std::ptrdiff_t>(cut), digits.end(), '0');
    if (up) {
        std::size_t k = cut;
        while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
        // The carry ran through every digit, so the number grows by one place: 999999999999999.9
        // becomes a 1 followed by zeros, and the point moves from 15 to 16. The check at the end
        // then refuses this text, since it stands for another double, and the stored one is kept.
        if (k == 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        } else {
            ++digits[k - 1];
        }
    }
    std::string integer = digits.substr(0, point);
    std::string fraction = digits.substr(point);
    // When the integer part is all zeros, find_first_not_of returns npos and std::min limits the
    // erase to the whole string; the "0" is then put back so that the text does not begin with the
    // point.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (integer.empty()) integer = "0";
    // When the fraction holds nothing but zeros, npos + 1 wraps to 0 and the whole fraction is
    // erased.
    fraction.erase(std::min(fraction.find_last_not_of('0') + 1, fraction.size()));
    if (fraction.find_first_not_of('0') == std::string::npos) fraction.clear();
    std::string typed = parts.negative ? "-" : "";
    typed += integer;
    if (!fraction.empty()) typed += "." + fraction;
    typed += parts.exponent;

    // Rounding is only a guess at what was typed. The guess is accepted only when both texts parse
    // to the same double, so a number that really needs 16 or 17 digits keeps them.
    std::string error;
    const std::optional<double> storedValue = TryParseNumber(stored, U'.', error);
    const std::optional<double> typedValue = TryParseNumber(typed, U'.', error);
    if (!storedValue || !typedValue || *storedValue != *typedValue) return std::string(stored);
    return typed;
}

// Some writers store a whole number with a fraction or an exponent ("8.0",
// "300.0", "8E0"). A cell holding a whole number is given as its digits, as
// it was typed, so that a stack count or a flag reads as one. Only numbers
// below 2^53 count: every whole number there is a double of its own, so the
// digits stand for exactly the stored value. Nothing for a text that already
// is plain digits, or is no whole number.
std::optional<std::string> WholeNumberText(std::string_view stored) {
    // The sign is taken off first because std::from_chars does not accept a leading '+'. It is put
    // back by hand at the end.
    const std::size_t sign = stored.starts_with('-') || stored.starts_with('+') ? 1 : 0;
    const std::string_view digits = stored.substr(sign);
    const bool plain =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    // A single "0" counts as plain, but "007" and "+5" do not: they go on and come back as "7" and
    // "5".
    if (plain && (digits.size() == 1 || digits[0] != '0') && !stored.starts_with('+')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    constexpr double kExactWholeLimit = 9007199254740992.0;  // 2^53
    // Written as a negated "less than" so that a NaN, for which every comparison is false, is
    // refused as well as an infinity. The range check also has to come before the cast, which is
    // undefined for a double that does not fit the integer.
    if (!(std::fabs(value) < kExactWholeLimit) || value != std::trunc(value)) return std::nullopt;
    const auto whole = static_cast<std::int64_t>(value);
    // The test for a nonzero value turns "-0.0" into "0" instead of "-0".
    return (sign == 1 && stored[0] == '-' && whole != 0 ? "-" : "") + std::to_string(whole);
}

// Expects text with '.' as its point, and replaces that one character by the UTF-8 form of the
// separator, which may be longer than one byte. Whole numbers have no point and pass through.
std::string WithSeparator(std::string text, char32_t decimalSeparator) {
    if (decimalSeparator == U'.') return text;
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text;
    text.replace(point, 1, EncodeUtf8(decimalSeparator));
    return text;
}

// ---- Dates -----------------------------------------------------------------

// `count` decimal digits at `at`, and nothing else there.
std::optional<unsigned> FixedDigits(std::string_view text, std::size_t at, std::size_t count) {
    // The length is checked before any character is read, so callers may ask for positions past
    // the end and get nothing. Comparing `end` with the full count refuses "1:" or "5 " where two
    // digits are due.
    if (at + count > text.size()) return std::nullopt;
    unsigned value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + count, value);
    if (error != std::errc() || end != first + count) return std::nullopt;
    return value;
}

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.fff" as a fraction of a day.
std::optional<double> TimeOfDay(std::string_view text) {
    // Both fields must be read before text[2] is looked at: the minutes end at index 5, so their
    // success proves that the text is long enough. "10:30:00" gives (36000 + 1800) / 86400 =
    // 0.4375.
    const std::optional<unsigned> hours = FixedDigits(text, 0, 2);
    const std::optional<unsigned> minutes = FixedDigits(text, 3, 2);
    if (!hours || !minutes || text[2] != ':' || *hours > 23 || *minutes > 59) return std::nullopt;
    double seconds = 0;
    if (text.size() > 5) {
        // FixedDigits insists on two digits for the whole seconds, so "10:30:5" is refused; the
        // parse below then reads them again together with their fraction. It must reach the end of
        // the text, which also refuses a zone offset such as "+01:00".
        if (text[5] != ':' || !FixedDigits(text, 6, 2)) return std::nullopt;
        const char* first = text.data() + 6;
        const char* last = text.data() + text.size();
        const auto [end, error] = std::from_chars(first, last, seconds, std::chars_format::fixed);
        if (error != std::errc() || end != last || !(seconds < 60)) return std::nullopt;
    }
    return (*hours * 3600.0 + *minutes * 60.0 + seconds) / 86400.0;
}

// The two fields give three outcomes: not a date at all, a date with its number, and a real date
// too early to have one. EndCell reports the first as an error, writes the second as a number and
// keeps the third as text.
struct DayNumber {
    bool valid = false;           // an ISO 8601 date, date and time, or time
    std::optional<double> value;  // none before 1900-01-01, where day numbers end
};

// The day number a spreadsheet gives an ISO 8601 date, date and time, or time
// ("2024-01-15", "2024-01-15T10:30:00", "10:30:00"; a final 'Z' allowed): the
// days of the 1900 date system, the time of day as their fraction. That
// system counts 1900-01-01 as day 1 and takes 1900 for a leap year, so from
// 1900-03-01 on it counts one day more than the calendar does.
DayNumber ReadDayNumber(std::string_view text) {
    using namespace std::chrono;
    // The 'Z' is only dropped; the time is not shifted to another zone.
    if (text.ends_with('Z')) text.remove_suffix(1);
    // A colon at index 2 can only be a time, since a date has a digit of its year there.
    if (text.size() >= 3 && text[2] == ':') {
        const std::optional<double> time = TimeOfDay(text);
        return time ? DayNumber{true, *time} : DayNumber{};
    }
    const std::optional<unsigned> y = FixedDigits(text, 0, 4);
    const std::optional<unsigned> m = FixedDigits(text, 5, 2);
    const std::optional<unsigned> d = FixedDigits(text, 8, 2);
    // The day is read at index 8, so its success proves at least ten characters and makes text[4]
    // and text[7] valid to read.
    if (!y || !m || !d || text[4] != '-' || text[7] != '-') return {};
    const year_month_day date{year(static_cast<int>(*y)), month(*m), day(*d)};
    if (!date.ok()) return {};
    double fraction = 0;
    if (text.size() > 10) {
        const std::optional<double> time =
            text[10] == 'T' ? TimeOfDay(text.substr(11)) : std::nullopt;
        if (!time) return {};
        fraction = *time;
    }
    if (date < 1900y / January / 1) return {true, std::nullopt};
    // Counting from 1899-12-30 gives the right number from March 1900 on: 2024-01-15 is 45306, and
    // with T10:30:00 it is 45306.4375. Earlier dates are one too high: 1900-01-01 is two days
    // after the start and must be 1, hence the step back. 1900-02-28 is then 59 and 1900-03-01 is
    // 61; 60 belongs to the 29 February that the calendar lacks.
    auto days = (sys_days(date) - sys_days(1899y / December / 30)).count();
    if (date < 1900y / March / 1) --days;
    return {true, static_cast<double>(days) + fraction};
}

// The day number's decimal text, with '.': as short as names the double.
std::string DayNumberText(double value) {
    // Fixed notation keeps an exponent out of the text, even for a time just after midnight.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return error == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

// ---- Archive -------------------------------------------------------------

// The folder part of a part name ("xl/" of "xl/workbook.xml").
std::string FolderOf(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// A relationship's target resolved against the folder of its source part;
// ".." above the package's root stays at the root, as a leading '/' does.
std::string ResolveTarget(std::string_view folder, std::string_view target) {
    // With the folder "xl/", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml",
    // "/xl/styles.xml" gives "xl/styles.xml", and "../../a.xml" first normalizes to "../a.xml" and
    // then loses its "../". The path goes through u8string so that its bytes are taken as UTF-8
    // and not in the system's narrow encoding.
    std::string joined =
        target.starts_with("/") ? std::string(target.substr(1)) : std::string(folder) += target;
    const std::u8string normal = std::filesystem::path(std::u8string(joined.begin(), joined.end()))
                                     .lexically_normal()
                                     .generic_u8string();
    std::string resolved(normal.begin(), normal.end());
    while (resolved.starts_with("../")) resolved.erase(0, 3);
    if (resolved == ".." || resolved == ".") resolved.clear();
    return resolved;
}

// Owns the libzip handle and keeps the count of unpacked bytes that its parts share. It holds
// references to the archive's bytes and to the limits, so both must outlive it, and every Part
// must be gone before it is.
class Archive {
public:
    Archive(const std::string& bytes, const WorkbookLimits& limits) : limits_(limits) {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free the buffer. It does not copy it either, so the bytes must
        // stay where they are, unchanged, while the archive is open.
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source != nullptr) {
            archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
            // A successful open takes over the source; after a failed one it still belongs to the
            // caller and has to be freed here.
            if (archive_ == nullptr) zip_source_free(source);
        }
        if (archive_ == nullptr) {
            // Copied before zip_error_fini, which releases the string that libzip returned.
            const std::string reason = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw WorkbookError("the file is not a readable workbook: its zip archive is broken (" +
                                reason + ")");
        }
        zip_error_fini(&error);
    }
    ~Archive() {
        // Discarding closes the archive without any attempt to write it back.
        if (archive_ != nullptr) zip_discard(archive_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    std::optional<zip_uint64_t> Find(const std::string& part) const {
        // Letter case is ignored because relationships and archive entries may spell the same part
        // name differently.
        const zip_int64_t index = zip_name_locate(archive_, part.c_str(), ZIP_FL_NOCASE);
        if (index < 0) return std::nullopt;
        return static_cast<zip_uint64_t>(index);
    }

    // One part, read as it unpacks, within the limits.
    class Part {
    public:
        Part(Archive& archive, const std::string& name) : archive_(archive), name_(name) {
            const std::optional<zip_uint64_t> index = archive.Find(name);
            if (!index) throw WorkbookError("the workbook has no part " + Quoted(name));
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(archive.archive_, *index, 0, &stat) != 0) {
                throw WorkbookError("the workbook's part " + Quoted(name) + " cannot be read (" +
                                    zip_strerror(archive.archive_) + ")");
            }
            // A size libzip does not know is kept as 0. For the packed size that is the strict
            // choice: once such a part grows past the ratio's floor, the test in Read refuses it.
            packed_ = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0;
            declared_ = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
            file_ = zip_fopen_index(archive.archive_, *index, 0);
            if (file_ == nullptr) {
                throw WorkbookError("the workbook's part " + Quoted(name) +
                                    " cannot be unpacked (" + zip_strerror(archive.archive_) + ")");
            }
        }
        ~Part() { zip_fclose(file_); }
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;

        // Up to `capacity` bytes; 0 at the end.
        std::size_t Read(char* out, std::size_t capacity) {
            const zip_int64_t n = zip_fread(file_, out, capacity);
            if (n < 0) {
                throw WorkbookError("the workbook's part " + Quoted(name_) +
                                    " cannot be unpacked (" + zip_file_strerror(file_) + ")");
            }
            const auto count = static_cast<std::uint64_t>(n);
            unpacked_ += count;
            // The archive's total runs over every part read so far, so many middling parts
            // together meet the same limit as one huge part. The bytes really unpacked are
            // counted, not the size the archive declares. The check follows the read, so at most
            // one chunk past the limit is ever unpacked.
            archive_.unpacked_ += count;
            const WorkbookLimits& limits = archive_.limits_;
            if (archive_.unpacked_ > limits.unpackedBytes) {
                throw WorkbookError("the workbook unpacks to more than " +
                                    std::to_string(limits.unpackedBytes >> 20) +
                                    " MiB; it is not read");
            }
            // The floor lets small parts compress as well as they like. Dividing avoids the
            // overflow that packed_ times the ratio could bring: with a ratio of 100 and 1,000
            // packed bytes, the test trips at 100,000 unpacked bytes, provided that lies above the
            // floor.
            if (unpacked_ > limits.ratioFloorBytes && unpacked_ / limits.packRatio >= packed_) {
                throw WorkbookError("the workbook's part " + Quoted(name_) +
                                    " unpacks to more than " + std::to_string(limits.packRatio) +
                                    " times its packed size, as a zip bomb does; it is not read");
            }
            return static_cast<std::size_t>(count);
        }

        const std::string& name() const { return name_; }
        std::uint64_t unpacked() const { return unpacked_; }
        std::uint64_t declared() const { return declared_; }

    private:
        Archive& archive_;
        std::string name_;
        zip_file_t* file_ = nullptr;
        std::uint64_t packed_ = 0;
        std::uint64_t declared_ = 0;
        std::uint64_t unpacked_ = 0;
    };

private:
    zip_t* archive_ = nullptr;
    const WorkbookLimits& limits_;
    std::uint64_t unpacked_ = 0;
};

// ---- XML -----------------------------------------------------------------

// One part's XML through expat, with no document type declaration (so no
// entity of any kind can be declared, let alone loaded) and a bounded depth.
class XmlPart {
public:
    XmlPart(std::string part, int maxDepth) : part_(std::move(part)), maxDepth_(maxDepth) {
        parser_ = XML_ParserCreate(nullptr);
        if (parser_ == nullptr) throw std::bad_alloc();
        // Expat keeps this pointer and passes it to each callback, so the object must stay at its
        // address; copying is deleted for that reason too.
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &XmlPart::OnStart, &XmlPart::OnEnd);
        XML_SetCharacterDataHandler(parser_, &XmlPart::OnText);
        XML_SetStartDoctypeDeclHandler(parser_, &XmlPart::OnDoctype);
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    virtual ~XmlPart() { XML_ParserFree(parser_); }
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    // Parses the next piece of `part`, read into expat's own buffer.
    void FeedFrom(Archive::Part& part, std::size_t chunk) {
        // The buffer belongs to expat and is good for one parse call only, so each piece asks for
        // it anew. Unpacking straight into it saves a copy.
        void* buffer = XML_GetBuffer(parser_, static_cast<int>(chunk));
        if (buffer == nullptr) throw std::bad_alloc();
        const std::size_t n = part.Read(static_cast<char*>(buffer), chunk);
        // A read of 0 bytes is the end of the part and is passed on as the final piece. Expat
        // needs that call to notice elements that were never closed, so a part cut short fails
        // here instead of passing as complete.
        if (XML_ParseBuffer(parser_, static_cast<int>(n), n == 0 ? XML_TRUE : XML_FALSE) ==
            XML_STATUS_ERROR) {
            Fail();
        }
        if (n == 0) ended_ = true;
    }
    bool ended() const { return ended_; }

    // Stops the parsing with `message` (from inside a handler).
    void Stop(std::string message) {
        // The first message wins, as it names the cause. No exception is thrown at this point
        // because it would have to pass through expat's C code; FeedFrom throws once the parser
        // has returned.
        if (failure_.empty()) failure_ = std::move(message);
        XML_StopParser(parser_, XML_FALSE);
    }

protected:
    virtual void Start(std::string_view name, const char** attributes) = 0;
    virtual void End(std::string_view name) = 0;
    virtual void Text(const char*, int) {}

    const std::string& part() const { return part_; }
    bool stopped() const { return !failure_.empty(); }

private:
    [[noreturn]] void Fail() {
        // After Stop, expat reports only that parsing was aborted, so the handler's own message
        // goes first. Without one, the error is expat's: XML that is not well-formed.
        if (!failure_.empty()) throw WorkbookError(failure_);
        throw WorkbookError("the workbook's part " + Quoted(part_) +
                            " is not well-formed XML (line " +
                            std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
                            XML_ErrorString(XML_GetErrorCode(parser_)) + ")");
    }

    static void XMLCALL OnStart(void* data, const char* name, const char** attributes) {
        auto* self = static_cast<XmlPart*>(data);
        // Expat may still make a few calls after it has been stopped, such as the end of an empty
        // element whose start caused the stop. Each callback therefore checks first, so that the
        // derived classes see nothing after a failure.
        if (self->stopped()) return;
        if (++self->depth_ > self->maxDepth_) {
            self->Stop("the workbook's part " + Quoted(self->part_) +
                       " nests its XML elements more than " + std::to_string(self->maxDepth_) +
                       " deep");
            return;
        }
        self->Start(LocalName(name), attributes);
    }
    static void XMLCALL OnEnd(void* data, const char* name) {
        auto* self = static_cast<XmlPart*>(data);
        if (self->stopped()) return;
        --self->depth_;
        self->End(LocalName(name));
    }
    static void XMLCALL OnText(void* data, const char* text, int size) {
        auto* self = static_cast<XmlPart*>(data);
        if (!self->stopped()) self->Text(text, size);
    }
    static void XMLCALL OnDoctype(void* data, const char*, const char*, const char*, int) {
        auto* self = static_cast<XmlPart*>(data);
        self->Stop("the workbook's part " + Quoted(self->part_) +
                   " holds a document type declaration (DTD), which a workbook never has; it "
                   "is not read");
    }

    XML_Parser parser_ = nullptr;
    std::string part_;
    int maxDepth_;
    int depth_ = 0;
    bool ended_ = false;
    std::string failure_;
};

// Parses a whole small part.
void ParseWhole(Archive& archive, XmlPart& parser, const std::string& name,
                const std::function<void()>& beforePiece = {}) {
    // The part is opened for the length of this call and closed on the way out, also when parsing
    // throws. `beforePiece` runs before every piece, the empty last one included; an exception
    // from it ends the reading.
    Archive::Part part(archive, name);
    while (!parser.ended()) {
        if (beforePiece) beforePiece();
        parser.FeedFrom(part, kXmlChunkBytes);
    }
}

struct Relationship {
    // Copies, because expat's attribute strings are gone once the handler returns.
    std::string id, type, target;
};

class RelationshipsPart final : public XmlPart {
public:
    using XmlPart::XmlPart;
    std::vector<Relationship> relationships;

private:
    void Start(std::string_view name, const char** attributes) override {
        if (name != "Relationship") return;
        const char* id = Attribute(attributes, "Id");
        const char* type = Attribute(attributes, "Type");
        const char* target = Attribute(attributes, "Target");
        const char* mode = Attribute(attributes, "TargetMode");
        // A link outside the package is never followed.
        if (mode != nullptr && std::string_view(mode) == "External") return;
        if (id == nullptr || type == nullptr || target == nullptr) return;
        relationships.push_back({id, type, target});
    }
    void End(std::string_view) override {}
};

// Compares the last segment of a relationship type only, so the namespace before it may vary. A
// type ending in "/worksheet" matches "worksheet", while one ending in "/myworksheet" does not, as
// the character before the match must be a slash. The strict size comparison makes sure that there
// is such a character.
bool TypeIs(const std::string& type, std::string_view kind) {
    return type.size() > kind.size() && type.ends_with(kind) &&
           type[type.size() - kind.size() - 1] == '/';
}

struct SheetEntry {
    std::string name, relationship;
    bool hidden = false;  // "hidden" or "veryHidden": no tab shows it
};

class WorkbookPart final : public XmlPart {
public:
    using XmlPart::XmlPart;
    std::vector<SheetEntry> sheets;

private:
    void Start(std::string_view name, const char** attributes) override {
        if (name != "sheet") return;
        const char* sheetName = Attribute(attributes, "name");
        // This is the relationship's id, written "r:id" as a rule; its local name is "id". The
        // sheet's own "sheetId" is a different local name and is not picked up.
        const char* id = Attribute(attributes, "id");
        if (sheetName == nullptr || id == nullptr) return;
        const char* state = Attribute(attributes, "state");
        const bool hidden = state != nullptr && std::string_view(state) != "visible";
        sheets.push_back({sheetName, id, hidden});
    }
    void End(std::string_view) override {}
};

class SharedStringsPart final : public XmlPart {
public:
    using XmlPart::XmlPart;
    std::vector<std::string> strings;

private:
    void Start(std::string_view name, const char**) override {
        if (name == "si") {
            inItem_ = true;
            // Every item gets its place, even one without text, because cells refer to strings by
            // position. Skipping an empty item would shift all the strings after it.
            strings.emplace_back();
        } else if (name == "rPh") {
            ++inPhonetic_;  // the reading aid of East Asian text is not the text
        } else if (name == "t" && inItem_ && inPhonetic_ == 0) {
            inText_ = true;
        }
    }
    void End(std::string_view name) override {
        if (name == "si") {
            inItem_ = false;
            // Decoded only when the item is complete: expat may deliver one text in several calls,
            // and an escape could be split between two of them.
            DecodeOfficeEscapes(strings.back());
        } else if (name == "rPh") {
            --inPhonetic_;
        } else if (name == "t") {
            inText_ = false;
        }
    }
    void Text(const char* text, int size) override {
        // Appends, since an item's text can come from several "t" elements, one for each formatted
        // run, and each of them in several pieces.
        if (inText_) strings.back().append(text, static_cast<std::size_t>(size));
    }

    bool inItem_ = false;
    bool inText_ = false;
    int inPhonetic_ = 0;
};

}  // namespace

// Counts in base 26 with digits from 1 to 26 and no zero, which is why 1 is taken off before each
// step. 26 is "Z" and 27 is "AA"; for 28 the last digit is 27 % 26 = 1, a "B", and 27 / 26 = 1
// leaves an "A" before it: "AB". Column 0 gives an empty text.
std::string ColumnLetters(std::uint32_t column) {
    std::string letters;
    while (column > 0) {
        const std::uint32_t digit = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

// These four bytes begin the first entry of a zip archive, so other zip files pass this test as
// well. Whether the content really is a workbook shows only when it is opened.
bool LooksLikeWorkbook(std::string_view start) { return start.starts_with("PK\x03\x04"); }

std::string NumberCellText(std::string_view stored, char32_t decimalSeparator) {
    // Most texts have at most 15 digits and are taken as they stand. Such a
    // text without an exponent and with a fraction that is not all zeros is
    // no whole number (each names a double of its own), so it needs no
    // parsing; the rest may be one.
    const std::optional<std::size_t> significant = SignificantDigits(stored);
    const bool typed = significant && *significant <= kTypedDigits;
    const std::size_t point = stored.find('.');
    const bool fraction = point != std::string_view::npos &&
                          stored.find_first_of("eE") == std::string_view::npos &&
                          stored.find_first_not_of('0', point + 1) != std::string_view::npos;
    // "0.5" skips the parse. "300.0" and "8E0" go in and come out as "300" and "8". A long text
    // goes in too: "8.0000000000000001" has 17 digits but is stored as the double 8, so it is
    // given as "8".
    if (!(typed && fraction)) {
        if (std::optional<std::string> whole = WholeNumberText(stored)) return *std::move(whole);
    }
    if (typed) {
        return WithSeparator(std::string(stored), decimalSeparator);
    }
    const std::optional<NumberParts> parts = SplitNumber(stored);
    // A text that is no decimal number is passed on as it is; refusing it is left to the caller,
    // as EndCell does before it calls.
    if (!parts) return WithSeparator(std::string(stored), decimalSeparator);
    return WithSeparator(TypedNumberText(stored, *parts), decimalSeparator);
}

// ---- The sheet -------------------------------------------------------------

namespace {

struct Cell {
    std::uint32_t column = 0;  // from 1
    std::string text;
    CellKind kind = CellKind::Text;
};

// `cells` never shrinks, so only the first `count` entries belong to this row; those after them
// are left over from earlier rows.
struct PendingRow {
    std::uint32_t number = 0;  // from 1
    std::vector<Cell> cells;   // in the file's order
    std::size_t count = 0;     // cells in use (their storage is reused)
};

// Turns the sheet's XML into rows, keeping only cells that have text. It checks as it goes that
// row numbers rise and that columns rise within a row, so its users may rely on that order. The
// strings and limits are held by reference and must outlive it.
class SheetPart final : public XmlPart {
public:
    SheetPart(std::string part, std::string sheet, const WorkbookLimits& limits,
              const std::vector<std::string>& strings, char32_t decimalSeparator)
        : XmlPart(std::move(part), limits.xmlDepth),
          sheet_(std::move(sheet)),
          limits_(limits),
          strings_(strings),
          separator_(decimalSeparator) {}

    // The rows completed by the pieces fed since the last were handed out,
    // then the row still open; their storage is reused.
    std::vector<PendingRow> rows;
    std::size_t rowCount = 0;

private:
    void Start(std::string_view name, const char** attributes) override {
        if (name == "sheetData") {
            inData_ = true;
        } else if (!inData_) {
            // Elements outside "sheetData" are ignored, whatever their names.
            return;
        } else if (name == "row") {
            StartRow(Attribute(attributes, "r"));
        } else if (name == "c" && inRow_) {
            StartCell(Attribute(attributes, "r"), Attribute(attributes, "t"));
        } else if (!inCell_) {
            return;
        } else if (name == "v") {
            // Only "v", and "t" inside "is", are captured. The text of a formula stands in another
            // element and is left out, so a formula cell gives the result stored with it, or
            // nothing when none was stored.
            capture_ = true;
        } else if (name == "is") {
            inInline_ = true;
        } else if (name == "rPh") {
            ++inPhonetic_;
        } else if (name == "t" && inInline_ && inPhonetic_ == 0) {
            capture_ = true;
        }
    }

    void End(std::string_view name) override {
        if (name == "sheetData") {
            inData_ = false;
        } else if (!inData_) {
            return;
        } else if (name == "row" && inRow_) {
            inRow_ = false;
            // Counting the row is what releases it to NextRow. Until then rows[rowCount] is the
            // row being filled.
            ++rowCount;
        } else if (name == "c" && inCell_) {
            EndCell();
        } else if (name == "v" || name == "t") {
            capture_ = false;
        } else if (name == "is") {
            inInline_ = false;
        } else if (name == "rPh") {
            --inPhonetic_;
        }
    }

    void Text(const char* text, int size) override {
        // Expat may split one value over several calls, and an inline string may have several
        // runs, so the pieces are appended. StartCell empties the value for the next cell.
        if (capture_) value_.append(text, static_cast<std::size_t>(size));
    }

    std::string Where() const {
        return "cell " + ColumnLetters(column_) + std::to_string(row_) + " of sheet " +
               Quoted(sheet_);
    }

    void StartRow(const char* reference) {
        // A row without a number follows the one before it. Numbers may skip, as blank rows need
        // not be stored.
        std::uint64_t number = row_ + 1;
        if (reference != nullptr) {
            const std::string_view text(reference);
            const std::optional<std::uint64_t> read = DecimalNumber(text, 9);
            // 0 stands for an unreadable number as well as for a written 0; neither is a row, so
            // both get the same message.
            number = read.value_or(0);
            if (number == 0) {
                Stop("sheet " + Quoted(sheet_) + " has a row numbered " + Quoted(text) +
                     ", which is not a row number");
                return;
            }
        }
        if (number > limits_.rows) {
            Stop("sheet " + Quoted(sheet_) + " has a row " + std::to_string(number) +
                 " past the sheet's limit of " + std::to_string(limits_.rows) + " rows");
            return;
        }
        if (number <= row_) {
            Stop("row " + std::to_string(number) + " of sheet " + Quoted(sheet_) +
                 " comes after row " + std::to_string(row_) + "; rows must be in order");
            return;
        }
        row_ = static_cast<std::uint32_t>(number);
        // Column 0 lies before the first column, so the first cell of a row always passes the
        // order check in StartCell.
        column_ = 0;
        inRow_ = true;
        // The place after the completed rows is taken up again if an earlier batch left one.
        // Setting the count to 0 keeps the old cells and their storage.
        if (rowCount == rows.size()) rows.emplace_back();
        PendingRow& row = rows[rowCount];
        row.number = row_;
        row.count = 0;
    }

    void StartCell(const char* reference, const char* type) {
        std::uint32_t column = column_ + 1;
        if (reference != nullptr) {
            const std::string_view text(reference);
            std::size_t i = 0;
            std::uint64_t letters = 0;
            // Reads the letters as the inverse of ColumnLetters: "AB12" gives 1, then 1 * 26 + 2 =
            // 28, and leaves "12" for the row number. Stopping after four letters rules out an
            // overflow; a fifth is left in the text, where DecimalNumber refuses it. Small letters
            // are not accepted.
            while (i < text.size() && text[i] >= 'A' && text[i] <= 'Z' && i < 4) {
                letters = letters * 26 + static_cast<std::uint64_t>(text[i] - 'A' + 1);
                ++i;
            }
            const std::optional<std::uint64_t> read = DecimalNumber(text.substr(i), 8);
            const std::uint64_t number = read.value_or(0);
            if (letters == 0 || !read) {
                Stop("sheet " + Quoted(sheet_) + " has a cell reference " + Quoted(text) +
                     " that is not one, or lies past the sheet's limits (" +
                     ColumnLetters(limits_.columns) + std::to_string(limits_.rows) + ")");
                return;
            }
            if (letters > limits_.columns || number > limits_.rows || number == 0) {
                Stop("sheet " + Quoted(sheet_) + " has a cell " + Quoted(text) +
                     " past the sheet's limits (" + std::to_string(limits_.columns) + " columns, " +
                     std::to_string(limits_.rows) + " rows)");
                return;
            }
            // The row is stated twice in the file, on the row and in the cell's reference. When
            // they disagree there is no telling where the cell belongs, so the sheet is refused.
            if (number != row_) {
                Stop("sheet " + Quoted(sheet_) + " has the cell " + Quoted(text) + " in row " +
                     std::to_string(row_));
                return;
            }
            column = static_cast<std::uint32_t>(letters);
            // A cell given twice, or behind one already read, would overwrite
            // or reorder the row as the file never showed it.
            if (column <= column_) {
                const std::string earlier = ColumnLetters(column_) + std::to_string(row_);
                Stop("cell " + std::string(text) + " of sheet " + Quoted(sheet_) +
                     (column == column_
                          ? " is given twice"
                          : " comes after cell " + earlier + "; cells must be in order"));
                return;
            }
        } else if (column > limits_.columns) {
            Stop("row " + std::to_string(row_) + " of sheet " + Quoted(sheet_) +
                 " has cells past the sheet's last column, " + ColumnLetters(limits_.columns));
            return;
        }
        // Set for empty cells too, although EndCell does not store them: a following cell without
        // a reference still takes the next column, and the order check still sees this one.
        // Where() also names the cell from it.
        column_ = column;
        // A cell without a type holds a number.
        type_ = type != nullptr ? type : "n";
        value_.clear();
        inCell_ = true;
        capture_ = false;
        inInline_ = false;
    }

    void EndCell() {
        inCell_ = false;
        capture_ = false;
        CellKind kind = CellKind::Text;
        std::string text;
        if (type_ == "n") {
            const std::string_view stored = TrimXmlSpace(value_);
            // An empty value is no error here: the cell is styled but holds nothing, and it is
            // dropped at the end like any other empty cell.
            if (!stored.empty()) {
                // The check stands before the conversion because NumberCellText would let any text
                // through unchanged. It refuses "NaN" and "1,5" alike.
                if (!SignificantDigits(stored)) {
                    Stop(Where() + " holds " + Quoted(stored) + " where a number belongs");
                    return;
                }
                text = NumberCellText(stored, separator_);
                kind = CellKind::Number;
            }
        } else if (type_ == "s") {
            const std::string_view stored = TrimXmlSpace(value_);
            const std::optional<std::uint64_t> read = DecimalNumber(stored, 10);
            // The 0 is only a filler for the message path; `read` decides. An empty value is
            // refused here, unlike in a number cell, since the type promises an index.
            const std::uint64_t index = read.value_or(0);
            if (!read) {
                Stop(Where() + " holds " + Quoted(stored) +
                     " where the number of a shared string belongs");
                return;
            }
            if (index >= strings_.size()) {
                Stop(Where() + " refers to shared string " + std::to_string(index) +
                     ", but the workbook has " +
                     (strings_.empty() ? std::string("none")
                                       : std::to_string(strings_.size()) + " (0 to " +
                                             std::to_string(strings_.size() - 1) + ")"));
                return;
            }
            // Copied, not moved: other cells may refer to the same string.
            text = strings_[static_cast<std::size_t>(index)];
        } else if (type_ == "inlineStr") {
            text = std::move(value_);
            DecodeOfficeEscapes(text);
        } else if (type_ == "b") {
            const std::string_view stored = TrimXmlSpace(value_);
            if (stored == "1" || stored == "true") {
                // Kept as text of kind Text, with "true" and "false" brought to the same "1" and
                // "0" as the short forms.
                text = "1";
            } else if (stored == "0" || stored == "false") {
                text = "0";
            } else if (!stored.empty()) {
                Stop(Where() + " holds " + Quoted(stored) + " where a boolean (0 or 1) belongs");
                return;
            }
        } else if (type_ == "d") {
            const std::string_view stored = TrimXmlSpace(value_);
            if (!stored.empty()) {
                const DayNumber date = ReadDayNumber(stored);
                if (!date.valid) {
                    Stop(Where() + " holds " + Quoted(stored) + " where a date belongs");
                    return;
                }
                if (date.value) {
                    // Goes the same way as a stored number, so a date becomes a plain number cell:
                    // "2024-01-15T10:30:00" gives "45306,4375" when the separator is a comma.
                    text = NumberCellText(DayNumberText(*date.value), separator_);
                    kind = CellKind::Number;
                } else {
                    text = stored;  // before day 1: a spreadsheet shows it as text too
                }
            }
        } else if (type_ == "str" || type_ == "e") {
            // A formula's text result, an error value such as #DIV/0!: each
            // as it stands.
            text = std::move(value_);
            DecodeOfficeEscapes(text);
        } else {
            Stop(Where() + " has the unknown cell type " + Quoted(type_));
            return;
        }
        // Empty cells are not stored at all. ReadRow fills the missing columns with empty fields,
        // so the result is the same and wide rows of formatted but empty cells cost nothing.
        if (text.empty()) return;
        PendingRow& row = rows[rowCount];
        // An old entry is overwritten where there is one; the vector grows only when this row has
        // more cells than any row that used this place before.
        if (row.count == row.cells.size()) row.cells.emplace_back();
        Cell& cell = row.cells[row.count++];
        cell.column = column_;
        cell.text = std::move(text);
        cell.kind = kind;
    }

    static std::string_view TrimXmlSpace(std::string_view text) {
        const std::size_t begin = text.find_first_not_of(" \t\r\n");
        if (begin == std::string_view::npos) return {};
        const std::size_t end = text.find_last_not_of(" \t\r\n");
        return text.substr(begin, end - begin + 1);
    }

    std::string sheet_;
    const WorkbookLimits& limits_;
    const std::vector<std::string>& strings_;
    char32_t separator_;
    bool inData_ = false;
    bool inRow_ = false;
    bool inCell_ = false;
    bool inInline_ = false;
    bool capture_ = false;
    int inPhonetic_ = 0;
    std::uint32_t row_ = 0;
    std::uint32_t column_ = 0;
    std::string type_;
    std::string value_;
};

}  // namespace

// The order of the members matters, since they are destroyed from the last to the first: the
// sheet's parser and its open part go before the strings and the archive, and the archive goes
// before the bytes and limits it refers to. Moving `archive` below `sheetPart` would close a part
// of an archive already discarded.
struct WorkbookRowSource::State {
    std::string bytes;
    std::string sheetRequested;
    char32_t separator;
    WorkbookLimits limits;
    std::unique_ptr<Archive> archive;
    std::vector<std::string> strings;
    std::string sheetName;
    std::unique_ptr<Archive::Part> sheetPart;
    std::unique_ptr<SheetPart> sheet;
    std::size_t next = 0;  // the next completed row of `sheet` to hand out
    std::size_t width = 0;
    std::function<void()> beforePiece;

    // Opens the archive and finds the sheet and the shared strings.
    void Open();
    // The next completed row, feeding the parser as needed; null at the end.
    PendingRow* NextRow();
};

void WorkbookRowSource::State::Open() {
    archive = std::make_unique<Archive>(bytes, limits);

    // The package's relationships name the workbook part.
    std::string workbookPart = "xl/workbook.xml";
    // The package's relationships may be missing; the usual name of the workbook part is then
    // tried. The workbook's own relationships are not optional, and ParseWhole throws when that
    // part does not exist.
    if (archive->Find("_rels/.rels")) {
        RelationshipsPart rels("_rels/.rels", limits.xmlDepth);
        ParseWhole(*archive, rels, "_rels/.rels");
        for (const Relationship& r : rels.relationships) {
            if (TypeIs(r.type, "officeDocument")) {
                workbookPart = ResolveTarget("", r.target);
                break;
            }
        }
    }
    WorkbookPart workbook(workbookPart, limits.xmlDepth);
    ParseWhole(*archive, workbook, workbookPart);

    const std::string folder = FolderOf(workbookPart);
    // The relationships of a part lie in a "_rels" folder beside it: "xl/workbook.xml" has them in
    // "xl/_rels/workbook.xml.rels".
    const std::string relsName = folder + "_rels/" + workbookPart.substr(folder.size()) + ".rels";
    RelationshipsPart rels(relsName, limits.xmlDepth);
    ParseWhole(*archive, rels, relsName);
    const auto find = [&](const std::string& id) -> const Relationship* {
        for (const Relationship& r : rels.relationships) {
            if (r.id == id) return &r;
        }
        return nullptr;
    };

    // Without a name, the first worksheet the user sees as a tab; the first
    // hidden one only where none is shown.
    const SheetEntry* chosen = nullptr;
    const SheetEntry* firstHidden = nullptr;
    std::string names;
    for (const SheetEntry& entry : workbook.sheets) {
        // Every sheet is listed, hidden ones and charts included, for the message that names what
        // the workbook does have.
        if (!names.empty()) names += ", ";
        names += Quoted(entry.name);
        const Relationship* r = find(entry.relationship);
        const bool worksheet = r != nullptr && TypeIs(r->type, "worksheet");
        if (sheetRequested.empty()) {
            if (!worksheet) continue;
            if (entry.hidden) {
                if (firstHidden == nullptr) firstHidden = &entry;
            } else if (chosen == nullptr) {
                chosen = &entry;
            }
        } else if (entry.name == sheetRequested) {
            if (!worksheet) {
                throw WorkbookError("the sheet " + Quoted(entry.name) +
                                    " is not a worksheet with cells (a chart, say)");
            }
            chosen = &entry;
        }
    }
    // Has an effect only when no name was asked for, because firstHidden stays null otherwise.
    if (chosen == nullptr) chosen = firstHidden;
    if (chosen == nullptr) {
        if (sheetRequested.empty()) throw WorkbookError("the workbook has no worksheet");
        throw WorkbookError("the workbook has no sheet named " + Quoted(sheetRequested) +
                            "; its sheets are " + (names.empty() ? "none" : names));
    }
    sheetName = chosen->name;

    for (const Relationship& r : rels.relationships) {
        if (!TypeIs(r.type, "sharedStrings")) continue;
        const std::string part = ResolveTarget(folder, r.target);
        SharedStringsPart shared(part, limits.xmlDepth);
        // The strings are loaded in full before the sheet is opened, as its cells refer to them by
        // number in any order. This part can be large, so `beforePiece` is called here, unlike for
        // the small parts above. A workbook without it leaves the list empty.
        ParseWhole(*archive, shared, part, beforePiece);
        strings = std::move(shared.strings);
        break;
    }

    // The lookup cannot fail: an entry is chosen only after its relationship was found and seen to
    // be a worksheet.
    const std::string sheetPartName = ResolveTarget(folder, find(chosen->relationship)->target);
    sheetPart = std::make_unique<Archive::Part>(*archive, sheetPartName);
    sheet = std::make_unique<SheetPart>(sheetPartName, sheetName, limits, strings, separator);
}

PendingRow* WorkbookRowSource::State::NextRow() {
    // A loop, because one piece may complete many rows or none, for instance when a single row is
    // longer than the piece.
    while (next == sheet->rowCount) {
        if (sheet->ended()) return nullptr;
        // The rows of the last pieces are all handed out: their places are
        // reused. A row still open is moved to the front.
        if (sheet->rowCount > 0) {
            // The row still open stands right after the completed ones. SheetPart goes on writing
            // to rows[rowCount], so once the count is 0 that row must be at index 0; without the
            // swap its cells read so far would be lost.
            if (sheet->rowCount < sheet->rows.size()) {
                std::swap(sheet->rows[0], sheet->rows[sheet->rowCount]);
            }
            sheet->rowCount = 0;
            next = 0;
        }
        if (beforePiece) beforePiece();
        sheet->FeedFrom(*sheetPart, kXmlChunkBytes);
    }
    // The pointer is good until the next call, which may reuse the row's place or make the vector
    // move its rows.
    return &sheet->rows[next++];
}

WorkbookRowSource::WorkbookRowSource(std::string archive, std::string sheet,
                                     char32_t decimalSeparator, const WorkbookLimits& limits)
    : state_(std::make_unique<State>()) {
    // Nothing is opened yet. A broken archive or a missing sheet is reported by ReadHeader.
    state_->bytes = std::move(archive);
    state_->sheetRequested = std::move(sheet);
    state_->separator = decimalSeparator;
    state_->limits = limits;
}

WorkbookRowSource::~WorkbookRowSource() = default;

void WorkbookRowSource::SetBeforePiece(std::function<void()> beforePiece) {
    // Must be set before ReadHeader to be called for the shared strings as well, since they are
    // read there.
    state_->beforePiece = std::move(beforePiece);
}

namespace {

// A row without stored cells is blank as well.
bool BlankRow(const PendingRow& row) {
    for (std::size_t i = 0; i < row.count; ++i) {
        if (!IsBlankText(row.cells[i].text)) return false;
    }
    return true;
}

}  // namespace

bool WorkbookRowSource::ReadHeader(std::vector<std::string>& header) {
    State& state = *state_;
    state.Open();
    for (;;) {
        const PendingRow* row = state.NextRow();
        if (row == nullptr) return false;
        // Blank rows above the header are skipped, so the table need not begin in the sheet's
        // first row.
        if (BlankRow(*row)) continue;
        std::uint32_t width = 0;
        for (std::size_t i = 0; i < row->count; ++i) {
            // The last column with text sets the width, and blank cells to its right are left out.
            // With names in A, B and D the width is 4 and the third name is empty. The row is not
            // blank, so the width is at least 1.
            if (!IsBlankText(row->cells[i].text)) width = std::max(width, row->cells[i].column);
        }
        if (width > kMaxColumns) throw WorkbookError(TooManyColumnsMessage(width));
        header.assign(width, std::string());
        for (std::size_t i = 0; i < row->count; ++i) {
            const Cell& cell = row->cells[i];
            // Cells come with their column, not in unbroken sequence, so each name goes to its own
            // place and gaps keep the empty string.
            if (cell.column <= width) header[cell.column - 1] = cell.text;
        }
        state.width = width;
        return true;
    }
}

// `width` is the number of fields the caller wants, whatever the row holds: shorter rows are
// filled up with empty text. ReadHeader must have succeeded before, as it creates the parser that
// NextRow uses.
bool WorkbookRowSource::ReadRow(InputRow& row, std::size_t width) {
    for (;;) {
        PendingRow* pending = state_->NextRow();
        if (pending == nullptr) return false;
        if (BlankRow(*pending)) continue;
        // Cleared one by one rather than with the vector, which would free the strings' buffers.
        // Clearing is needed because only columns with a cell are written below; others would show
        // the text of the previous row.
        for (std::string& field : row.fields) field.clear();
        row.fields.resize(width);
        row.kinds.assign(width, CellKind::Text);
        row.fieldCount = 0;
        row.extraText = false;
        row.unterminated = false;
        row.undecodable = false;
        // The sheet's own row number, so messages point to the right row even after blank or
        // missing ones.
        row.line = pending->number;
        for (std::size_t i = 0; i < pending->count; ++i) {
            Cell& cell = pending->cells[i];
            const std::size_t index = cell.column - 1;
            if (index < width) {
                // Swapped, not copied: both buffers stay in use, so a steady
                // run allocates nothing for the texts.
                std::swap(row.fields[index], cell.text);
                row.kinds[index] = cell.kind;
            } else if (!IsBlankText(cell.text)) {
                // Text beyond the last wanted column is not kept, only reported. With a width of 3
                // and text in column E, extraText is set and fieldCount becomes 5; blank cells out
                // there change nothing.
                row.extraText = true;
                row.fieldCount = std::max<std::size_t>(row.fieldCount, cell.column);
            }
        }
        if (row.fieldCount < width) row.fieldCount = width;
        return true;
    }
}

std::string WorkbookRowSource::EmptyMessage(Language language) const {
    if (language == Language::Russian) {
        return "лист " + Quoted(state_->sheetName) +
               " пуст: первой строкой ожидаются названия столбцов";
    }
    return "the sheet " + Quoted(state_->sheetName) +
           " is empty; a first row with the column names is expected";
}

std::string WorkbookRowSource::sheetName() const { return state_->sheetName; }

std::size_t WorkbookRowSource::bytesRead() const {
    // Counts the sheet's part alone, in unpacked bytes, and is 0 until ReadHeader has opened it.
    // Shared strings are not included.
    return state_->sheetPart ? static_cast<std::size_t>(state_->sheetPart->unpacked()) : 0;
}

std::size_t WorkbookRowSource::bytesTotal() const {
    // The unpacked size the archive declares for the sheet, on the same scale as bytesRead. It is
    // 0 when the archive gives none, so a caller that divides by it must check.
    return state_->sheetPart ? static_cast<std::size_t>(state_->sheetPart->declared()) : 0;
}

}  // namespace tarvex::table
