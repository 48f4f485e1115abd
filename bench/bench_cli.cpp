// Row processing of the command-line front over 100,000 generated rows,
// in-process: from a string stream to a stream that discards its output.
//
// Each benchmark also reports the heap allocations per row in the steady
// state ("allocs/row"): the count of a table twice as long minus that of the
// table, per extra row, so that buffers set up once do not count. The reader,
// the writer and the row processor allocate nothing per row; what
// BM_ProcessRows still shows comes from the engine and from rows with errors
// (their messages).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "table/csv_reader.h"
#include "table/csv_writer.h"
#include "table/row_processor.h"
#include "tests/table/process_csv.h"

namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

// Counting replacements of the global allocation functions. GCC cannot see
// that these two belong together and would warn about free().
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kRows = 100000;

class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Boxes of every scenario and board with comma decimals; one row in fifty has
// a mistake, as real tables do.
std::string MakeTable(int rows) {
    std::uint64_t state = 12345;
    const auto next = [&state](int modulus) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(modulus));
    };
    std::string text = "name;length;width;height;mass;stack;board;cutouts;product_load;humid\n";
    for (int i = 0; i < rows; ++i) {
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
}

const std::string& GeneratedTable() {
    static const std::string table = MakeTable(kRows);
    return table;
}

// Allocations per row beyond the first kRows: `run` once over the table and
// once over a table twice as long.
double SteadyAllocationsPerRow(const std::function<void(const std::string&)>& run) {
    static const std::string longTable = MakeTable(2 * kRows);
    std::uint64_t before = allocations.load();
    run(GeneratedTable());
    const std::uint64_t once = allocations.load() - before;
    before = allocations.load();
    run(longTable);
    const std::uint64_t twice = allocations.load() - before;
    return (static_cast<double>(twice) - static_cast<double>(once)) / kRows;
}

void ProcessTable(const std::string& table) {
    NullBuffer nullBuffer;
    std::ostream out(&nullBuffer);
    tarvex::table::ProcessOptions options;
    options.decimalSeparator = U',';
    std::istringstream in(table);
    const tarvex::table::ProcessSummary summary = tarvex::table::ProcessCsvStream(in, out, options);
    benchmark::DoNotOptimize(summary.rows);
}

void PassThrough(const std::string& table) {
    NullBuffer nullBuffer;
    std::ostream out(&nullBuffer);
    std::vector<std::string> fields;
    std::istringstream in(table);
    tarvex::table::CsvReader reader(in);
    reader.ReadHeader(fields);
    const std::size_t width = fields.size();
    tarvex::table::CsvWriter writer(out, reader.delimiter());
    while (reader.ReadRecord(fields, width)) {
        writer.Record(fields);
    }
    writer.Flush();
}

void BM_ProcessRows(benchmark::State& state) {
    const double steady = SteadyAllocationsPerRow(ProcessTable);
    const std::string& table = GeneratedTable();
    for (auto _ : state) ProcessTable(table);
    state.counters["allocs/row"] = steady;
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_ProcessRows)->Unit(benchmark::kMillisecond);

// The CSV reading and writing alone, to show what the calculation costs.
void BM_CsvPassThrough(benchmark::State& state) {
    const double steady = SteadyAllocationsPerRow(PassThrough);
    const std::string& table = GeneratedTable();
    for (auto _ : state) PassThrough(table);
    state.counters["allocs/row"] = steady;
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_CsvPassThrough)->Unit(benchmark::kMillisecond);

}  // namespace
