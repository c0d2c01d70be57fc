// The header row of the batch's input: which column holds which value.
#pragma once

#include <string>

#include "batch/csv_reader.h"
#include "batch/run.h"

namespace quindo {

// The folded names (FoldHeader) each column may have in a header: its name, the window's caption
// and the other names of columns.h.
void PrepareColumnWords(BatchRun& run);

// Fills the run's columns from the header row (the names the batch knows, and the ones the
// command line gives), and finds the result columns of an earlier run at its end. Empty text when
// the header can be used, else why not.
std::string ReadHeader(BatchRun& run, const CsvRecord& record);

// Whether a cell of the record names the sex's column (or the command line gives the sex): what
// a row needs to be read as a header, found at a smaller cost than ReadHeader's.
bool NamesTheSex(const BatchRun& run, const CsvRecord& record);

// After ReadHeader: the line that says which values have no column (nor a value for every row),
// with the header as read; empty when every one has.
std::string MissingColumns(const BatchRun& run, const CsvRecord& record);

// After ReadHeader: the line that says which input column feeds each value and which columns are
// passed through unused.
std::string DescribeColumns(const BatchRun& run, const CsvRecord& record);

}  // namespace quindo
