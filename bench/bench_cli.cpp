// Row processing of the command-line front over 100,000 generated rows,
// in-process: from a string stream to a stream that discards its output.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/csv_reader.h"
#include "cli/csv_writer.h"
#include "cli/row_processor.h"

namespace {

constexpr int kRows = 100000;

class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Boxes of every scenario and board with comma decimals; one row in fifty has
// a mistake, as real tables do.
const std::string& GeneratedTable() {
    static const std::string table = [] {
        std::uint64_t state = 12345;
        const auto next = [&state](int modulus) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(modulus));
        };
        std::string text = "name;length;width;height;mass;stack;board;cutouts;product_load;humid\n";
        for (int i = 0; i < kRows; ++i) {
            text += "Ящик " + std::to_string(i) + ";";
            text += std::to_string(200 + next(400)) + ";";
            text += std::to_string(150 + next(250)) + "," + std::to_string(next(10)) + ";";
            text += (i % 50 == 49) ? "abc;" : std::to_string(100 + next(300)) + ";";
            text += std::to_string(1 + next(40)) + "," + std::to_string(next(100)) + ";";
            text += std::to_string(1 + next(20)) + ";";
            text += std::to_string(next(2)) + ";";
            text += std::to_string(next(4) == 0) + ";" + std::to_string(next(8) == 0) + ";" +
                    std::to_string(next(3) == 0) + "\n";
        }
        return text;
    }();
    return table;
}

void BM_ProcessRows(benchmark::State& state) {
    const std::string& table = GeneratedTable();
    NullBuffer nullBuffer;
    std::ostream out(&nullBuffer);
    tarvex::cli::ProcessOptions options;
    options.decimalSeparator = U',';
    for (auto _ : state) {
        std::istringstream in(table);
        const tarvex::cli::ProcessSummary summary = tarvex::cli::ProcessCsv(in, out, options);
        benchmark::DoNotOptimize(summary.rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_ProcessRows)->Unit(benchmark::kMillisecond);

// The CSV reading and writing alone, to show what the calculation costs.
void BM_CsvPassThrough(benchmark::State& state) {
    const std::string& table = GeneratedTable();
    NullBuffer nullBuffer;
    std::ostream out(&nullBuffer);
    std::vector<std::string> fields;
    for (auto _ : state) {
        std::istringstream in(table);
        tarvex::cli::CsvReader reader(in);
        reader.ReadHeader(fields);
        const std::size_t width = fields.size();
        tarvex::cli::CsvWriter writer(out, reader.delimiter());
        while (reader.ReadRecord(fields, width)) {
            for (const std::string& field : fields) writer.Field(field);
            writer.EndRecord();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_CsvPassThrough)->Unit(benchmark::kMillisecond);

}  // namespace
