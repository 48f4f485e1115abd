#pragma once

#include <string>
#include <string_view>

#include "engine/calc_types.h"

namespace tarvex {

// The four number texts of a box, as typed.
struct BoxTexts {
    std::string_view length;
    std::string_view width;
    std::string_view height;
    std::string_view grossMass;
};

// Reads the four texts into the length, width, height and gross mass of
// `input`, in that order; the first that fails raises its CalcError. The
// caller fills the other fields by name.
void ReadBoxNumbers(const BoxTexts& texts, char32_t decimalSeparator, BoxInput& input);

// The same without an exception, for a table where bad texts are common:
// false with the message CalcError would carry written into `error` (its
// buffer reused); the numbers of `input` are then left unspecified.
bool ReadBoxNumbers(const BoxTexts& texts, char32_t decimalSeparator, BoxInput& input,
                    std::string& error);

// The product bearing the load outweighs the cut-outs.
LoadScenario SelectScenario(const BoxInput& input);

// Fills `result` (supplied fresh) stage by stage; on CalcError the fields
// filled before the failing step stay filled.
void Calculate(const BoxInput& input, char32_t decimalSeparator, CalcResult& result);

// The stages, in the order Calculate runs them, after the scenario and its
// coefficients. P and the stacking mass come first: where P fails, the box's
// shape is not looked at.
void ComputeCompression(const BoxInput& input, char32_t decimalSeparator, CalcResult& result);
// The columns that the box's shape picks in the requirement tables: by the
// proportion value G in the edge crush table (unless the product bears the
// load), by the smallest inner dimension in the burst and tear tables.
void FindTableColumns(const BoxInput& input, CalcResult& result);
// The requirements at the box's own gross mass and stack count
// (RequirementsAt), with their texts.
void LookUpRequirements(const BoxInput& input, char32_t decimalSeparator, CalcResult& result);
void SelectGrade(const BoxInput& input, CalcResult& result);

}  // namespace tarvex
