// Times the two number rules against the C library on the texts and values the calculator
// really meets, and one whole %VC refresh. strtod and snprintf appear here only as yardsticks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "vc/spline_table.h"
#include "vc/vc_predictions.h"
#include "vc/vc_text.h"

namespace {

using TextSet = std::vector<std::string>;
using ValueSet = std::vector<double>;

// What the age, height and VC fields and the command line typically hold.
const TextSet& FieldTexts() {
  static const TextSet texts = {"45",   "170.5", "4000", "17",   "95",  "155",
                                "3000", "62.5",  "180",  "1500", " 72", "4100"};
  return texts;
}

// The 474 cell texts of the spline rows, as the loaded table holds them.
const TextSet& SplineCellTexts() {
  static const TextSet texts = [] {
    static quindo::SplineTable table;
    quindo::LoadSplineTable(table);
    TextSet cells;
    for (int row = 17; row < quindo::kSplineRowCount; ++row) {
      for (int column = 1; column < quindo::kSplineColumnCount; ++column) {
        cells.push_back(table.cells[row][column]);
      }
    }
    return cells;
  }();
  return texts;
}

const ValueSet& Predictions() {
  static const ValueSet values = {4395.4, 4357.0, 3840.3, 2841.7, 2702.0, 2436.6, 5116.9, 5152.0,
                                  4368.6, 3152.4, 3042.0, 2676.8, 3051.0, 2858.8, 3218.1, 3210.1,
                                  3294.5, 3310.5, 2974.0, 1994.6, 1858.1, 1842.9, 57.0,   1699.0};
  return values;
}

const ValueSet& Percentages() {
  static const ValueSet values = {91.0, 91.8, 104.16, 104.2, 59.7, 63.5, 68.0,  80.1,
                                  79.6, 93.9, 98.3,   104.9, 5.25, 80.0, 100.0, 26315.8};
  return values;
}

const ValueSet& SplineCellValues() {
  static const ValueSet values = [] {
    ValueSet v;
    for (const std::string& text : SplineCellTexts()) v.push_back(quindo::TextToNumber(text));
    return v;
  }();
  return values;
}

void ParseOurs(benchmark::State& state, const TextSet& (*texts)()) {
  const TextSet& set = texts();
  for (auto _ : state) {
    for (const std::string& text : set) benchmark::DoNotOptimize(quindo::TextToNumber(text));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.size()));
}

void ParseStrtod(benchmark::State& state, const TextSet& (*texts)()) {
  const TextSet& set = texts();
  for (auto _ : state) {
    for (const std::string& text : set) {
      benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.size()));
}

void FormatOurs(benchmark::State& state, const ValueSet& (*values)()) {
  const ValueSet& set = values();
  for (auto _ : state) {
    for (double v : set) {
      std::string text = quindo::NumberToText(v);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.size()));
}

// The same values eight at a time, as the batch formats a row's results.
void FormatSideBySide(benchmark::State& state, const ValueSet& (*values)()) {
  const ValueSet& set = values();
  std::vector<std::string> texts(set.size());
  for (auto _ : state) {
    for (std::size_t first = 0; first < set.size(); first += 8) {
      const std::size_t n = std::min<std::size_t>(8, set.size() - first);
      quindo::NumberToTexts(set.data() + first, n, texts.data() + first);
    }
    benchmark::DoNotOptimize(texts.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.size()));
}

// Into a stack buffer with no std::string at all: the C library is given the cheaper job.
void FormatSnprintf(benchmark::State& state, const ValueSet& (*values)()) {
  const ValueSet& set = values();
  char buffer[32];
  for (auto _ : state) {
    for (double v : set) {
      benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15g", v));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.size()));
}

BENCHMARK_CAPTURE(ParseOurs, fields, FieldTexts);
BENCHMARK_CAPTURE(ParseStrtod, fields, FieldTexts);
BENCHMARK_CAPTURE(ParseOurs, spline_cells, SplineCellTexts);
BENCHMARK_CAPTURE(ParseStrtod, spline_cells, SplineCellTexts);

BENCHMARK_CAPTURE(FormatOurs, predictions, Predictions);
BENCHMARK_CAPTURE(FormatSideBySide, predictions, Predictions);
BENCHMARK_CAPTURE(FormatSnprintf, predictions, Predictions);
BENCHMARK_CAPTURE(FormatOurs, percentages, Percentages);
BENCHMARK_CAPTURE(FormatSideBySide, percentages, Percentages);
BENCHMARK_CAPTURE(FormatSnprintf, percentages, Percentages);
BENCHMARK_CAPTURE(FormatOurs, spline_cells, SplineCellValues);
BENCHMARK_CAPTURE(FormatSideBySide, spline_cells, SplineCellValues);
BENCHMARK_CAPTURE(FormatSnprintf, spline_cells, SplineCellValues);

// Long texts of four shapes; the time per character stays flat (the fit is printed as BigO).
std::string LongFraction(size_t n) { return "0." + std::string(n, '3'); }
std::string LongInteger(size_t n) { return std::string(n, '9'); }
std::string LeadingZeros(size_t n) { return std::string(n, '0') + "5"; }
std::string LongHex(size_t n) { return "&H" + std::string(n, 'F'); }

void ParseOursLong(benchmark::State& state, std::string (*make)(size_t)) {
  const std::string text = make(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quindo::TextToNumber(text));
  state.SetComplexityN(state.range(0));
}

void ParseStrtodLong(benchmark::State& state, std::string (*make)(size_t)) {
  const std::string text = make(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
  state.SetComplexityN(state.range(0));
}

#define QUINDO_LONG_BENCH(fn, shape) \
  BENCHMARK_CAPTURE(fn, shape, shape)->RangeMultiplier(10)->Range(100, 100000)->Complexity()
QUINDO_LONG_BENCH(ParseOursLong, LongFraction);
QUINDO_LONG_BENCH(ParseStrtodLong, LongFraction);
QUINDO_LONG_BENCH(ParseOursLong, LongInteger);
QUINDO_LONG_BENCH(ParseStrtodLong, LongInteger);
QUINDO_LONG_BENCH(ParseOursLong, LeadingZeros);
QUINDO_LONG_BENCH(ParseStrtodLong, LeadingZeros);
QUINDO_LONG_BENCH(ParseOursLong, LongHex);

// One %VC refresh as the window does it: three predictions and the texts of three lines.
void WholeRefresh(benchmark::State& state) {
  static quindo::SplineTable table;
  quindo::LoadSplineTable(table);
  const quindo::Measurements patients[] = {
      {45, 170, 4000}, {70, 150, 1500}, {30, 180, 4100}, {92, 165, 3000}};
  const int sexes[] = {1, 0, 1, 1};
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      const quindo::VcPredictions p = quindo::ComputeVcPredictions(patients[i], sexes[i], table);
      auto lines = quindo::VcResultLines(patients[i], p);
      benchmark::DoNotOptimize(lines.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 4));
}

BENCHMARK(WholeRefresh);

}  // namespace
