// Engine speed: one calculation as the "Расчет" button runs it, and the two
// number-text rules on their own.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/calculate.h"
#include "engine/number_text.h"

namespace {

using tarvex::BoxInput;
using tarvex::CalcResult;

void BM_CalculateStartValues(benchmark::State& state) {
    for (auto _ : state) {
        const BoxInput input = tarvex::ReadBoxInput("300", "200", "100", "3", 8, 0, false, false,
                                                    false, U',');
        CalcResult result;
        tarvex::Calculate(input, U',', result);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CalculateStartValues);

void BM_ParseNumber(benchmark::State& state) {
    const std::vector<std::string> texts = {"300", "0,25", "  1234,5678 ", "1E-3", "7,35",
                                            "3,14159265358979323846", "1E300"};
    const std::string& text = texts[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(tarvex::ParseNumber(text, U','));
    state.SetLabel(text);
}
BENCHMARK(BM_ParseNumber)->DenseRange(0, 6);

void BM_FormatNumber(benchmark::State& state) {
    const std::vector<long double> values = {617.4L, 8.0L, 1234567890123456.0L, 0.00005L, 1e300L,
                                             4.9406564584124654e-324L};
    const long double value = values[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(tarvex::FormatNumber(value, U','));
    state.SetLabel(tarvex::FormatNumber(value, U'.'));
}
BENCHMARK(BM_FormatNumber)->DenseRange(0, 5);

}  // namespace
