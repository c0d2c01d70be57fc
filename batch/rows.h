// One row of the batch: its cells checked as the window's fields check their text, and the score,
// the predictions and the JRS2014 limits appended after its own cells.
#pragma once

#include <string>
#include <vector>

#include "batch/cell.h"
#include "batch/csv_reader.h"
#include "batch/run.h"

namespace quindo {

// One row out for a row in, appended to `out`, its cells read in `encoding`; true when it has no
// error. `cells` is the caller's scratch space, kept between rows.
bool WriteRow(const BatchRun& run, Encoding encoding, const CsvRecord& record,
              std::vector<Cell>& cells, std::string& out);

}  // namespace quindo
