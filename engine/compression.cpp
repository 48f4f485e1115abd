#include <cmath>
#include <cstdint>

#include "engine/calculate.h"
#include "engine/compression_constants.h"
#include "engine/decimal_value.h"
#include "engine/ect_table.h"
#include "engine/extended_math.h"
#include "engine/number_text.h"

// Compression force P, stacking mass and the position in the edge crush table.
// Every intermediate is an extended value; a value is rounded to double only
// where it is stored, and later steps use that stored double.

namespace tarvex {

// The nearest column label, a half going to the higher one.
int EctColumnForProportion(double proportion) {
    const double firstLabel = EctTable[0][1];
    const double lastLabel = EctTable[0][kEctProportionColumns];
    if (!(proportion >= firstLabel)) return 1;  // NaN cannot reach the integer conversion
    if (proportion > lastLabel) return kEctProportionColumns;
    // Integer part of G + 0.5, formed exactly in extended, minus the offset 5.
    const long double shifted = static_cast<long double>(proportion) + 0.5L;
    return WholeToInt(Truncate(shifted)) - 5;
}

// The row whose label is nearest to P + 250.
int EctRowForForce(double force) {
    if (!(force > EctTable[1][0])) return 1;
    if (force > EctForceLimit) return kEctForceRows;
    // (P - 1000) / 250 + 2 in extended, nearest integer with halves to even.
    long double row = static_cast<long double>(force) - 1000.0L;
    row = row / 250.0L;
    row = row + 2.0L;
    const int rounded = WholeToInt(RoundHalfEven(row));
    // Forces from 4875 to 5000 N give 18: they belong to the last row.
    return rounded > kEctForceRows ? kEctForceRows : rounded;
}

std::int32_t BoxesAbove(std::int32_t stackCount) {
    // Formed through unsigned arithmetic so that INT32_MIN wraps as 32-bit
    // two's complement would, without signed-overflow undefined behaviour.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(stackCount) - 1u);
}

double CompressionForce(double k, double k0, double grossMass, std::int32_t stackCount) {
    // P = 9.8 * K * K0 * m * (n - 1), left to right in extended.
    long double force = kGravityFactor;
    force = force * k;
    force = force * k0;
    force = force * grossMass;
    force = force * static_cast<long double>(BoxesAbove(stackCount));
    return ExtendedToDouble(force);
}

double ProportionIndex(double length, double width, double height) {
    // The quotients are checked before they are formed, in the order they
    // are evaluated.
    if (length == 0 && width == 0) {  // 0 / 0
        throw CalcError(kInvalidOperationMessage, CalcErrorCause::ZeroLengthAndWidth);
    }
    if (length + width == 0) {  // exact test of W + L = 0
        throw CalcError(kDivisionByZeroMessage, CalcErrorCause::LengthAndWidthCancel);
    }
    if (width == 0) throw CalcError(kDivisionByZeroMessage, CalcErrorCause::ZeroWidth);    // L / W
    if (height == 0) throw CalcError(kDivisionByZeroMessage, CalcErrorCause::ZeroHeight);  // W / H
    const long double perimeter = (static_cast<long double>(width) + length) * 2.0L;
    const long double area = static_cast<long double>(length) * width;
    long double proportion = area / perimeter;
    proportion = proportion / 10.0L;
    proportion = proportion + static_cast<long double>(length) / width;
    proportion = proportion + static_cast<long double>(width) / height;
    return ExtendedToDouble(proportion);
}

void ComputeCompression(const BoxInput& input, char32_t decimalSeparator, CalcResult& result) {
    if (result.scenario == LoadScenario::ProductBearsLoad) {
        // The product carries the stack: nothing to assess, nothing can fail.
        result.compressionForce = 0;
        result.stackMass = 0;
        result.compressionForceText = kNotAssessedText;
        result.stackMassText = kNotAssessedText;
        return;
    }

    // The force, stored as a double and shown to a tenth.
    result.compressionForce =
        CompressionForce(result.k, result.k0, input.grossMass, input.stackCount);
    result.compressionForceText =
        FormatNumber(RoundToTenth(result.compressionForce), decimalSeparator);

    // The stacking mass, from the stored P.
    const long double stackMass =
        kStackMassFactor * static_cast<long double>(result.compressionForce);
    result.stackMass = ExtendedToDouble(stackMass);
    result.stackMassText = FormatNumber(RoundToTenth(result.stackMass), decimalSeparator);
}

}  // namespace tarvex
