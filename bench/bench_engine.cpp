// Engine speed: one calculation as the "Расчет" button runs it, and the two
// number-text rules on their own, beside the former big-integer paths
// (bench/number_reference) measured in the same run.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/calculate.h"
#include "bench/number_reference/old_number_paths.h"
#include "engine/number_text.h"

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
    static const std::vector<std::string> texts = {"300", "0,25", "  1234,5678 ", "1E-3", "7,35",
                                                   "3,14159265358979323846", "1E300"};
    return texts;
}

void BM_ParseNumber(benchmark::State& state) {
    const std::string& text = ParseTexts()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(tarvex::ParseNumber(text, U','));
    state.SetLabel(text);
}
BENCHMARK(BM_ParseNumber)->DenseRange(0, 6);

void BM_ParseNumberBefore(benchmark::State& state) {
    const std::string& text = ParseTexts()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(tarvex::reference::ParseNumber(text, U','));
    state.SetLabel(text);
}
BENCHMARK(BM_ParseNumberBefore)->DenseRange(0, 6);

// Results as the engine makes them (617.4 and 50.6 are tenths in extended,
// 2.2 and 0.25 doubles from the tables), then harder cases.
const std::vector<long double>& FormatValues() {
    static const std::vector<long double> values = {
        6174.0L / 10, 506.0L / 10, 2.2, 0.25, 8.0L, 1234567890123456.0L, 0.1 + 0.2, 0.00005L,
        1e300L, 4.9406564584124654e-324L};
    return values;
}

void BM_FormatNumber(benchmark::State& state) {
    const long double value = FormatValues()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(tarvex::FormatNumber(value, U','));
    state.SetLabel(tarvex::FormatNumber(value, U'.'));
}
BENCHMARK(BM_FormatNumber)->DenseRange(0, 9);

// Into a caller's buffer: no allocation.
void BM_FormatNumberIntoBuffer(benchmark::State& state) {
    const long double value = FormatValues()[static_cast<std::size_t>(state.range(0))];
    tarvex::NumberTextBuffer buffer;
    for (auto _ : state) benchmark::DoNotOptimize(tarvex::FormatNumber(value, U',', buffer));
    state.SetLabel(tarvex::FormatNumber(value, U'.'));
}
BENCHMARK(BM_FormatNumberIntoBuffer)->DenseRange(0, 9);

void BM_FormatNumberBefore(benchmark::State& state) {
    const long double value = FormatValues()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(tarvex::reference::FormatNumber(value, U','));
    state.SetLabel(tarvex::FormatNumber(value, U'.'));
}
BENCHMARK(BM_FormatNumberBefore)->DenseRange(0, 9);

}  // namespace
