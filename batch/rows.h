// One row of the batch: its cells checked as the window's fields check their text, and the score,
// the predictions and the JRS2014 limits appended after its own cells.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "batch/cell.h"
#include "batch/csv_reader.h"
#include "batch/run.h"

namespace quindo {

// How many rows gave one reason of their error column, and the line and quoted value of the
// first (a reason is named without its value: "age is not a number").
struct ReasonCount {
  long long rows = 0;
  long long firstLine = 0;
  std::string value;
};
using ReasonCounts = std::map<std::string, ReasonCount>;

// The rows with a score in each band: Low, Mid, High.
using BandCounts = std::array<long long, 3>;

enum class RowOutcome { Blank, Full, WithGaps, WithError };

// What of the input's cells is written otherwise than it came: the sequences that are not text
// (each as U+FFFD), and with a CP932 output of UTF-8 text the characters that CP932 cannot hold
// (each as "?").
struct CellRewrites {
  Rewrites notText;
  Rewrites notCp932;
};

// The rewrites of one cell (`column` from 1) of the row that starts on `line`.
void CountRewrites(const BatchRun& run, Encoding encoding, const Cell& cell, long long line,
                   std::size_t column, CellRewrites& rewrites);

// One row out for a row in, appended to `out`, its cells read in `encoding`: blank, computed in
// full, with results its input was right for but an equation does not cover, or with an error. The
// reasons of its errors are counted in `reasons`, what of its cells is written otherwise in
// `rewrites`, its score's band in `bands`. A blank line stays blank; a row of bare separators has
// the header's cells, empty, and no result and no error. A cell that is not text keeps the row's
// results unless it holds a value they need. `cells` is the caller's scratch space, kept between
// rows.
RowOutcome WriteRow(const BatchRun& run, Encoding encoding, const CsvRecord& record,
                    std::vector<Cell>& cells, std::string& out, ReasonCounts& reasons,
                    CellRewrites& rewrites, BandCounts& bands);

}  // namespace quindo
