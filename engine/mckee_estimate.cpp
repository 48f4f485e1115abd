/*
 * Estimates a box's compression strength for each grade and sets it against the calculation's
 * force P. EstimateGrades walks the rows of one board family, and EstimateGrade takes each through
 * McKeeStrength, then StrengthText and RatioText. Nothing is kept between calls. A CalcError from
 * one grade leaves EstimateGrades with no rows to return.
 */
#include "engine/mckee_estimate.h"

#include <cmath>
#include <cstddef>

#include "engine/number_text.h"
#include "engine/utf8.h"

namespace tarvex {

BoardThickness DefaultThickness(BoardType type) {
    return {type == BoardType::FiveLayer ? 7.0 : 4.0, false};
}

std::optional<double> ParseThickness(std::string_view text, char32_t decimalSeparator) {
    std::string error;
    const std::optional<double> value = TryParseNumber(text, decimalSeparator, error);
    // The negated comparison also turns away NaN, which a plain `<= 0` would let through.
    if (!value || !(*value > 0) || !std::isfinite(*value)) return std::nullopt;
    return value;
}

double InnerPerimeter(const BoxInput& input) { return 2.0 * (input.length + input.width); }

double McKeeStrength(double edgeCrush, double thicknessMm, double perimeterMm) {
    const double product = thicknessMm * perimeterMm;
    if (!(product > 0)) throw CalcError(kInvalidOperationMessage);  // √ of a negative
    // With edge crush 5, thickness 4 and perimeter 1600 the root is 80 and the strength 5.87 · 5 ·
    // 80 = 2348 N.
    const double strength = kMcKeeFactor * edgeCrush * std::sqrt(product);
    if (!std::isfinite(strength)) throw CalcError(kOverflowMessage);
    return strength;
}

McKeeEstimate EstimateGrade(const BoxInput& input, const CalcResult& result, int gradeIndex,
                            double thicknessMm, char32_t decimalSeparator) {
    McKeeEstimate estimate;
    // Set before grade() is called below: grade() looks its row up by this index, and the default
    // 0 lies outside the table, which counts from 1.
    estimate.gradeIndex = gradeIndex;
    estimate.strength = McKeeStrength(estimate.grade().stk, thicknessMm, InnerPerimeter(input));
    estimate.strengthText = StrengthText(estimate.strength, decimalSeparator);
    estimate.reported = gradeIndex == result.gradeIndex;
    // P is 0 when the product bears the load or one box stands alone, and
    // negative below that: a ratio would mean nothing.
    if (result.compressionForce > 0) {
        estimate.ratio = estimate.strength / result.compressionForce;
        estimate.ratioText = RatioText(*estimate.ratio, decimalSeparator);
        // As shown: a ratio that reads "1,00" is not marked short.
        estimate.fallsShort = estimate.ratioText.starts_with('0');
    }
    return estimate;
}

McKeeEstimates EstimateGrades(const BoxInput& input, const CalcResult& result, double thicknessMm,
                              char32_t decimalSeparator) {
    const int weakest =
        input.boardType == BoardType::FiveLayer ? kFirstFiveLayerGrade : kFirstThreeLayerGrade;
    McKeeEstimates estimates;
    for (int i = 0; i < kGradesPerFamily; ++i) {
        estimates[static_cast<std::size_t>(i)] =
            EstimateGrade(input, result, weakest + i, thicknessMm, decimalSeparator);
    }
    return estimates;
}

std::string StrengthText(double newtons, char32_t decimalSeparator) {
    return FormatNumber(std::round(static_cast<long double>(newtons)), decimalSeparator);
}

std::string RatioText(double ratio, char32_t decimalSeparator) {
    // Cut from the engine's 15-digit text, not from the binary value: 1,4
    // is held as 1,39999..., which must not show as "1,39".
    const std::string text = FormatNumber(static_cast<long double>(ratio), decimalSeparator);
    const std::string separator = EncodeUtf8(decimalSeparator);
    if (text.find('E') != std::string::npos) {
        // A tiny ratio still begins with "0" here, so EstimateGrade marks it short; a huge one
        // keeps its "E" form.
        return std::fabs(ratio) < 1 ? "0" + separator + "00" : text;  // beyond 15 digits
    }
    const std::size_t point = text.find(separator);
    std::string decimals =
        point == std::string::npos ? std::string() : text.substr(point + separator.size());
    // Cuts or pads to two digits: "999" becomes "99", "7" becomes "70", and a whole number's empty
    // decimals become "00".
    decimals.resize(2, '0');
    // Without a separator `point` is npos, and substr then takes the whole text: "2" gives "2,00".
    return text.substr(0, point) + separator + decimals;
}

}  // namespace tarvex
