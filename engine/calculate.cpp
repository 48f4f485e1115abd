#include "engine/calculate.h"

#include <cstddef>
#include <optional>
#include <string>

#include "engine/number_text.h"

namespace tarvex {

namespace {

// Coefficients, held as the doubles nearest to the decimals.
constexpr double kCutoutsK = 0.6;
constexpr double kNormalK = 3.0;
constexpr double kHumidK0 = 1.86;
constexpr double kDryK0 = 1.0;

}  // namespace

bool ReadBoxInput(std::string_view lengthText, std::string_view widthText,
                  std::string_view heightText, std::string_view grossMassText, int spinnerPosition,
                  int radioItemIndex, bool hasCutouts, bool productBearsLoad, bool humidStorage,
                  char32_t decimalSeparator, BoxInput& input, std::string& error) {
    // One at a time, in this order: the first bad text is the one reported.
    const std::string_view texts[] = {lengthText, widthText, heightText, grossMassText};
    double* const values[] = {&input.length, &input.width, &input.height, &input.grossMass};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<double> value = TryParseNumber(texts[i], decimalSeparator, error);
        if (!value) return false;
        *values[i] = *value;
    }
    input.stackCount = spinnerPosition;
    input.boardType = static_cast<BoardType>(radioItemIndex);
    input.hasCutouts = hasCutouts;
    input.productBearsLoad = productBearsLoad;
    input.humidStorage = humidStorage;
    return true;
}

BoxInput ReadBoxInput(std::string_view lengthText, std::string_view widthText,
                      std::string_view heightText, std::string_view grossMassText,
                      int spinnerPosition, int radioItemIndex, bool hasCutouts,
                      bool productBearsLoad, bool humidStorage, char32_t decimalSeparator) {
    BoxInput input;
    std::string error;
    if (!ReadBoxInput(lengthText, widthText, heightText, grossMassText, spinnerPosition,
                      radioItemIndex, hasCutouts, productBearsLoad, humidStorage, decimalSeparator,
                      input, error)) {
        throw CalcError(error);
    }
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
