#include "engine/calculate.h"

#include "engine/number_text.h"

namespace tarvex {

namespace {

// Coefficients, held as the doubles nearest to the decimals.
constexpr double kCutoutsK = 0.6;
constexpr double kNormalK = 3.0;
constexpr double kHumidK0 = 1.86;
constexpr double kDryK0 = 1.0;

}  // namespace

BoxInput ReadBoxInput(std::string_view lengthText, std::string_view widthText,
                      std::string_view heightText, std::string_view grossMassText,
                      int spinnerPosition, int radioItemIndex, bool hasCutouts,
                      bool productBearsLoad, bool humidStorage, char32_t decimalSeparator) {
    BoxInput input;
    // One at a time, in this order: the first bad text is the one reported.
    input.length = ParseNumber(lengthText, decimalSeparator);
    input.width = ParseNumber(widthText, decimalSeparator);
    input.height = ParseNumber(heightText, decimalSeparator);
    input.grossMass = ParseNumber(grossMassText, decimalSeparator);
    input.stackCount = spinnerPosition;
    input.boardType = static_cast<BoardType>(radioItemIndex);
    input.hasCutouts = hasCutouts;
    input.productBearsLoad = productBearsLoad;
    input.humidStorage = humidStorage;
    return input;
}

LoadScenario SelectScenario(bool productBearsLoad, bool hasCutouts) {
    if (productBearsLoad) return LoadScenario::ProductBearsLoad;
    if (hasCutouts) return LoadScenario::Cutouts;
    return LoadScenario::Normal;
}

void Calculate(const BoxInput& input, char32_t decimalSeparator, CalcResult& result) {
    result.scenario = SelectScenario(input.productBearsLoad, input.hasCutouts);
    switch (result.scenario) {
        case LoadScenario::Cutouts:
            result.k = kCutoutsK;
            break;
        case LoadScenario::Normal:
            result.k = kNormalK;
            break;
        case LoadScenario::ProductBearsLoad:
            result.k = 0;
            break;
    }
    // When the product bears the load the humidity box is not consulted.
    result.k0 = result.scenario != LoadScenario::ProductBearsLoad && input.humidStorage ? kHumidK0
                                                                                        : kDryK0;

    ComputeCompressionAndEdgeCrush(input, decimalSeparator, result);
    ComputeBurstAndTear(input, decimalSeparator, result);
    SelectGrade(input, result);
}

}  // namespace tarvex
