// The header row of the batch's input: which column holds which value.
#pragma once

#include <string>

#include "batch/csv_reader.h"
#include "batch/run.h"

namespace quindo {

// The folded names (FoldHeader) each column may have in a header: its name, the window's
// caption, and "gender" for the sex.
void PrepareColumnWords(BatchRun& run);

// Fills the run's columns (and decides its encoding when the header shows it). Empty text when
// the header can be used, else why not.
std::string ReadHeader(BatchRun& run, const CsvRecord& record);

// After ReadHeader: the line that says which of age, height and VC have no column, with the
// header as read; empty when all three have one.
std::string MissingMeasurementColumns(const BatchRun& run, const CsvRecord& record);

}  // namespace quindo
