// Compares the engine's number entry and number text with an independent
// reference (reference_number_paths) and with the engine's own plain paths
// over random cases, and prints how many were compared and how many differ;
// exits with 1 when any case differs.
//   check_number_paths [scale]
// Scale 1 is the long sweep, some millions of cases (minutes); ctest runs a
// small scale, and the long sweep when TARVEX_NUMBER_SWEEP is on.

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/big_unsigned.h"
#include "engine/calc_types.h"
#include "engine/decimal_value.h"
#include "engine/extended_math.h"
#include "engine/number_text.h"
#include "engine/number_text_detail.h"
#include "tests/engine/number_paths/reference_number_paths.h"

namespace {

using tarvex::BigUnsigned;

std::mt19937_64 random(20261217);

std::uint64_t Below(std::uint64_t n) { return random() % n; }

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

struct Tally {
    const char* name;
    std::uint64_t cases = 0;
    std::uint64_t differences = 0;

    void Difference(const std::string& what) {
        if (++differences <= 10) std::printf("  DIFFERENCE %s: %s\n", name, what.c_str());
    }
    void Print() const {
        std::printf("%-34s %12" PRIu64 " cases %8" PRIu64 " differences\n", name, cases,
                    differences);
        std::fflush(stdout);
    }
};

std::string RandomDigits(std::size_t length) {
    std::string digits;
    for (std::size_t i = 0; i < length; ++i) digits += static_cast<char>('0' + Below(10));
    return digits;
}

// Digit counts: mostly short, as typed; some up to 300.
std::size_t RandomLength() {
    switch (Below(4)) {
        case 0: return 1 + Below(6);
        case 1: return 1 + Below(20);
        case 2: return 15 + Below(12);
        default: return 1 + Below(300);
    }
}

// Exact decimal digits and exponent of significand * 2^exponent2.
std::string ExactDigits(BigUnsigned value, long exponent2, long& decimalExponent) {
    decimalExponent = 0;
    if (exponent2 >= 0) {
        value.ShiftLeft(static_cast<std::uint64_t>(exponent2));
    } else {
        value.MultiplyByPowerOfFive(static_cast<std::uint64_t>(-exponent2));
        decimalExponent = exponent2;
    }
    return value.ToDecimal();
}

// ---- digits to extended value

std::string Describe(const std::string& digits, long exponent) {
    return digits + "e" + std::to_string(exponent);
}

bool Same(const std::optional<long double>& a, const std::optional<long double>& b) {
    return a.has_value() == b.has_value() && (!a || SameBits(*a, *b));
}

// The engine's value of the digits, split at a random place into whole and
// fraction digits as number entry hands them over; it must also be the value
// of its exact path.
std::optional<long double> EngineValue(Tally& exactPath, const std::string& digits, long exponent,
                                       bool negative) {
    const std::size_t point = Below(digits.size() + 1);
    const std::string_view whole = std::string_view(digits).substr(0, point);
    const std::string_view fraction = std::string_view(digits).substr(point);
    const std::optional<long double> value = tarvex::DecimalDigitsToExtended(
        whole, fraction, exponent + static_cast<long>(fraction.size()), negative);
    ++exactPath.cases;
    if (!Same(value, tarvex::detail::ExactDecimalToExtended(digits, {}, exponent, negative))) {
        exactPath.Difference(Describe(digits, exponent));
    }
    return value;
}

// Whether the C library rounds extended denormals correctly: 1.5 * 2^-16445,
// a tie, goes to the even 2^-16444 (MinGW's strtold gives 2^-16382).
bool LibraryRoundsDenormals() {
    BigUnsigned three(3);
    three.MultiplyByPowerOfFive(16446);
    const auto value = tarvex::reference::DecimalDigitsToExtended(three.ToDecimal(), -16446, false);
    return value && SameBits(*value, std::ldexp(1.0L, -16444));
}

// Against the C library, which is correctly rounded in glibc; below the
// normal extended values only where the library passes the test above.
void RandomDigitStrings(Tally& tally, Tally& exactPath, std::uint64_t count) {
    const bool denormalsToo = LibraryRoundsDenormals();
    if (!denormalsToo)
        std::printf("  (the C library rounds extended denormals wrongly: not compared)\n");
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string digits = RandomDigits(RandomLength());
        // Whole range: the value's decimal order from below the smallest
        // denormal (1e-4951) to beyond the largest extended (1e4932).
        const long order = static_cast<long>(Below(9920)) - 4965;
        long exponent = order - static_cast<long>(digits.size());
        if (Below(4) == 0) exponent = static_cast<long>(Below(80)) - 40;  // everyday sizes
        const bool negative = Below(2) == 0;
        const std::optional<long double> now = EngineValue(exactPath, digits, exponent, negative);
        const std::optional<long double> library =
            tarvex::reference::DecimalDigitsToExtended(digits, exponent, negative);
        const auto nearDenormals = [](const std::optional<long double>& v) {
            return v && std::fabs(*v) <= LDBL_MIN;
        };
        if (!denormalsToo && (nearDenormals(now) || nearDenormals(library))) continue;
        ++tally.cases;
        if (!Same(now, library)) tally.Difference(Describe(digits, exponent));
    }
}

