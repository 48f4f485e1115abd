#include "engine/calculate.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/burst_tear_tables.h"
#include "engine/ect_table.h"
#include "engine/number_text.h"
#include "engine/requirements.h"

namespace tarvex {

namespace {

// Coefficients, held as the doubles nearest to the decimals.
constexpr double kCutoutsK = 0.6;
constexpr double kNormalK = 3.0;
constexpr double kHumidK0 = 1.86;
constexpr double kDryK0 = 1.0;

}  // namespace

bool ReadBoxNumbers(const BoxTexts& texts, char32_t decimalSeparator, BoxInput& input,
                    std::string& error) {
    // One at a time, in this order: the first bad text is the one reported.
    const std::pair<std::string_view, double*> numbers[] = {{texts.length, &input.length},
                                                            {texts.width, &input.width},
                                                            {texts.height, &input.height},
                                                            {texts.grossMass, &input.grossMass}};
    for (const auto& [text, value] : numbers) {
        const std::optional<double> parsed = TryParseNumber(text, decimalSeparator, error);
        if (!parsed) return false;
        *value = *parsed;
    }
    return true;
}

void ReadBoxNumbers(const BoxTexts& texts, char32_t decimalSeparator, BoxInput& input) {
    std::string error;
    if (!ReadBoxNumbers(texts, decimalSeparator, input, error)) throw CalcError(error);
}

LoadScenario SelectScenario(const BoxInput& input) {
    if (input.productBearsLoad) return LoadScenario::ProductBearsLoad;
    if (input.hasCutouts) return LoadScenario::Cutouts;
    return LoadScenario::Normal;
}

void FindTableColumns(const BoxInput& input, CalcResult& result) {
    if (result.scenario != LoadScenario::ProductBearsLoad) {
        result.proportionIndex = ProportionIndex(input.length, input.width, input.height);
        result.proportionColumn = EctColumnForProportion(result.proportionIndex);
    }
    result.sizeBasis = SmallestInnerDimension(input.length, input.width, input.height);
    result.sizeColumn = SizeColumnFor(result.sizeBasis);
}

void LookUpRequirements(const BoxInput& input, char32_t decimalSeparator, CalcResult& result) {
    // P is formed again there from the same values: it is the stored P.
    const LoadRequirements at = RequirementsAt(result, input.grossMass, input.stackCount);
    if (at.board.compareEdgeCrush) {
        result.forceRow = at.forceRow;
        result.edgeCrush = at.board.edgeCrush;
        // Beyond the force limit only the text says so.
        result.edgeCrushText = at.board.beyondForceLimit
                                   ? kExperimentalText
                                   : FormatNumber(result.edgeCrush, decimalSeparator);
    } else {
        result.edgeCrush = 0;
        result.edgeCrushText = kNotRequiredText;
    }
    // The cell values are shown as they are, without display rounding.
    result.massRow = at.massRow;
    result.burst = at.board.burst;
    result.burstText = FormatNumber(result.burst, decimalSeparator);
    result.tear = at.board.tear;
    result.tearText = FormatNumber(result.tear, decimalSeparator);
}

void Calculate(const BoxInput& input, char32_t decimalSeparator, CalcResult& result) {
    result.scenario = SelectScenario(input);
    switch (result.scenario) {
        case LoadScenario::Cutouts: result.k = kCutoutsK; break;
        case LoadScenario::Normal: result.k = kNormalK; break;
        case LoadScenario::ProductBearsLoad: result.k = 0; break;
    }
    // When the product bears the load the humidity box is not consulted.
    result.k0 =
        result.scenario != LoadScenario::ProductBearsLoad && input.humidStorage ? kHumidK0 : kDryK0;

    ComputeCompression(input, decimalSeparator, result);
    FindTableColumns(input, result);
    LookUpRequirements(input, decimalSeparator, result);
    SelectGrade(input, result);
}

}  // namespace tarvex
