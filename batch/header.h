// The header row of the batch's input: which column holds which value.
#pragma once

#include <string>

#include "batch/csv_reader.h"
#include "batch/run.h"

namespace quindo {

// Fills the run's columns (and decides its encoding when the header shows it). Empty text when
// the header can be used, else why not.
std::string ReadHeader(BatchRun& run, const CsvRecord& record);

}  // namespace quindo