// The value ldexp gives, or nullopt beyond the extended range.
std::optional<long double> Expected(long double value, bool negative) {
    if (std::isinf(value)) return std::nullopt;
    return negative ? -value : value;
}

// Midpoints between neighbouring extended values written out exactly, and
// a hair above and below, normal and denormal: where rounding is decided.
// The right answer is known by construction.
void ExtendedMidpoints(Tally& tally, Tally& exactPath, std::uint64_t count) {
    const auto check = [&](const std::string& digits, long exponent, bool negative,
                           std::optional<long double> expected) {
        ++tally.cases;
        if (!Same(EngineValue(exactPath, digits, exponent, negative), expected)) {
            tally.Difference(Describe(digits, exponent));
        }
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t significand = random() | (std::uint64_t{1} << 63);
        int exponent = static_cast<int>(Below(32000)) - 16000;
        if (i % 4 == 0) exponent = static_cast<int>(Below(400)) - 200;
        if (i % 10 == 1) {
            significand >>= Below(64);
            exponent = -16445;
        }
        if (significand == 0) continue;
        const long double below = std::ldexp(static_cast<long double>(significand), exponent);
        const long double above =
            std::ldexp(static_cast<long double>(significand) + 1.0L, exponent);
        const long double even = (significand & 1u) == 0 ? below : above;
        BigUnsigned odd(significand);
        odd.ShiftLeft(1);
        odd.AddSmall(1);
        long decimalExponent = 0;
        const std::string digits = ExactDigits(odd, exponent - 1, decimalExponent);
        check(digits, decimalExponent, false, Expected(even, false));
        check(digits + "0000000001", decimalExponent - 10, false, Expected(above, false));
        std::string justBelow = digits + "0000000000";
        std::size_t last = justBelow.size() - 1;
        while (justBelow[last] == '0') justBelow[last--] = '9';
        --justBelow[last];
        check(justBelow, decimalExponent - 10, true, Expected(below, true));
    }
}

// ---- number entry texts

std::string Describe(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

void CompareText(Tally& tally, const std::string& text, char32_t separator) {
    ++tally.cases;
    std::string now;
    std::string before;
    try {
        now = Describe(tarvex::ParseNumber(text, separator));
    } catch (const tarvex::CalcError& error) {
        now = std::string("error ") + error.what();
    }
    try {
        before = Describe(tarvex::reference::ParseNumber(text, separator));
    } catch (const tarvex::CalcError& error) {
        before = std::string("error ") + error.what();
    }
    if (now != before) tally.Difference("'" + text + "': " + now + " / " + before);
}

const char* const kSeparators[] = {",", ".", "\u066B"};
const char32_t kSeparatorValues[] = {U',', U'.', U'\u066B'};

std::string RandomExponentText() {
    std::string text = Below(2) == 0 ? "E" : "e";
    switch (Below(3)) {
        case 0: text += '-'; break;
        case 1: text += '+'; break;
        default: break;
    }
    if (Below(8) == 0) text += std::string(Below(4), '0');  // leading zeros
    if (Below(20) != 0) text += std::to_string(Below(Below(3) == 0 ? 5100 : 400));
    return text;
}

void RandomTexts(Tally& tally, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t s = Below(3);
        const std::string separator = kSeparators[s];
        std::string text(Below(8) == 0 ? Below(3) : 0, ' ');
        if (Below(3) == 0) text += Below(2) == 0 ? "-" : "+";
        const std::size_t length = RandomLength();
        const std::size_t point = Below(length + 2);
        const std::string digits = RandomDigits(length);
        if (point > length) {
            text += digits;
        } else {
            text += digits.substr(0, point) + separator + digits.substr(point);
        }
        if (Below(2) == 0) text += RandomExponentText();
        if (Below(8) == 0) text += std::string(Below(3), ' ');
        // Now and then a fault: a foreign separator, a letter, a tab, a cut.
        switch (Below(40)) {
            case 0: text.insert(Below(text.size() + 1), kSeparators[(s + 1) % 3]); break;
            case 1: text.insert(Below(text.size() + 1), "x"); break;
            case 2: text.insert(Below(text.size() + 1), "\t"); break;
            case 3: text.insert(Below(text.size() + 1), " "); break;
            case 4: text.resize(Below(text.size() + 1)); break;
            default: break;
        }
        CompareText(tally, text, kSeparatorValues[s]);
    }
}

