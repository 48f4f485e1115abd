// Engine speed: one calculation as the "Расчет" button runs it, and the two
// number rules on their own, each beside its plain path without the shortcut
// (number entry's exact path, number text's exact expansion), measured in the
// same run.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/calculate.h"
#include "engine/decimal_value.h"
#include "engine/number_text.h"
#include "engine/number_text_detail.h"

namespace {

using tarvex::BoxInput;
using tarvex::CalcResult;

void BM_CalculateStartValues(benchmark::State& state) {
    for (auto _ : state) {
        BoxInput input{.stackCount = 8};
        tarvex::ReadBoxNumbers({"300", "200", "100", "3"}, U',', input);
        CalcResult result;
        tarvex::Calculate(input, U',', result);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CalculateStartValues);

const std::vector<std::string>& ParseTexts() {
    static const std::vector<std::string> texts = {
        "300", "0,25", "  1234,5678 ", "1E-3", "7,35", "3,14159265358979323846", "1E300"};
    return texts;
}

void BM_ParseNumber(benchmark::State& state) {
    const std::string& text = ParseTexts()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(tarvex::ParseNumber(text, U','));
    state.SetLabel(text);
}
BENCHMARK(BM_ParseNumber)->DenseRange(0, 6);

// The digits of the same texts through the exact path alone.
void BM_ParseNumberDigitsExactly(benchmark::State& state) {
    static const std::vector<std::pair<std::string, int>> digits = {
        {"300", 0}, {"025", -2}, {"12345678", -4},
        {"1", -3},  {"735", -2}, {"314159265358979323846", -20},
        {"1", 300}};
    const auto& [text, exponent] = digits[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvex::detail::ExactDecimalToExtended(text, {}, exponent, false));
    }
    state.SetLabel(ParseTexts()[static_cast<std::size_t>(state.range(0))]);
}
BENCHMARK(BM_ParseNumberDigitsExactly)->DenseRange(0, 6);

// Results as the engine makes them (617.4 and 50.6 are tenths in extended,
// 2.2 a double from a table, 8 a tear value), then values the shortcut leaves
// to the plain path.
const std::vector<long double>& FormatValues() {
    static const std::vector<long double> values = {
        6174.0L / 10,        506.0L / 10, 2.2,      8.0L,   0.25,
        1234567890123456.0L, 0.1 + 0.2,   0.00005L, 1e300L, 4.9406564584124654e-324L};
    return values;
}

void BM_FormatNumber(benchmark::State& state) {
    const long double value = FormatValues()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(tarvex::FormatNumber(value, U','));
    state.SetLabel(tarvex::FormatNumber(value, U'.'));
}
BENCHMARK(BM_FormatNumber)->DenseRange(0, 9);

void BM_FormatNumberPlainly(benchmark::State& state) {
    const long double value = FormatValues()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvex::detail::FormatNumberPlainly(value, U','));
    }
    state.SetLabel(tarvex::FormatNumber(value, U'.'));
}
BENCHMARK(BM_FormatNumberPlainly)->DenseRange(0, 9);

}  // namespace
