#pragma once

#include <string>
#include <string_view>

#include "engine/calc_types.h"

namespace tarvex {

// Converts the four texts in the order length, width, height, gross mass; the
// first that fails raises its CalcError. The other values are taken as given.
BoxInput ReadBoxInput(std::string_view lengthText, std::string_view widthText,
                      std::string_view heightText, std::string_view grossMassText,
                      int spinnerPosition, int radioItemIndex, bool hasCutouts,
                      bool productBearsLoad, bool humidStorage, char32_t decimalSeparator);

// The same without an exception, for a table where bad texts are common:
// false with the message CalcError would carry written into `error` (its
// buffer reused); `input` is then left unspecified.
bool ReadBoxInput(std::string_view lengthText, std::string_view widthText,
                  std::string_view heightText, std::string_view grossMassText, int spinnerPosition,
                  int radioItemIndex, bool hasCutouts, bool productBearsLoad, bool humidStorage,
                  char32_t decimalSeparator, BoxInput& input, std::string& error);

LoadScenario SelectScenario(bool productBearsLoad, bool hasCutouts);

// Fills `result` (supplied fresh) stage by stage; on CalcError the fields
// filled before the failing step stay filled.
void Calculate(const BoxInput& input, char32_t decimalSeparator, CalcResult& result);

// The stages, in the order Calculate runs them.
void ComputeCompressionAndEdgeCrush(const BoxInput& input, char32_t decimalSeparator,
                                    CalcResult& result);
void ComputeBurstAndTear(const BoxInput& input, char32_t decimalSeparator, CalcResult& result);
void SelectGrade(const BoxInput& input, CalcResult& result);

}  // namespace tarvex