// Decimal midpoints between neighbouring doubles, normal and denormal, and
// numbers a hair off them: the extended rounding comes first and can make a
// tie of its own.
void DoubleMidpointTexts(Tally& tally, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t significand = (random() >> 11) | (std::uint64_t{1} << 52);
        long exponent = static_cast<long>(Below(2098)) - 1126;  // value = significand * 2^exponent
        if (i % 8 == 0) {
            significand >>= Below(53);
            exponent = -1074;
        }
        if (significand == 0) continue;
        BigUnsigned odd(significand);
        odd.ShiftLeft(1);
        odd.AddSmall(1);
        long decimalExponent = 0;
        std::string digits = ExactDigits(odd, exponent - 1, decimalExponent);
        switch (Below(3)) {
            case 0: break;
            case 1:
                digits += "000000000000000000000001";
                decimalExponent -= 24;
                break;
            default: {
                digits += "000000000000000000000000";
                decimalExponent -= 24;
                std::size_t last = digits.size() - 1;
                while (digits[last] == '0') digits[last--] = '9';
                --digits[last];
            }
        }
        // As "0,ddd...E<exponent>" when the exponent reads within the cap.
        const long shown = decimalExponent + static_cast<long>(digits.size());
        const std::string text =
            (Below(2) == 0 ? "-0," : "0,") + digits + "E" + std::to_string(shown);
        if (std::labs(shown) >= 5000) continue;
        CompareText(tally, text, U',');
    }
}

// ---- number text

// Against the reference, and the engine's shortcut against its plain path.
void CompareFormat(Tally& tally, long double value) {
    ++tally.cases;
    const std::string now = tarvex::FormatNumber(value, U',');
    const std::string reference = tarvex::reference::FormatNumber(value, U',');
    const std::string nowArabic = tarvex::FormatNumber(value, U'\u066B');
    const std::string plainArabic = tarvex::detail::FormatNumberPlainly(value, U'\u066B');
    if (now != reference || nowArabic != plainArabic) {
        char bits[64];
        std::snprintf(bits, sizeof bits, "%La", value);
        tally.Difference(std::string(bits) + ": " + now + " / " + reference + " / " + plainArabic);
    }
}

long double RandomExtended(int exponentRange, bool denormal) {
    std::uint64_t significand = random();
    if (!denormal) significand |= std::uint64_t{1} << 63;
    if (significand == 0) significand = 1;
    const int exponent =
        denormal ? -16445
                 : static_cast<int>(Below(static_cast<std::uint64_t>(2 * exponentRange))) -
                       exponentRange;
    const long double value = std::ldexp(static_cast<long double>(significand), exponent);
    return Below(2) == 0 ? -value : value;
}

double RandomDouble() {
    std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, 8);
    return std::isfinite(value) ? value : 1.0;
}

void FormatDoubles(Tally& tally, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) CompareFormat(tally, RandomDouble());
}

// What the shortcut is for: tenths as doubles and in extended, halves of
// tenths, and the display rounding of any double.
void FormatTenths(Tally& tally, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t tenths = random() >> Below(64);
        const long double sign = Below(2) == 0 ? -1.0L : 1.0L;
        CompareFormat(tally, static_cast<double>(sign) * static_cast<double>(tenths) / 10.0);
        CompareFormat(tally, sign * static_cast<long double>(tenths) / 10.0L);
        CompareFormat(tally, static_cast<double>(Below(2000000)) / 20.0);
        if (const double any = RandomDouble(); std::fabs(any) < 9.2e17) {
            CompareFormat(tally, tarvex::RoundToTenth(any));
        }
    }
}

// Extended values: mostly in the double's range, some anywhere, denormals too.
void FormatExtended(Tally& tally, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t kind = Below(100);
        if (kind < 80) {
            CompareFormat(tally, RandomExtended(1100, false));
        } else if (kind < 95) {
            CompareFormat(tally, RandomExtended(200, false));
        } else if (kind < 99) {
            CompareFormat(tally, RandomExtended(16440, false));
        } else {
            CompareFormat(tally, RandomExtended(0, true));
        }
    }
}

// Results as the engine shows them: tenths, short decimals in extended, and
// sums and products of them.
void FormatDecimals(Tally& tally, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto integer = static_cast<long double>(random() >> Below(64));
        const long double value = integer / std::pow(10.0L, static_cast<long double>(Below(25)));
        CompareFormat(tally, Below(2) == 0 ? value : -value);
        CompareFormat(tally, tarvex::RoundToTenth(static_cast<double>(Below(2000000000)) / 1000.0));
        CompareFormat(tally, static_cast<double>(Below(1000)) / 10.0 * 9.8 * 0.082);
    }
}

// 16-digit values ending in 5 (ties at the 15th digit, where half-up and
// half-even part), and their neighbours.
void FormatTies(Tally& tally, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        // m * 2^-j has the digits of m * 5^j; choose m odd so that these are 16.
        const int j = 1 + static_cast<int>(Below(22));
        const std::uint64_t low = static_cast<std::uint64_t>(std::ceil(1e15 / std::pow(5.0, j)));
        const std::uint64_t high = static_cast<std::uint64_t>(1e16 / std::pow(5.0, j));
        if (high <= low) continue;
        const std::uint64_t m = (low + Below(high - low)) | 1u;
        // Times 10^t (t >= 0) stays exact while m * 5^t fits 64 bits.
        const int t = static_cast<int>(Below(4));
        long double scaled = static_cast<long double>(m);
        for (int k = 0; k < t; ++k) scaled *= 5;
        const long double tie = std::ldexp(scaled, t - j);
        CompareFormat(tally, tie);
        CompareFormat(tally, -tie);
        CompareFormat(tally, std::nextafter(tie, 0.0L));
        CompareFormat(tally, std::nextafter(tie, INFINITY));
        CompareFormat(tally, static_cast<long double>(static_cast<double>(tie)));
    }
}

// Halves, their neighbours and values of every size, both signs, through the
// rounding and truncation the tables and the display rounding use.
void WholeRounding(Tally& tally, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto integer = static_cast<long double>(random() >> Below(64));
        const long double half = integer + 0.5L;
        const long double scaled =
            std::ldexp(static_cast<long double>(random()), static_cast<int>(Below(140)) - 100);
        for (const long double magnitude :
             {half, std::nextafter(half, 0.0L), std::nextafter(half, INFINITY), scaled}) {
            for (const long double value : {magnitude, -magnitude}) {
                ++tally.cases;
                if (!SameBits(tarvex::RoundHalfEven(value),
                              tarvex::reference::RoundHalfEven(value)) ||
                    !SameBits(tarvex::Truncate(value), std::trunc(value))) {
                    char text[64];
                    std::snprintf(text, sizeof text, "%.21Lg", value);
                    tally.Difference(text);
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const auto n = [scale](double base) { return static_cast<std::uint64_t>(base * scale); };

    // The sweeps of digits to extended also compare the fast with the exact
    // path, in a tally of their own, printed last.
    Tally fastAgainstExact{"digits to extended, fast against exact path"};
    const auto alsoExactPath = [&fastAgainstExact](void (*sweep)(Tally&, Tally&, std::uint64_t)) {
        return [&fastAgainstExact, sweep](Tally& tally, std::uint64_t count) {
            sweep(tally, fastAgainstExact, count);
        };
    };
    struct Sweep {
        const char* name;
        double cases;  // at scale 1
        std::function<void(Tally&, std::uint64_t)> run;
    };
    const Sweep sweeps[] = {
        {"digits to extended, random", 1'000'000, alsoExactPath(RandomDigitStrings)},
        {"digits to extended, midpoints", 100'000, alsoExactPath(ExtendedMidpoints)},
        {"number entry, random texts", 1'000'000, RandomTexts},
        {"number entry, double midpoints", 300'000, DoubleMidpointTexts},
        {"number text, random doubles", 1'000'000, FormatDoubles},
        {"number text, random extended", 200'000, FormatExtended},
        {"number text, decimals and results", 300'000, FormatDecimals},
        {"number text, 15-digit ties", 200'000, FormatTies},
        {"whole rounding", 500'000, WholeRounding},
        {"number text, tenths", 400'000, FormatTenths},
    };
    std::vector<Tally> tallies;
    for (const Sweep& sweep : sweeps) {
        Tally& tally = tallies.emplace_back(Tally{sweep.name});
        sweep.run(tally, n(sweep.cases));
        tally.Print();
    }
    fastAgainstExact.Print();
    tallies.push_back(fastAgainstExact);

    std::uint64_t cases = 0;
    std::uint64_t differences = 0;
    for (const Tally& tally : tallies) {
        cases += tally.cases;
        differences += tally.differences;
    }
    std::printf("%-34s %12" PRIu64 " cases %8" PRIu64 " differences\n", "total", cases,
                differences);
    return differences == 0 ? 0 : 1;
}
